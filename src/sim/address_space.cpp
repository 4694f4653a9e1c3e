/*
 * Maps the plan's memory in this process at the plan's own addresses and fills it. mappedRanges
 * gives the static range and the heap, and realise maps each with mapFixed. It then copies the
 * plan's writes in and only afterwards makes the read-only ranges unwritable, because stores into
 * those ranges would fault once they are protected.
 */
#include "sim/address_space.h"

#include "game/game_memory.h"

#include <sys/mman.h>

#include <cerrno>
#include <cstring>

namespace gw::sim {
namespace {

constexpr std::uintptr_t kPageSize = 0x1000;
constexpr std::uintptr_t kStaticSlack = 0x10000;

// Rounds up to a whole page: 0x1001 becomes 0x2000, while 0x1000 stays 0x1000.
std::uintptr_t pageUp(std::uintptr_t value) { return (value + kPageSize - 1) / kPageSize * kPageSize; }

std::optional<std::string> mapFixed(std::uintptr_t begin, std::uintptr_t end) {
    void* wanted = reinterpret_cast<void*>(begin);
    const std::size_t length = end - begin;
    // MAP_FIXED_NOREPLACE makes the call fail rather than replace a mapping that already lies
    // there.
    void* got = mmap(wanted, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
    if (got == MAP_FAILED) {
        const int error = errno;
        return "cannot map " + hexAddress(static_cast<GameAddress>(begin)) + "-" +
               hexAddress(static_cast<GameAddress>(end)) + ": " + std::strerror(error);
    }
    if (got != wanted) {
        // Kernels older than 4.17 take the flag as a mere hint.
        munmap(got, length);
        return "cannot map " + hexAddress(static_cast<GameAddress>(begin)) + ": the kernel placed it elsewhere";
    }
    return std::nullopt;
}

}  // namespace

std::vector<AddressRange> mappedRanges(const ImagePlan& plan) {
    // The static range ends kStaticSlack past staticEnd, rounded up to a page. The heap gets one
    // spare page before rounding, so a heap of 0x1800 bytes maps 0x3000.
    return {{plan.staticBase(), static_cast<GameAddress>(pageUp(plan.staticEnd() + kStaticSlack))},
            {plan.heapBase(), plan.heapBase() + static_cast<GameAddress>(pageUp(plan.heapSize() + kPageSize))}};
}

std::optional<std::string> realise(const ImagePlan& plan) {
    for (const AddressRange& range : mappedRanges(plan))
        if (auto error = mapFixed(range.begin, range.end)) return error;
    for (const auto& w : plan.writes()) storeBytes(w.address, w.bytes);
    for (const auto& range : plan.readOnlyRanges()) {
        if (mprotect(place(range.begin), range.end - range.begin, PROT_READ) != 0) {
            const int error = errno;
            return "cannot protect " + hexAddress(range.begin) + ": " + std::strerror(error);
        }
    }
    return std::nullopt;
}

}  // namespace gw::sim
