// The game's own instructions at the three freeze-car sites, per release. They are the same in every
// process of a release, so once seen they are kept in the data folder: unfreezing then works after a
// restart of Gearwick, or from a second command-line call.
#pragma once

#include "game/memory_map.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace gw {

inline constexpr std::size_t kFreezeSiteLength = 6;
inline constexpr std::uint8_t kFreezeNop = 0x90;
using FreezeSiteBytes = std::array<std::array<std::uint8_t, kFreezeSiteLength>, 3>;

// The file name inside the data folder.
inline constexpr const char* kFreezeCarCodeFileName = "freeze-car-code.txt";

class FreezeCarCode {
public:
    // Reads what an earlier run kept in `file`; an empty path keeps the bytes in memory only. Lines that
    // do not parse are ignored.
    explicit FreezeCarCode(std::filesystem::path file = {});

    std::optional<FreezeSiteBytes> ownBytes(Release release) const;
    // Keeps the bytes of a release and rewrites the file when they are new. Nothing on success (or when
    // there is no file), otherwise why the file could not be written.
    std::optional<std::string> remember(Release release, const FreezeSiteBytes& bytes);

    // True when a site holds the freeze patch rather than the game's own code.
    static bool isPatched(const std::array<std::uint8_t, kFreezeSiteLength>& site);

private:
    std::filesystem::path file_;
    std::map<Release, FreezeSiteBytes> known_;
};

}  // namespace gw
