#include "platform/safe_file.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace gw {
namespace {

std::string errnoText(int error) { return std::generic_category().message(error); }

// The words for a file that is there but is no regular file.
std::string kindProblem(mode_t mode) {
    if (S_ISLNK(mode)) return "the file is a symbolic link, which Gearwick does not follow in its own folders";
    if (S_ISDIR(mode)) return "the path is a folder, not a file";
    if (S_ISFIFO(mode)) return "the file is a FIFO, not a regular file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "the file is a device, not a regular file";
    if (S_ISSOCK(mode)) return "the file is a socket, not a regular file";
    return "the file is not a regular file";
}

int statOf(const std::filesystem::path& path, Links links, struct stat& info) {
    const int result = links == Links::Refuse ? ::lstat(path.c_str(), &info) : ::stat(path.c_str(), &info);
    return result == 0 ? 0 : errno;
}

std::string largerThan(std::size_t limit) {
    constexpr std::size_t kMiB = 1024 * 1024;
    if (limit % kMiB == 0) return "the file is larger than " + std::to_string(limit / kMiB) + " MiB";
    return "the file is larger than " + std::to_string(limit) + " bytes";
}

std::filesystem::path temporaryName(const std::filesystem::path& target, unsigned attempt) {
    static std::atomic<unsigned> counter{0};
    const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    std::filesystem::path name = target;
    name += ".tmp" + std::to_string(static_cast<unsigned long long>(ticks) % 1000000007ULL) + "-" +
            std::to_string(counter.fetch_add(1) + attempt);
    return name;
}

// A new temporary file beside `target`; the errno of the last attempt on failure.
NativeFile createTemporary(const std::filesystem::path& target, std::filesystem::path& name, int& error) {
    error = 0;
    for (unsigned attempt = 0; attempt < 16; ++attempt) {
        name = temporaryName(target, attempt);
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) return NativeFile(fd);
        error = errno;
        if (error != EEXIST) break;
    }
    return {};
}

}  // namespace

NativeFile::~NativeFile() {
    if (valid()) ::close(static_cast<int>(handle_));
}

NativeFile& NativeFile::operator=(NativeFile&& other) noexcept {
    if (this != &other) {
        if (valid()) ::close(static_cast<int>(handle_));
        handle_ = other.release();
    }
    return *this;
}

std::intptr_t NativeFile::release() {
    const std::intptr_t handle = handle_;
    handle_ = kNone;
    return handle;
}

std::optional<std::string> notRegularFile(const std::filesystem::path& path, Links links) {
    struct stat info {};
    if (statOf(path, links, info) != 0 || S_ISREG(info.st_mode)) return std::nullopt;
    return kindProblem(info.st_mode);
}

FileRead readRegularFile(const std::filesystem::path& path, std::size_t limit, Links links) {
    FileRead read;
    // Looked at before opening: opening a FIFO to read waits for a writer, a device may do anything.
    struct stat info {};
    if (const int error = statOf(path, links, info); error != 0) {
        // A folder on the path that is a file means the file cannot exist either.
        if (error != ENOENT && error != ENOTDIR) read.error = errnoText(error);
        return read;
    }
    if (!S_ISREG(info.st_mode)) {
        read.error = kindProblem(info.st_mode);
        return read;
    }
    // Non-blocking and not through a link, in case the path changed since it was looked at.
    const NativeFile file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK |
                                                   (links == Links::Refuse ? O_NOFOLLOW : 0)));
    if (!file.valid()) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR) return read;
        read.error = error == ELOOP ? kindProblem(S_IFLNK) : errnoText(error);
        return read;
    }
    const int fd = static_cast<int>(file.handle());
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        read.error = kindProblem(info.st_mode);
        return read;
    }
    // Refused by its size first: a 1 GiB file is not read to find out.
    if (static_cast<std::uintmax_t>(info.st_size) > limit) {
        read.error = largerThan(limit);
        return read;
    }
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            read.error = errnoText(errno);
            read.bytes.clear();
            return read;
        }
        if (got == 0) break;
        read.bytes.append(buffer, static_cast<std::size_t>(got));
        // Counted while reading too: the file may grow after its size was taken.
        if (read.bytes.size() > limit) {
            read.bytes.clear();
            read.error = largerThan(limit);
            return read;
        }
    }
    read.exists = true;
    return read;
}

