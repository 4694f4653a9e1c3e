// An exclusive lock between programs on a lock file beside a data file, held for a read-merge-write of
// that file: two Gearwick programs adding entries at the same moment then both keep theirs.
#pragma once

#include <filesystem>

namespace gw {

class FileLock {
public:
    // Blocks until the lock on `lockFile` is held; creates the file (and its folder) when missing. A
    // lock that cannot be had at all (read-only folder) leaves `held()` false: the caller goes on
    // without it, as a single program would.
    explicit FileLock(const std::filesystem::path& lockFile);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool held() const { return held_; }

private:
#ifdef _WIN32
    void* handle_ = nullptr;
#else
    int fd_ = -1;
#endif
    bool held_ = false;
};

// The lock file that guards `file`: beside it, with ".lock" added to its name.
std::filesystem::path lockFileOf(const std::filesystem::path& file);

}  // namespace gw
