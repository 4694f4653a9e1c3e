/*
 * Wraps the platform's single-file read and replace calls, turning their error texts into
 * FileError values that carry the path.
 */
#include "files/whole_file.h"

#include <system_error>

namespace gw {

std::optional<FileError> readWholeFile(const std::filesystem::path& path, FileContent& out, std::size_t limit,
                                       Links links) {
    FileRead read = readRegularFile(path, limit, links);
    // The content is filled in even when an error is returned, so exists still tells whether the
    // file was found.
    out = FileContent{read.exists, std::move(read.bytes)};
    if (!read.error.empty()) return FileError{path, std::move(read.error)};
    return std::nullopt;
}

std::optional<FileError> writeWholeFile(const std::filesystem::path& path, std::string_view content, Links links) {
    std::error_code fsError;
    // A bare name such as "values.ini" has no parent, so its folder is the current one.
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    std::filesystem::create_directories(folder, fsError);
    // A file standing where a folder should be shows as "File exists", which says nothing useful.
    if (fsError && fsError != std::errc::file_exists) return FileError{path, fsError.message()};
    // This also catches the ignored file_exists case: a file standing in the folder's place fails
    // here with a clearer message.
    if (!std::filesystem::is_directory(folder, fsError)) {
        return FileError{path, std::make_error_code(std::errc::not_a_directory).message()};
    }
    if (auto problem = replaceRegularFile(path, content, links)) return FileError{path, std::move(*problem)};
    return std::nullopt;
}

bool folderIsWritable(const std::filesystem::path& folder) { return folderAcceptsNewFiles(folder); }

}  // namespace gw
