/*
 * Reads the OutSim port and game folder from a settings file, keeping the default port when the
 * path is empty or the file cannot be opened.
 */
#include "app/live_settings.h"

#include "app/game_settings.h"
#include "files/file_error.h"
#include "files/ini_file.h"

namespace gw {

LiveDataSettings readLiveDataSettings(const std::filesystem::path& file) {
    LiveDataSettings settings;
    settings.port = kDefaultOutSimPort;
    if (file.empty()) return settings;
    IniFile ini;
    if (const auto error = ini.open(file)) {
        settings.problem = displayPath(error->path) + ": " + error->reason;
        return settings;
    }
    std::string problem;
    // A port problem gets the file's shown path in front, and the folder is read whether or not
    // the port had a problem.
    settings.port = readOutSimPort(ini, &problem);
    if (!problem.empty()) settings.problem = displayPath(file) + ": " + problem;
    settings.gameFolder = readGameCommand(ini).folder;
    return settings;
}

}  // namespace gw
