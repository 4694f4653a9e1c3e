#include "files/file_lock.h"

#include "files/file_error.h"

#include <charconv>
#include <string_view>
#include <system_error>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace gw {
namespace {

// How often a program waiting for a lock looks again.
constexpr std::chrono::milliseconds kRetry{20};
// The holder's id is written at the start; a lock file holds nothing else.
constexpr std::size_t kPidTextMax = 24;

#ifdef _WIN32
// The byte range locked lies far beyond the id the holder writes, so waiting programs can read it
// (Windows locks keep others from reading a locked range).
constexpr DWORD kLockOffsetHigh = 1;
#endif

std::uint64_t ownPid() {
#ifdef _WIN32
    return GetCurrentProcessId();
#else
    return static_cast<std::uint64_t>(::getpid());
#endif
}

}  // namespace

std::filesystem::path lockFileOf(const std::filesystem::path& file) {
    std::filesystem::path lock = file;
    lock += ".lock";
    return lock;
}

void FileLock::open(const std::filesystem::path& lockFile) {
    file_ = lockFile;
    std::error_code error;
    if (lockFile.has_parent_path()) std::filesystem::create_directories(lockFile.parent_path(), error);
#ifdef _WIN32
    HANDLE file = CreateFileW(lockFile.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file != INVALID_HANDLE_VALUE) handle_ = file;
#else
    // Never through a link, and never waiting on a FIFO planted by the lock's name: such a lock is not had.
    fd_ = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    if (fd_ < 0) return;
    struct stat info {};
    if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd_);
        fd_ = -1;
    }
#endif
}

bool FileLock::tryLock() {
#ifdef _WIN32
    if (handle_ == nullptr) return false;
    OVERLAPPED at{};
    at.OffsetHigh = kLockOffsetHigh;
    return LockFileEx(handle_, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at) != 0;
#else
    if (fd_ < 0) return false;
    int result = 0;
    do {
        result = ::flock(fd_, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    return result == 0;
#endif
}

void FileLock::noteHolder() {
    // The file is the holder's: its id replaces what an earlier holder wrote.
    const std::string text = std::to_string(ownPid()) + "\n";
#ifdef _WIN32
    SetFilePointer(handle_, 0, nullptr, FILE_BEGIN);
    DWORD written = 0;
    WriteFile(handle_, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    SetEndOfFile(handle_);
#else
    if (::ftruncate(fd_, 0) == 0) static_cast<void>(!::pwrite(fd_, text.data(), text.size(), 0));
#endif
}

FileLock::FileLock(const std::filesystem::path& lockFile) {
    open(lockFile);
#ifdef _WIN32
    if (handle_ == nullptr) return;
    OVERLAPPED at{};
    at.OffsetHigh = kLockOffsetHigh;
    held_ = LockFileEx(handle_, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &at) != 0;
#else
    if (fd_ < 0) return;
    int result = 0;
    do {
        result = ::flock(fd_, LOCK_EX);
    } while (result != 0 && errno == EINTR);
    held_ = result == 0;
#endif
    if (held_) noteHolder();
}

FileLock::FileLock(const std::filesystem::path& lockFile, std::chrono::milliseconds timeout) {
    open(lockFile);
#ifdef _WIN32
    const bool opened = handle_ != nullptr;
#else
    const bool opened = fd_ >= 0;
#endif
    if (!opened) return;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!(held_ = tryLock())) {
        if (std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(kRetry);
    }
    if (held_) {
        noteHolder();
        return;
    }
    busy_ = true;
    char text[kPidTextMax] = {};
#ifdef _WIN32
    DWORD got = 0;
    SetFilePointer(handle_, 0, nullptr, FILE_BEGIN);
    if (ReadFile(handle_, text, static_cast<DWORD>(sizeof text - 1), &got, nullptr) == 0) got = 0;
    const std::size_t size = got;
#else
    const ssize_t got = ::pread(fd_, text, sizeof text - 1, 0);
    const std::size_t size = got > 0 ? static_cast<std::size_t>(got) : 0;
#endif
    const std::string_view read(text, size);
    std::uint64_t pid = 0;
    const auto [end, error] = std::from_chars(read.data(), read.data() + read.size(), pid);
    if (error == std::errc() && end != read.data() && pid != 0) holder_ = pid;
}

std::string FileLock::busyText() const {
    std::string text = "\"" + displayPath(file_) + "\" is locked by another Gearwick program";
    if (holder_) text += " (pid " + std::to_string(*holder_) + ")";
    return text;
}

FileLock::~FileLock() {
#ifdef _WIN32
    if (handle_ != nullptr) {
        if (held_) {
            OVERLAPPED at{};
            at.OffsetHigh = kLockOffsetHigh;
            UnlockFileEx(handle_, 0, 1, 0, &at);
        }
        CloseHandle(handle_);
    }
#else
    // Closing the descriptor gives the lock back.
    if (fd_ >= 0) ::close(fd_);
#endif
}

}  // namespace gw
