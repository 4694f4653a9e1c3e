// The game's own instructions at the three freeze-car sites, per release and per build of the game's
// executable. They are the same in every process of one build, so once seen they are kept in the data
// folder: unfreezing then works after a restart of Gearwick, or from a second command-line call. Code
// seen in another build (a stand-in for the game, a patched executable) is never given out for this one.
#pragma once

#include "game/image_fingerprint.h"
#include "game/memory_map.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace gw {

inline constexpr std::size_t kFreezeSiteLength = 6;
inline constexpr std::uint8_t kFreezeNop = 0x90;
using FreezeSite = std::array<std::uint8_t, kFreezeSiteLength>;
using FreezeSiteBytes = std::array<FreezeSite, 3>;

// The file name inside the data folder.
inline constexpr const char* kFreezeCarCodeFileName = "freeze-car-code.txt";

class FreezeCarCode {
public:
    // Reads what an earlier run kept in `file`; an empty path keeps the bytes in memory only. Lines that
    // do not parse are ignored, and so are lines of older files that name no build.
    explicit FreezeCarCode(std::filesystem::path file = {});

    std::optional<FreezeSiteBytes> ownBytes(std::string_view releaseCode, const ImageFingerprint& build) const;
    // Keeps the bytes of a build and rewrites the file when they are new. Bytes that hold the freeze
    // patch are not kept. Nothing on success (or when there is no file), otherwise why the file could
    // not be written; the bytes are then known for this run only.
    std::optional<std::string> remember(std::string_view releaseCode, const ImageFingerprint& build,
                                        const FreezeSiteBytes& bytes);

    // True when a site holds no-ops rather than the game's code: the freeze writes a whole run of them,
    // and a site that starts with one counts as frozen.
    // Whether remembered bytes go to a file, for a later run to unfreeze with.
    bool keepsFile() const { return !file_.empty(); }

    static bool isPatched(const FreezeSite& site);
    static bool anyPatched(const FreezeSiteBytes& bytes);

private:
    using Key = std::pair<std::string, ImageFingerprint>;
    // Adds the lines of the file to `into`; a missing or unreadable file adds nothing.
    void readFile(std::map<Key, FreezeSiteBytes>& into) const;

    std::filesystem::path file_;
    std::map<Key, FreezeSiteBytes> known_;
};

}  // namespace gw