std::optional<std::string> replaceRegularFile(const std::filesystem::path& requested, std::string_view content,
                                              Links links) {
    std::filesystem::path path = requested;
    struct stat old {};
    int error = ::lstat(path.c_str(), &old);
    const bool exists = error == 0;
    if (exists && S_ISLNK(old.st_mode)) {
        if (links == Links::Refuse) return kindProblem(old.st_mode);
        // Writing through a link the user made replaces the file it leads to, not the link.
        std::error_code fsError;
        const std::filesystem::path resolved = std::filesystem::weakly_canonical(requested, fsError);
        if (fsError) return fsError.message();
        path = resolved;
        error = ::lstat(path.c_str(), &old);
    }
    const bool present = error == 0;
    if (!present && errno != ENOENT) return errnoText(errno);
    if (present) {
        if (!S_ISREG(old.st_mode)) return kindProblem(old.st_mode);
        // Renaming over a read-only file would succeed and silently take its protection away. A file
        // without its owner's write permission is read-only even to root, who may write anything.
        if ((old.st_mode & S_IWUSR) == 0) return errnoText(EACCES);
        if (::access(path.c_str(), W_OK) != 0) return errnoText(errno);
    }

    std::filesystem::path temporary;
    int openError = 0;
    NativeFile file = createTemporary(path, temporary, openError);
    if (!file.valid()) return errnoText(openError);
    const int fd = static_cast<int>(file.handle());
    // Best effort: the new file already carries the default mode.
    if (present) (void)::fchmod(fd, old.st_mode & 07777);

    std::optional<std::string> problem = writeAll(file, content);
    if (!problem && ::fsync(fd) != 0) problem = errnoText(errno);
    const int closed = ::close(static_cast<int>(file.release()));
    if (!problem && closed != 0) problem = errnoText(errno);
    if (!problem && ::rename(temporary.c_str(), path.c_str()) != 0) problem = errnoText(errno);
    if (problem) ::unlink(temporary.c_str());
    return problem;
}

bool folderAcceptsNewFiles(const std::filesystem::path& folder) {
    std::error_code error;
    if (folder.empty() || !std::filesystem::is_directory(folder, error)) return false;
    std::filesystem::path probe;
    int openError = 0;
    if (!createTemporary(folder / ".gearwick-write-test", probe, openError).valid()) return false;
    ::unlink(probe.c_str());
    return true;
}

OpenedFile openLockFile(const std::filesystem::path& path) {
    OpenedFile opened;
    // Non-blocking: a FIFO by the lock's name opens at once (and is then refused) instead of waiting.
    opened.file = NativeFile(::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644));
    if (!opened.file.valid()) {
        const int error = errno;
        struct stat info {};
        opened.error = ::lstat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode) ? kindProblem(info.st_mode)
                                                                                    : errnoText(error);
        return opened;
    }
    struct stat info {};
    if (::fstat(static_cast<int>(opened.file.handle()), &info) != 0 || !S_ISREG(info.st_mode)) {
        opened.error = kindProblem(info.st_mode);
        opened.file = NativeFile();
    }
    return opened;
}

bool tryLockFile(const NativeFile& file) {
    int result = 0;
    do {
        result = ::flock(static_cast<int>(file.handle()), LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

OpenedFile createNewFile(const std::filesystem::path& path) {
    OpenedFile opened;
    opened.file = NativeFile(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (!opened.file.valid()) opened.error = errnoText(errno);
    return opened;
}

std::optional<std::string> writeAll(const NativeFile& file, std::string_view content) {
    while (!content.empty()) {
        const ssize_t written = ::write(static_cast<int>(file.handle()), content.data(), content.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return errnoText(errno);
        }
        content.remove_prefix(static_cast<std::size_t>(written));
    }
    return std::nullopt;
}

}  // namespace gw
