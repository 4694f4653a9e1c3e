// The game releases the program knows, each from a map file: the maps shipped with the program (compiled
// in) and the ones a user adds to the data folder's maps/ folder. A release's code names its file types
// and value-file sections and goes into the update request; its family decides what the editors offer.
#pragma once

#include "game/game_memory.h"
#include "game/map_file.h"
#include "game/memory_map.h"
#include "platform/safe_file.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gw {

struct Release {
    std::string code;              // "7D"
    GameAddress probeAddress = 0;  // holds the version text in its first bytes
    std::string probeText;         // "0.7D"
    bool family06 = false;
    // Empty for a map built into the program; otherwise the path of the map file (UTF-8).
    std::string origin;
    // The entries of the map file; the derived ones are computed when the map is selected.
    std::shared_ptr<const MemoryMap> table;

    bool builtIn() const { return origin.empty(); }
    bool operator==(const Release& other) const {
        return code == other.code && probeAddress == other.probeAddress && probeText == other.probeText &&
               family06 == other.family06 && origin == other.origin;
    }
};

// The map of a release with its derived entries.
MemoryMap memoryMapFor(const Release& release);

// The map file that gives `release` back.
MapFile mapFileOf(const Release& release);

// A map file is a few kilobytes; one far larger is refused by its size, not read whole.
inline constexpr std::size_t kLargestMapFile = std::size_t{16} * 1024 * 1024;

// A map file's text (following links, as the user named it or put it in the maps folder); `exists` is
// false and `error` says why (empty for a missing file) when there is no text.
FileRead readMapFile(const std::filesystem::path& path);

// The maps subfolder of the data folder where a user adds releases.
std::filesystem::path userMapFolder(const std::filesystem::path& dataFolder);

class ReleaseCatalog {
public:
    // The maps compiled into the program, in the order their probes are tried.
    ReleaseCatalog();

    // Reads every map file of `folder` in file-name order, after the built-in maps (a missing folder
    // holds none). A map whose code is a built-in one's replaces it in its place; any other comes after
    // the built-in ones. A file that does not read, or whose probe another map already uses, is refused
    // and the others are kept. The user maps of an earlier call are dropped first.
    void loadUserMaps(const std::filesystem::path& folder);

    // The known releases in the order their probes are tried.
    const std::vector<Release>& releases() const { return releases_; }
    // The map files refused by the last loading, in file-name order.
    const std::vector<MapFileRefusal>& refusals() const { return refusals_; }
    const Release* find(std::string_view code) const;

    // Adds a map read from a file; a refusal when its code or probe clashes with a map of another file.
    std::optional<MapFileRefusal> add(const MapFile& map, const std::string& origin);

private:
    std::vector<Release> builtIn_;
    std::vector<Release> releases_;
    std::vector<MapFileRefusal> refusals_;
};

// The catalog of the maps compiled into the program.
const ReleaseCatalog& builtInReleases();
// A built-in release by its code, for callers that name one (a test, a benchmark); ends the program when
// no built-in map has the code.
const Release& builtInRelease(std::string_view code);

// Reads the probes in order; the first whose 4 bytes read exactly its version text names the release.
// Later probes are not read. Empty when none matches (or nothing can be read).
std::optional<Release> detectRelease(const GameMemory& memory, const ReleaseCatalog& catalog = builtInReleases());

}  // namespace gw
