// The live-data settings both programs take from "gearwick.ini": the UDP port of [outsim] Port and the
// game folder of [game] Folder, where the game's cfg.txt lies.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace gw {

struct LiveDataSettings {
    std::uint16_t port = 0;
    std::filesystem::path gameFolder;
    // What in the file could not be used (its own line each); empty when all was well.
    std::string problem;
};

// From the settings file at `file`; a missing file gives the defaults.
LiveDataSettings readLiveDataSettings(const std::filesystem::path& file);

}  // namespace gw
