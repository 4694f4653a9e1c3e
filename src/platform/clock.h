// Time seams: a monotonic clock for stopwatches and a scheduler for one-shot delays. The window uses Qt
// timers, the command line a simple loop, tests a manual clock that they advance by hand.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <utility>

namespace gw {

using Milliseconds = std::chrono::milliseconds;

class Clock {
public:
    virtual ~Clock() = default;
    virtual std::chrono::nanoseconds now() const = 0;
};

class SteadyClock final : public Clock {
public:
    std::chrono::nanoseconds now() const override {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
            std::chrono::steady_clock::now().time_since_epoch());
    }
};

class Scheduler {
public:
    virtual ~Scheduler() = default;
    // Runs `action` once, `delay` from now, on the thread that owns the scheduler.
    virtual void after(Milliseconds delay, std::function<void()> action) = 0;
};

// A clock and scheduler that move only when told: `advance` runs every action that falls due, in order.
class ManualClock final : public Clock, public Scheduler {
public:
    std::chrono::nanoseconds now() const override { return now_; }
    void after(Milliseconds delay, std::function<void()> action) override {
        pending_.emplace(std::make_pair(now_ + delay, sequence_++), std::move(action));
    }
    void advance(std::chrono::nanoseconds step) {
        const auto target = now_ + step;
        while (!pending_.empty() && pending_.begin()->first.first <= target) {
            auto node = pending_.extract(pending_.begin());
            now_ = std::max(now_, std::chrono::nanoseconds(node.key().first));
            node.mapped()();
        }
        now_ = target;
    }
    std::size_t pendingCount() const { return pending_.size(); }

private:
    std::chrono::nanoseconds now_{0};
    std::uint64_t sequence_ = 0;
    std::map<std::pair<std::chrono::nanoseconds, std::uint64_t>, std::function<void()>> pending_;
};

}  // namespace gw
