/*
 * Builds the catalog of known game releases from map files and picks the running release by its
 * probe. The built-in map texts are parsed once into builtIn_. loadUserMaps starts releases_ from
 * that copy and passes each user map through add, which refuses code and probe clashes, and
 * records each refusal with the line of the key it concerns. The order of releases_ is the order
 * in which detectRelease tries probes, so a user map that replaces a built-in one keeps the
 * built-in's place.
 */
#include "game/release.h"

#include "game/builtin_maps.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <system_error>

namespace gw {
namespace {

// The number of bytes read at each probe; the read text must equal probeText as a whole.
constexpr std::size_t kProbeRead = 4;

// An empty origin is what marks a release as built in. The table is copied into a shared,
// read-only map.
Release releaseOf(const MapFile& map, std::string origin) {
    return {map.code, map.probeAddress, map.probeText, map.family06, std::move(origin),
            std::make_shared<const MemoryMap>(map.table)};
}

std::string utf8Path(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

std::string originName(const Release& release) { return release.builtIn() ? "the built-in map" : release.origin; }

// The line of a key in a map file's text, for a refusal that concerns the file as a whole.
int lineOfKey(const std::string& text, std::string_view key) {
    std::istringstream lines(text);
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
        ++number;
        const auto start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line.size() - start < key.size()) continue;
        if (std::equal(key.begin(), key.end(), line.begin() + static_cast<std::ptrdiff_t>(start), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
            }))
            return number;
    }
    return 0;
}

}  // namespace

FileRead readMapFile(const std::filesystem::path& path) {
    FileRead read = readRegularFile(path, kLargestMapFile, Links::Follow);
    // Any error also clears `exists`, so callers test `exists` alone and read `error` for the
    // reason.
    if (!read.error.empty()) read.exists = false;
    return read;
}

MemoryMap memoryMapFor(const Release& release) {
    if (!release.table) return {};
    return deriveMemoryMap(*release.table, release.family06);
}

MapFile mapFileOf(const Release& release) {
    MapFile map{release.code, release.probeAddress, release.probeText, release.family06, {}};
    if (release.table) map.table = *release.table;
    return map;
}

std::filesystem::path userMapFolder(const std::filesystem::path& dataFolder) { return dataFolder / "maps"; }

// A built-in map that does not parse is kept as a refusal rather than ending the program.
// builtInRelease prints these refusals when a code is missing.
ReleaseCatalog::ReleaseCatalog() {
    for (const auto& [file, text] : builtInMapTexts()) {
        MapFileResult result = parseMapFile(text, std::string(file));
        if (auto* refusal = std::get_if<MapFileRefusal>(&result)) {
            refusals_.push_back(std::move(*refusal));
            continue;
        }
        builtIn_.push_back(releaseOf(std::get<MapFile>(result), {}));
    }
    releases_ = builtIn_;
}

const Release* ReleaseCatalog::find(std::string_view code) const {
    for (const auto& release : releases_)
        if (release.code == code) return &release;
    return nullptr;
}

std::optional<MapFileRefusal> ReleaseCatalog::add(const MapFile& map, const std::string& origin) {
    // When two user maps share a code, the one added first stays; loadUserMaps makes that the
    // first in path order. A built-in map with the same code is replaced instead.
    const auto same = std::find_if(releases_.begin(), releases_.end(), [&](const Release& r) { return r.code == map.code; });
    if (same != releases_.end() && !same->builtIn())
        return MapFileRefusal{origin, 0, "Code", map.code + " is already mapped by " + same->origin};
    for (const auto& other : releases_) {
        // The map it replaces may keep its probe: that is the usual case of a corrected map.
        if (same != releases_.end() && &other == &*same) continue;
        // A probe clashes only when both its address and its text match. The refusal's line is 0
        // here and is filled in by loadUserMaps.
        if (other.probeAddress == map.probeAddress && other.probeText == map.probeText)
            return MapFileRefusal{origin, 0, "ProbeAddress",
                                  hexEntry(map.probeAddress) + " with \"" + map.probeText + "\" is already the probe of " +
                                      other.code + " (" + originName(other) + ")"};
    }
    Release release = releaseOf(map, origin);
    if (same != releases_.end())
        *same = std::move(release);
    else
        releases_.push_back(std::move(release));
    return std::nullopt;
}

void ReleaseCatalog::loadUserMaps(const std::filesystem::path& folder) {
    releases_ = builtIn_;
    refusals_.clear();
    std::error_code error;
    std::vector<std::filesystem::path> files;
    // An error on opening the folder or while stepping through it ends the listing quietly, so a
    // missing folder gives no maps and no refusal.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (it->path().extension() == kMapFileExtension && it->is_regular_file(error)) files.push_back(it->path());
    // Sorting makes the order, and so which file wins a clash, independent of the directory's own
    // order.
    std::sort(files.begin(), files.end());
    for (const auto& path : files) {
        const std::string name = utf8Path(path);
        const FileRead text = readMapFile(path);
        if (!text.exists) {
            refusals_.push_back({name, 0, "", text.error.empty() ? "the file cannot be read" : text.error});
            continue;
        }
        MapFileResult result = parseMapFile(text.bytes, name);
        if (auto* refusal = std::get_if<MapFileRefusal>(&result)) {
            refusals_.push_back(std::move(*refusal));
            continue;
        }
        if (auto refusal = add(std::get<MapFile>(result), name)) {
            refusal->line = lineOfKey(text.bytes, refusal->key);
            refusals_.push_back(std::move(*refusal));
        }
    }
}

const ReleaseCatalog& builtInReleases() {
    // Built on the first call and kept for the rest of the program's life.
    static const ReleaseCatalog catalog;
    return catalog;
}

const Release& builtInRelease(std::string_view code) {
    if (const Release* release = builtInReleases().find(code)) return *release;
    std::fprintf(stderr, "no built-in map has the release code %.*s\n", static_cast<int>(code.size()), code.data());
    for (const auto& refusal : builtInReleases().refusals()) std::fprintf(stderr, "%s\n", refusal.message().c_str());
    std::abort();
}

std::optional<Release> detectRelease(const GameMemory& memory, const ReleaseCatalog& catalog) {
    for (const auto& release : catalog.releases())
        if (memory.readString(GameLocation::absolute(release.probeAddress), kProbeRead) == release.probeText)
            return release;
    return std::nullopt;
}

}  // namespace gw
