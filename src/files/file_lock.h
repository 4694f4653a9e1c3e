// An exclusive lock between programs on a lock file beside a data file, held for a read-merge-write of
// that file: two Gearwick programs adding entries at the same moment then both keep theirs. The holder
// writes its process id into the lock file, so a program that waits in vain can say who holds it.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace gw {

class FileLock {
public:
    // Blocks until the lock on `lockFile` is held; creates the file (and its folder) when missing. A
    // lock that cannot be had at all (read-only folder) leaves `held()` false: the caller goes on
    // without it, as a single program would.
    explicit FileLock(const std::filesystem::path& lockFile);
    // Waits at most `timeout` for the lock. When another program holds it all that time, `held()` is
    // false and `busy()` true, and `holder()` names that program when its lock file tells.
    FileLock(const std::filesystem::path& lockFile, std::chrono::milliseconds timeout);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool held() const { return held_; }
    // Another program held the lock for the whole timeout.
    bool busy() const { return busy_; }
    // The process id the holder wrote into the lock file; nothing when it wrote none.
    std::optional<std::uint64_t> holder() const { return holder_; }
    // "\"FILE\" is locked by another Gearwick program (pid 1234)": for a caller that gives up.
    std::string busyText() const;

private:
    void open(const std::filesystem::path& lockFile);
    bool tryLock();
    void noteHolder();

    std::filesystem::path file_;
#ifdef _WIN32
    void* handle_ = nullptr;
#else
    int fd_ = -1;
#endif
    bool held_ = false;
    bool busy_ = false;
    std::optional<std::uint64_t> holder_;
};

// The lock file that guards `file`: beside it, with ".lock" added to its name.
std::filesystem::path lockFileOf(const std::filesystem::path& file);

}  // namespace gw
