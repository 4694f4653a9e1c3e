// Where the program keeps its files: the per-user data folder (quick-save slots that cannot live next
// to the executable, anything the program writes for itself), the settings folder ("gearwick.ini") and
// the folder of the running executable.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace gw {

// Reads one environment variable as UTF-8 text; nothing when it is unset.
using EnvironmentLookup = std::function<std::optional<std::string>(const std::string& name)>;

// The process environment. On POSIX a missing HOME is answered from the password database.
EnvironmentLookup systemEnvironment();

// Windows: %LOCALAPPDATA%\Gearwick. Elsewhere: $XDG_DATA_HOME/Gearwick, or ~/.local/share/Gearwick
// when XDG_DATA_HOME is unset, empty or not absolute. Pure: creates nothing.
std::filesystem::path dataFolderPath(const EnvironmentLookup& environment);

// Windows: %APPDATA%\Gearwick (the roaming folder). Elsewhere: $XDG_CONFIG_HOME/Gearwick, or ~/.config/Gearwick.
std::filesystem::path settingsFolderPath(const EnvironmentLookup& environment);

// Windows: the data folder. Elsewhere: $XDG_CACHE_HOME/Gearwick, or ~/.cache/Gearwick. For files the
// program may lose without harm, such as the watch's log.
std::filesystem::path cacheFolderPath(const EnvironmentLookup& environment);

// Creates the folder and its missing parents. Nothing on success, otherwise the reason.
std::optional<std::string> createFolder(const std::filesystem::path& folder);

struct FolderResult {
    std::filesystem::path folder;
    // Empty when the folder exists; otherwise why it could not be created.
    std::string error;
};

// The folders of the current user, created when missing.
FolderResult dataFolder();
FolderResult settingsFolder();

// The folder holding the running executable; empty when the platform cannot tell.
std::filesystem::path executableFolder();

}  // namespace gw
