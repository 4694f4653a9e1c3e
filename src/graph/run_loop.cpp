/*
 * Actions wait in a map keyed by due time and then by a rising counter, so `runUntil` always takes
 * the earliest one, and actions due at the same time run in the order they were scheduled.
 */
#include "graph/run_loop.h"

#include <thread>

namespace gw {

void RunLoop::after(Milliseconds delay, std::function<void()> action) {
    pending_.emplace(std::make_pair(now() + delay, sequence_++), std::move(action));
}

bool RunLoop::runUntil(const std::function<bool()>& done, std::chrono::nanoseconds deadline) {
    for (;;) {
        if (done && done()) return true;
        const auto current = now();
        if (current >= deadline) return false;
        // Nothing is due yet, so sleep until the next action or the deadline, whichever comes
        // first, and then check again.
        if (pending_.empty() || pending_.begin()->first.first > current) {
            const auto wake = pending_.empty() ? deadline : std::min(deadline, pending_.begin()->first.first);
            std::this_thread::sleep_until(std::chrono::steady_clock::time_point(
                std::chrono::duration_cast<std::chrono::steady_clock::duration>(wake)));
            continue;
        }
        // The entry is taken out before its action runs, so the action may schedule new ones
        // without touching the entry being run.
        auto node = pending_.extract(pending_.begin());
        node.mapped()();
    }
}

}  // namespace gw
