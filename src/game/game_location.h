// A place in the game's memory: a base address followed through up to three pointer hops.
#pragma once

#include "platform/process_memory.h"

#include <cstdint>

namespace gw {

// Ends a chain: no further pointer is followed. Never a real offset.
inline constexpr std::int32_t kNoOffset = -1;

struct GameLocation {
    GameAddress base = 0;
    std::int32_t offset1 = kNoOffset;
    std::int32_t offset2 = kNoOffset;
    std::int32_t offset3 = kNoOffset;
    // False when the location was built from a memory-map entry the running release does not define;
    // every access through it then fails like an unreadable address.
    bool valid = true;
    // Which pointer of the chain (1 to 3) leads to a car of the game; 0 when none does. A write through
    // the chain goes only into an object that reads as a car.
    std::uint8_t carHop = 0;

    static constexpr GameLocation absolute(GameAddress address) { return {address}; }
    static constexpr GameLocation invalid() {
        GameLocation l;
        l.valid = false;
        return l;
    }
};

}  // namespace gw
