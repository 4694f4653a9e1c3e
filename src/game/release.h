// The seven game releases the program knows: their codes, families and the version probes that tell
// them apart in a running game.
#pragma once

#include "game/game_memory.h"
#include "game/memory_map.h"

#include <optional>
#include <string>
#include <string_view>

namespace gw {

struct ReleaseInfo {
    Release release;
    std::string_view code;         // "6R" ... "7D": file extensions, sections, update request
    GameAddress probeAddress;      // holds the version text in its first 4 bytes
    std::string_view versionText;  // "0.6R" ...
};

inline constexpr std::array<ReleaseInfo, 7> kReleaseInfo = {{
    {Release::R6R, "6R", 0x565DB4, "0.6R"},
    {Release::R6T, "6T", 0x56AE6C, "0.6T"},
    {Release::R6U, "6U", 0x56AE74, "0.6U"},
    {Release::R6V, "6V", 0x8471B8, "0.6V"},
    {Release::R7A, "7A", 0x57A5B4, "0.7A"},
    {Release::R7B, "7B", 0x5DAAF3, "0.7B"},
    {Release::R7D, "7D", 0x5DCC63, "0.7D"},
}};

const ReleaseInfo& releaseInfo(Release release);
std::optional<Release> releaseFromCode(std::string_view code);
// Family 0.6 for 6R, 6T, 6U and 6V; 0.7 for everything else, the empty code included.
bool isFamily06(std::string_view code);
bool isFamily06(Release release);

// Reads the probes in order; the first whose 4 bytes read exactly its version text names the release.
// Later probes are not read. Empty when none matches (or nothing can be read).
std::optional<Release> detectRelease(const GameMemory& memory);

}  // namespace gw
