#include "graph/graph_timer.h"

#include <utility>

namespace gw {

GraphTimer::GraphTimer(GraphFields& fields, Scheduler& scheduler, const Clock& clock, std::function<void()> tick)
    : fields_(fields), scheduler_(scheduler), clock_(clock), tick_(std::move(tick)) {
    fields_.cGraphReading.setClickAction([this](CheckField& box) { setRunning(box.checked()); });
    intervalObserver_ = ScopedObserver(fields_.seGraphReadInterval, [this](Field&, FieldChange change) {
        // A new interval counts from now, as a restarted timer does.
        if (change == FieldChange::Value && running_) arm(clock_.now() + interval());
    });
    setRunning(fields_.cGraphReading.checked());
}

GraphTimer::~GraphTimer() { fields_.cGraphReading.setClickAction(nullptr); }

Milliseconds GraphTimer::interval() const {
    return Milliseconds(fields_.seGraphReadInterval.value() < 1 ? 1 : fields_.seGraphReadInterval.value());
}

void GraphTimer::setRunning(bool running) {
    if (running == running_) return;
    running_ = running;
    if (running_) {
        arm(clock_.now() + interval());
    } else {
        ++generation_;
    }
}

void GraphTimer::arm(std::chrono::nanoseconds due) {
    const std::uint64_t generation = ++generation_;
    due_ = due;
    const auto wait = due_ - clock_.now();
    const auto delay = wait.count() > 0 ? std::chrono::round<Milliseconds>(wait) : Milliseconds(0);
    scheduler_.after(delay, [this, alive = std::weak_ptr<const int>(alive_), generation] {
        if (!alive.expired()) fire(generation);
    });
}

void GraphTimer::fire(std::uint64_t generation) {
    if (generation != generation_ || !running_) return;
    if (tick_) tick_();
    // The tick may have stopped the timer or changed its interval.
    if (generation != generation_ || !running_) return;
    auto next = due_ + interval();
    const auto now = clock_.now();
    // Ticks missed while the program was busy are dropped, not run back to back.
    if (next <= now) next = now + interval();
    arm(next);
}

}  // namespace gw
