/*
 * Wraps another ProcessMemory for fault tests: every read, write and protection change first goes
 * through fails(), which counts it and decides from the armed mode whether it fails; only accesses
 * that pass reach the inner memory. arm resets the count and the fired state.
 */
#include "platform/fake/failing_memory.h"

#include <utility>

namespace gw {

void FailingMemory::arm(Mode mode, std::uint64_t k, std::function<void()> onGone) {
    mode_ = mode;
    k_ = k;
    accesses_ = 0;
    fired_ = false;
    writesAfterGone_ = 0;
    onGone_ = std::move(onGone);
}

bool FailingMemory::fails(bool isWrite) {
    // The count starts at 1 for the first access after arm, so k of 1 hits that first access.
    ++accesses_;
    switch (mode_) {
        case Mode::Pass:
            return false;
        case Mode::FailOnce:
            // k of 3 fails only the third access; k of 0 never fires because the count never
            // equals 0.
            if (accesses_ != k_) return false;
            fired_ = true;
            return true;
        case Mode::GoneFrom:
            if (accesses_ < k_) return false;
            // The first failing access runs onGone and is not counted in writesAfterGone_, even
            // when it is a write.
            if (!fired_) {
                fired_ = true;
                if (onGone_) onGone_();
            } else if (isWrite) {
                ++writesAfterGone_;
            }
            return true;
    }
    return false;
}

bool FailingMemory::read(GameAddress address, std::span<std::uint8_t> out) {
    // The && stops at a failure, so a failed access never reaches the inner memory.
    return !fails(false) && inner_.read(address, out);
}

bool FailingMemory::write(GameAddress address, std::span<const std::uint8_t> bytes) {
    return !fails(true) && inner_.write(address, bytes);
}

bool FailingMemory::protect(GameAddress address, std::size_t size, PageProtection protection,
                            PageProtection& previous) {
    return !fails(false) && inner_.protect(address, size, protection, previous);
}

}  // namespace gw
