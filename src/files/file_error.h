// Why a file could not be read or written, in words the user can act on.
#pragma once

#include <filesystem>
#include <string>

namespace gw {

struct FileError {
    std::filesystem::path path;
    // The operating system's own text ("Permission denied") or the program's ("the file is shorter
    // than 432 bytes").
    std::string reason;
};

// The path as UTF-8 text for messages.
std::string displayPath(const std::filesystem::path& path);

}  // namespace gw
