#include "files/whole_file.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace gw {

namespace {

std::string errnoText(int error) { return std::generic_category().message(error); }

FileError failure(const std::filesystem::path& path, int error) { return FileError{path, errnoText(error)}; }

std::FILE* openFile(const std::filesystem::path& path, const char* mode) {
#ifdef _WIN32
    std::wstring wideMode(mode, mode + std::char_traits<char>::length(mode));
    return _wfopen(path.c_str(), wideMode.c_str());
#else
    return std::fopen(path.c_str(), mode);
#endif
}

int flushToDisk(std::FILE* file) {
    if (std::fflush(file) != 0) return errno;
#ifdef _WIN32
    if (_commit(_fileno(file)) != 0) return errno;
#else
    if (fsync(fileno(file)) != 0) return errno;
#endif
    return 0;
}

// Refuses to replace a file the user has made read-only; renaming over it would succeed on POSIX and
// silently take away the protection.
int targetWritability(const std::filesystem::path& path) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (error || !std::filesystem::exists(status)) return 0;
    if (std::filesystem::is_directory(status)) return EISDIR;
#ifdef _WIN32
    if ((status.permissions() & std::filesystem::perms::owner_write) == std::filesystem::perms::none) return EACCES;
    return 0;
#else
    return access(path.c_str(), W_OK) == 0 ? 0 : errno;
#endif
}

std::filesystem::path temporaryName(const std::filesystem::path& target, unsigned attempt) {
    static std::atomic<unsigned> counter{0};
    const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    std::filesystem::path name = target;
    name += ".tmp" + std::to_string(static_cast<unsigned long long>(ticks) % 1000000007ULL) + "-" +
            std::to_string(counter.fetch_add(1) + attempt);
    return name;
}

// Creates a new temporary file beside `target`; the errno of the last attempt on failure.
std::FILE* createTemporary(const std::filesystem::path& target, std::filesystem::path& name, int& error) {
    error = 0;
    for (unsigned attempt = 0; attempt < 16; ++attempt) {
        name = temporaryName(target, attempt);
        errno = 0;
        if (std::FILE* file = openFile(name, "wbx")) return file;
        error = errno != 0 ? errno : EIO;
        if (error != EEXIST) return nullptr;
    }
    return nullptr;
}

void copyPermissions([[maybe_unused]] const std::filesystem::path& from, [[maybe_unused]] std::FILE* to) {
#ifndef _WIN32
    struct stat old {};
    if (stat(from.c_str(), &old) == 0) {
        // Best effort: the new file already carries the default mode.
        (void)fchmod(fileno(to), old.st_mode & 07777);
    }
#endif
}

}  // namespace

std::optional<FileError> readWholeFile(const std::filesystem::path& path, FileContent& out, std::size_t limit) {
    out = FileContent{};
    errno = 0;
    std::FILE* file = openFile(path, "rb");
    if (file == nullptr) {
        const int error = errno != 0 ? errno : EIO;
        // A folder on the path that is a file means the file cannot exist either.
        if (error == ENOENT || error == ENOTDIR) return std::nullopt;
        return failure(path, error);
    }
    char buffer[8192];
    for (;;) {
        const std::size_t count = std::fread(buffer, 1, sizeof buffer, file);
        out.bytes.append(buffer, count);
        if (out.bytes.size() > limit) {
            // Counted while reading: a pipe or a file still growing has no size to ask for first.
            std::fclose(file);
            out.bytes.clear();
            return FileError{path, "the file is larger than " + std::to_string(limit / (1024 * 1024)) + " MiB"};
        }
        if (count < sizeof buffer) break;
    }
    const int error = std::ferror(file) != 0 ? (errno != 0 ? errno : EIO) : 0;
    std::fclose(file);
    if (error != 0) {
        out.bytes.clear();
        return failure(path, error);
    }
    out.exists = true;
    return std::nullopt;
}

std::optional<FileError> writeWholeFile(const std::filesystem::path& requested, std::string_view content) {
    std::error_code fsError;
    // Writing through a symbolic link replaces the file it points to, not the link.
    std::filesystem::path path = requested;
    if (std::filesystem::is_symlink(requested, fsError)) {
        std::filesystem::path resolved = std::filesystem::weakly_canonical(requested, fsError);
        if (!fsError) path = resolved;
    }

    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    std::filesystem::create_directories(folder, fsError);
    // A file standing where a folder should be shows as "File exists", which says nothing useful.
    if (fsError && fsError != std::errc::file_exists) return FileError{requested, fsError.message()};
    if (!std::filesystem::is_directory(folder, fsError)) {
        return FileError{requested, std::make_error_code(std::errc::not_a_directory).message()};
    }
    if (const int error = targetWritability(path); error != 0) return failure(requested, error);

    std::filesystem::path temporary;
    int error = 0;
    std::FILE* file = createTemporary(path, temporary, error);
    if (file == nullptr) return failure(requested, error);
    copyPermissions(path, file);

    errno = 0;
    if (!content.empty() && std::fwrite(content.data(), 1, content.size(), file) != content.size()) {
        error = errno != 0 ? errno : EIO;
    }
    if (error == 0) error = flushToDisk(file);
    if (std::fclose(file) != 0 && error == 0) error = errno != 0 ? errno : EIO;
    if (error != 0) {
        std::filesystem::remove(temporary, fsError);
        return failure(requested, error);
    }

    std::filesystem::rename(temporary, path, fsError);
    if (fsError) {
        const std::string reason = fsError.message();
        std::filesystem::remove(temporary, fsError);
        return FileError{requested, reason};
    }
    return std::nullopt;
}

bool folderIsWritable(const std::filesystem::path& folder) {
    std::error_code error;
    if (folder.empty() || !std::filesystem::is_directory(folder, error)) return false;
    std::filesystem::path probe;
    int openError = 0;
    std::FILE* file = createTemporary(folder / ".gearwick-write-test", probe, openError);
    if (file == nullptr) return false;
    std::fclose(file);
    std::filesystem::remove(probe, error);
    return true;
}

}  // namespace gw
