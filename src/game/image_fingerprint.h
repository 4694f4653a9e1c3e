// Which build of the game's executable a process runs: the link time stamp and image size from the PE
// header that Windows (and Wine) map at the image base. Two builds of the same release, or the game and
// a stand-in for it, have different code at the same addresses; this tells them apart.
#pragma once

#include "game/game_memory.h"

#include <compare>
#include <cstdint>
#include <optional>
#include <vector>

namespace gw {

inline constexpr GameAddress kGameImageBase = 0x400000;

struct ImageFingerprint {
    std::uint32_t timeDateStamp = 0;
    std::uint32_t sizeOfImage = 0;
    auto operator<=>(const ImageFingerprint&) const = default;
};

// Empty when the header cannot be read or is not a PE image header.
std::optional<ImageFingerprint> readImageFingerprint(const GameMemory& memory);

// The smallest 32-bit PE header that carries `fingerprint`, laid out from the image base, for programs
// and tests that stand in for the game.
std::vector<std::uint8_t> minimalImageHeader(const ImageFingerprint& fingerprint);

}  // namespace gw
