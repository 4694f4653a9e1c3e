/*
 * Keeps elapsed time as the finished running spans in `banked_` plus, while running, the span
 * since `startedAt_`; calling start or stop twice in a row does nothing the second time.
 */
#include "graph/stopwatch.h"

namespace gw {

void Stopwatch::start() {
    if (running_) return;
    startedAt_ = clock_.now();
    running_ = true;
}

void Stopwatch::stop() {
    if (!running_) return;
    // The span is banked, so a later start resumes from it: 2 s running, a stop, then 3 s more
    // reads 5 s.
    banked_ += clock_.now() - startedAt_;
    running_ = false;
}

void Stopwatch::restart() {
    banked_ = std::chrono::nanoseconds{0};
    startedAt_ = clock_.now();
    running_ = true;
}

void Stopwatch::reset() {
    banked_ = std::chrono::nanoseconds{0};
    running_ = false;
}

std::chrono::nanoseconds Stopwatch::elapsed() const {
    return running_ ? banked_ + (clock_.now() - startedAt_) : banked_;
}

double Stopwatch::elapsedSeconds() const { return std::chrono::duration<double>(elapsed()).count(); }

}  // namespace gw
