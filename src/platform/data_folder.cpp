/*
 * Works out and creates the program's per-user folders. Each path function asks an
 * EnvironmentLookup for variables, keeps a value only when it is non-empty and absolute, and
 * otherwise falls back step by step to a profile or home path, ending with the program folder name
 * appended. systemEnvironment gives the real lookup, so tests can pass their own; dataFolder and
 * settingsFolder join a path to createFolder and report the outcome in a FolderResult.
 * executableFolder asks the system for the running program's own path.
 */
#include "platform/data_folder.h"

#include <cstdlib>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#else
#include <pwd.h>
#include <unistd.h>
#endif

namespace gw {

namespace {

constexpr const char* kProgramFolder = "Gearwick";

// Environment values are UTF-8; std::filesystem::path(std::string) would read them in the ANSI code
// page on Windows.
std::filesystem::path pathFromUtf8(const std::string& text) {
    // Building from a u8string makes path read the bytes as UTF-8 on every platform.
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::optional<std::filesystem::path> absoluteVariable(const EnvironmentLookup& environment,
                                                      const std::string& name) {
    std::optional<std::string> value = environment(name);
    // An empty value counts as unset, so HOME set to nothing falls through to the next choice.
    if (!value || value->empty()) return std::nullopt;
    std::filesystem::path path = pathFromUtf8(*value);
    // Relative values are invalid for the XDG variables and would make the folder depend on the
    // working directory.
    if (!path.is_absolute()) return std::nullopt;
    return path;
}

#ifndef _WIN32
std::filesystem::path homeFolder(const EnvironmentLookup& environment) {
    if (std::optional<std::filesystem::path> home = absoluteVariable(environment, "HOME")) return *home;
    // With no absolute HOME the folders become relative, such as ./.local/share/Gearwick, and
    // depend on the working directory.
    return std::filesystem::path(".");
}
#endif

}  // namespace

EnvironmentLookup systemEnvironment() {
    return [](const std::string& name) -> std::optional<std::string> {
#ifdef _WIN32
        // GetEnvironmentVariableW keeps non-ANSI user names intact.
        std::wstring wideName(name.begin(), name.end());
        // With no buffer the call returns the size needed including the terminating null; 0 means
        // the variable is unset.
        DWORD size = GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
        if (size == 0) return std::nullopt;
        std::wstring value(size, L'\0');
        DWORD written = GetEnvironmentVariableW(wideName.c_str(), value.data(), size);
        // The second call returns the count without the null, so a 4-character value asked with
        // size 5 is cut back to 4.
        value.resize(written);
        // The wide text goes through path to come out as UTF-8.
        std::u8string utf8 = std::filesystem::path(value).u8string();
        return std::string(utf8.begin(), utf8.end());
#else
        if (const char* value = std::getenv(name.c_str())) return std::string(value);
        if (name == "HOME") {
            // The password database is asked only for HOME, and only when the variable itself is
            // unset.
            if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr) {
                return std::string(entry->pw_dir);
            }
        }
        return std::nullopt;
#endif
    };
}

std::filesystem::path dataFolderPath(const EnvironmentLookup& environment) {
#ifdef _WIN32
    if (std::optional<std::filesystem::path> local = absoluteVariable(environment, "LOCALAPPDATA")) {
        return *local / kProgramFolder;
    }
    if (std::optional<std::filesystem::path> profile = absoluteVariable(environment, "USERPROFILE")) {
        return *profile / "AppData" / "Local" / kProgramFolder;
    }
    // Last resort: a folder relative to the working directory.
    return std::filesystem::path(".") / kProgramFolder;
#else
    if (std::optional<std::filesystem::path> xdg = absoluteVariable(environment, "XDG_DATA_HOME")) {
        return *xdg / kProgramFolder;
    }
    return homeFolder(environment) / ".local" / "share" / kProgramFolder;
#endif
}

std::filesystem::path settingsFolderPath(const EnvironmentLookup& environment) {
#ifdef _WIN32
    // Settings follow the user to other machines: the roaming folder.
    if (std::optional<std::filesystem::path> roaming = absoluteVariable(environment, "APPDATA")) {
        return *roaming / kProgramFolder;
    }
    if (std::optional<std::filesystem::path> profile = absoluteVariable(environment, "USERPROFILE")) {
        return *profile / "AppData" / "Roaming" / kProgramFolder;
    }
    // Without roaming variables, settings share the data folder and its own fallbacks.
    return dataFolderPath(environment);
#else
    if (std::optional<std::filesystem::path> xdg = absoluteVariable(environment, "XDG_CONFIG_HOME")) {
        return *xdg / kProgramFolder;
    }
    return homeFolder(environment) / ".config" / kProgramFolder;
#endif
}

std::filesystem::path cacheFolderPath(const EnvironmentLookup& environment) {
#ifdef _WIN32
    return dataFolderPath(environment);
#else
    if (std::optional<std::filesystem::path> xdg = absoluteVariable(environment, "XDG_CACHE_HOME")) {
        return *xdg / kProgramFolder;
    }
    return homeFolder(environment) / ".cache" / kProgramFolder;
#endif
}

std::optional<std::string> createFolder(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) return error.message();
    // create_directories reports success when the path exists as a file on some libraries.
    if (!std::filesystem::is_directory(folder, error)) {
        // A path that exists as a file is reported as not a directory rather than as success.
        return std::make_error_code(std::errc::not_a_directory).message();
    }
    return std::nullopt;
}

namespace {

FolderResult ensure(std::filesystem::path folder) {
    FolderResult result;
    result.folder = std::move(folder);
    // The error stays empty when createFolder returns nothing.
    if (std::optional<std::string> error = createFolder(result.folder)) result.error = *error;
    return result;
}

}  // namespace

FolderResult dataFolder() { return ensure(dataFolderPath(systemEnvironment())); }

FolderResult settingsFolder() { return ensure(settingsFolderPath(systemEnvironment())); }

std::filesystem::path executableFolder() {
#ifdef _WIN32
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return {};
        // A length equal to the buffer size means the path was cut off: 260 returned for 260 slots
        // doubles the buffer to 520 and asks again.
        if (length < buffer.size()) {
            buffer.resize(length);
            return std::filesystem::path(buffer).parent_path();
        }
        buffer.resize(buffer.size() * 2);
    }
#else
    std::error_code error;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    // Where /proc/self/exe cannot be read, the result is an empty path.
    if (error) return {};
    return exe.parent_path();
#endif
}

}  // namespace gw
