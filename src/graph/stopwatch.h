// The graph's stopwatch: time since the first sample of a chart, read from the clock seam so that
// tests and benchmarks control or measure it exactly.
#pragma once

#include <chrono>

#include "platform/clock.h"

namespace gw {

class Stopwatch {
public:
    explicit Stopwatch(const Clock& clock) : clock_(clock) {}

    bool running() const { return running_; }
    // Starts or resumes; time already measured is kept.
    void start();
    void stop();
    // Zero elapsed time, running.
    void restart();
    // Zero elapsed time, stopped.
    void reset();
    std::chrono::nanoseconds elapsed() const;
    double elapsedSeconds() const;

private:
    const Clock& clock_;
    bool running_ = false;
    std::chrono::nanoseconds startedAt_{0};
    std::chrono::nanoseconds banked_{0};
};

}  // namespace gw
