// A clock and scheduler for programs without an event loop (the command line, benchmarks): actions
// wait in a queue and `runUntil` sleeps until the next one is due, all on the calling thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <utility>

#include "platform/clock.h"

namespace gw {

class RunLoop final : public Clock, public Scheduler {
public:
    std::chrono::nanoseconds now() const override { return clock_.now(); }
    void after(Milliseconds delay, std::function<void()> action) override;

    // Runs due actions, sleeping in between, until `done` holds (checked after every action) or the
    // clock reaches `deadline`. True when `done` ended it.
    bool runUntil(const std::function<bool()>& done, std::chrono::nanoseconds deadline);
    std::size_t pendingCount() const { return pending_.size(); }

private:
    SteadyClock clock_;
    std::uint64_t sequence_ = 0;
    std::map<std::pair<std::chrono::nanoseconds, std::uint64_t>, std::function<void()>> pending_;
};

}  // namespace gw
