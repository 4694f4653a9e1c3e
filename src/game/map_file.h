// Map files: one game release's memory map as text. A "[Release]" section names the release and its
// version probe; a "[Map]" section holds one key per map entry, named as the program names the entry,
// with addresses and offsets in hexadecimal and byte sequences as hexadecimal bytes. An entry the release
// does not define is absent. The entries derived from others are not in the file.
#pragma once

#include "game/game_location.h"
#include "game/memory_map.h"

#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace gw {

inline constexpr std::string_view kMapFileExtension = ".gwmap";

// One key of the "[Map]" section: an address or offset entry, or a byte sequence.
struct MapFileEntry {
    std::string_view name;
    MapEntry MemoryMap::*entry;      // null for a byte sequence
    ByteSequence MemoryMap::*bytes;  // null for an address or offset
    // The comment line written before the entry, opening a group of entries; empty inside a group.
    std::string_view heading;
};

// Every key of the "[Map]" section, in the order a written file holds them.
std::span<const MapFileEntry> mapFileEntries();

// What a map file says: the release's identity and the entries it defines.
struct MapFile {
    std::string code;          // two letters or digits, "7D"
    GameAddress probeAddress = 0;
    std::string probeText;     // the version text at the probe, "0.7D"
    bool family06 = false;
    MemoryMap table;           // the file's entries; the derived ones are left undefined
};

// Why a map file was refused: the file, the line (0 when the fault belongs to no line) and the key.
struct MapFileRefusal {
    std::string file;
    int line = 0;
    std::string key;
    std::string reason;

    // "FILE:LINE: KEY: REASON"
    std::string message() const;
};

using MapFileResult = std::variant<MapFile, MapFileRefusal>;

// Reads a map file's text; `file` names it in a refusal. The first fault refuses the whole file.
MapFileResult parseMapFile(std::string_view text, const std::string& file);

// The text of a map file that reads back as `map`.
std::string mapFileText(const MapFile& map);

// "0x7ADE14"
std::string hexEntry(std::uint32_t value);
// "EB 38"
std::string hexBytes(const ByteSequence& bytes);

}  // namespace gw
