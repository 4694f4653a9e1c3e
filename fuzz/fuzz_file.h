// A file of this process for targets whose parser reads from disk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

// Each call returns a path inside one folder per process, under the temp directory and named by
// the process id; the static builds that folder on the first call only.
inline std::filesystem::path fuzzFile(const std::string& name) {
    static const std::filesystem::path folder = [] {
        const std::filesystem::path path =
            std::filesystem::temp_directory_path() / ("gw-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        // atexit takes a plain function pointer, so the lambda cannot capture `path` and rebuilds
        // it instead; any error while removing is ignored.
        std::atexit([] {
            std::error_code error;
            std::filesystem::remove_all(
                std::filesystem::temp_directory_path() / ("gw-fuzz-" + std::to_string(::getpid())), error);
        });
        return path;
    }();
    return folder / name;
}

inline std::filesystem::path writeFuzzFile(const std::string& name, const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path path = fuzzFile(name);
    // Truncating keeps the tail of an earlier, longer input out of the file.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path;
}
