// The game's own bytes at every code site the program patches, so that reading a site before any patch
// shows the game unpatched and switching a patch off restores exactly what was there.
#pragma once

#include "game/memory_map.h"
#include "sim/image_plan.h"

#include <array>
#include <cstdint>

namespace gw::sim {

// The instructions at the three freeze-car sites (the same in every release): stores of the car's
// position, which freezing replaces by no-ops.
inline constexpr std::array<std::array<std::uint8_t, 6>, 3> kFreezeSiteBytes = {{
    {0xD9, 0x9E, 0x80, 0x00, 0x00, 0x00},  // fstp dword [esi+0x80]
    {0xD9, 0x9E, 0x84, 0x00, 0x00, 0x00},  // fstp dword [esi+0x84]
    {0x89, 0x86, 0x88, 0x00, 0x00, 0x00},  // mov [esi+0x88], eax
}};

inline constexpr std::uint16_t kLayoutObjectLimit = 2400;
inline constexpr std::uint8_t kIgnitionByte = 0x00;
inline constexpr std::uint8_t kPitSpeedKmh = 80;
inline constexpr std::uint8_t kPitSpeedJumpOpcode = 0x7E;  // jle

void layOutCodeSites(ImagePlan& plan, const MemoryMap& map);

}  // namespace gw::sim
