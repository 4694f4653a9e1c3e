// The graph timer `tGraph`: runs the sampler every `seGraphReadInterval` milliseconds exactly while
// `cGraphReading` is checked. It keeps to the interval on the clock rather than adding up delays, so a
// slow tick does not stretch every later one.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "fields/field.h"
#include "fields/graph_fields.h"
#include "platform/clock.h"

namespace gw {

class GraphTimer {
public:
    // Takes over `cGraphReading`'s click action and watches `seGraphReadInterval`. Starts running at
    // once when the box is already checked.
    GraphTimer(GraphFields& fields, Scheduler& scheduler, const Clock& clock, std::function<void()> tick);
    GraphTimer(const GraphTimer&) = delete;
    GraphTimer& operator=(const GraphTimer&) = delete;
    ~GraphTimer();

    bool running() const { return running_; }
    Milliseconds interval() const;

private:
    void setRunning(bool running);
    void arm(std::chrono::nanoseconds due);
    void fire(std::uint64_t generation);

    GraphFields& fields_;
    Scheduler& scheduler_;
    const Clock& clock_;
    std::function<void()> tick_;
    ScopedObserver intervalObserver_;
    bool running_ = false;
    // A pending one-shot that belongs to an earlier start (or interval) does nothing when it fires.
    std::uint64_t generation_ = 0;
    std::chrono::nanoseconds due_{0};
    std::shared_ptr<const int> alive_ = std::make_shared<const int>(0);
};

}  // namespace gw
