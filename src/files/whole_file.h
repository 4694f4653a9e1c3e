// Reading a file in one piece and replacing a file whole: the new content goes to a temporary file in
// the same folder, which then takes the old file's place, so a failed write never damages what was
// there.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "files/file_error.h"
#include "platform/safe_file.h"

namespace gw {

struct FileContent {
    bool exists = false;
    std::string bytes;
};

// The most a file the program loads may hold (value files, positions, settings): a file swapped
// between players that is far larger than any the program writes is refused, not read whole.
inline constexpr std::size_t kLargestLoadedFile = std::size_t{16} * 1024 * 1024;

// A missing file is no error (exists = false); anything else that stops the read is, and so is a file
// of more than `limit` bytes and anything that is not a regular file (a FIFO, a device, a folder).
std::optional<FileError> readWholeFile(const std::filesystem::path& path, FileContent& out,
                                       std::size_t limit = kLargestLoadedFile, Links links = Links::Follow);

// Creates the missing folders of the path, writes the content to a temporary file beside the target
// and renames it over the target. A target the user may not write (read-only file) is refused like
// an unwritable folder, and so is a path that is no regular file. Nothing on success.
std::optional<FileError> writeWholeFile(const std::filesystem::path& path, std::string_view content,
                                        Links links = Links::Follow);

// Whether a new file could be created in the folder right now (tries one and removes it).
bool folderIsWritable(const std::filesystem::path& folder);

}  // namespace gw
