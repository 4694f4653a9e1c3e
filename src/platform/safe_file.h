// Opening files without surprises, for every file Gearwick reads or writes: a path that turns out to be
// a FIFO, a device or a folder is refused before a byte moves (nothing waits on a FIFO, nothing reads
// /dev/zero for ever), a file larger than the caller expects is refused by its size, and the program's
// own files in its data folder are never followed through a symbolic link planted there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace gw {

enum class Links : std::uint8_t {
    // A file the user named: a link is as good as the file it leads to.
    Follow,
    // A file of the program's own (in its data or settings folder): a link there is refused.
    Refuse,
};

struct FileRead {
    // False for a missing file, which is no error.
    bool exists = false;
    std::string bytes;
    // Why the file could not be read ("Permission denied", "the file is a FIFO, not a regular file");
    // empty when it was.
    std::string error;
};

// Reads a regular file whole, refusing anything else and anything larger than `limit` bytes.
FileRead readRegularFile(const std::filesystem::path& path, std::size_t limit, Links links);

// Replaces `path` whole: the content goes to a new file beside it, which then takes the old one's place
// with its permissions, so a failed write leaves the old file as it was. Refused when the path is not a
// regular file or the user has made it read-only. With Links::Follow a link's target is replaced and the
// link stays. Nothing on success, else why not.
std::optional<std::string> replaceRegularFile(const std::filesystem::path& path, std::string_view content,
                                              Links links);

// Whether a new file could be created in the folder right now (creates one and removes it).
bool folderAcceptsNewFiles(const std::filesystem::path& folder);

// An open file of the system: a descriptor on POSIX, a HANDLE on Windows. Closed when it goes.
class NativeFile {
public:
    NativeFile() = default;
    explicit NativeFile(std::intptr_t handle) : handle_(handle) {}
    ~NativeFile();
    NativeFile(NativeFile&& other) noexcept : handle_(other.release()) {}
    NativeFile& operator=(NativeFile&& other) noexcept;
    NativeFile(const NativeFile&) = delete;
    NativeFile& operator=(const NativeFile&) = delete;

    bool valid() const { return handle_ != kNone; }
    std::intptr_t handle() const { return handle_; }
    std::intptr_t release();

    static constexpr std::intptr_t kNone = -1;

private:
    std::intptr_t handle_ = kNone;
};

struct OpenedFile {
    NativeFile file;
    std::string error;  // empty when `file` is open
};

// A lock file of the program's own, created when missing: read and write, no link followed, and only
// a regular file. Its content does not matter; the lock does.
OpenedFile openLockFile(const std::filesystem::path& path);
// Takes the exclusive lock of the whole file without waiting: false when another holds it.
bool tryLockFile(const NativeFile& file);

// A new file to write only, created here and now (never an existing one, never through a link).
OpenedFile createNewFile(const std::filesystem::path& path);
// Writes all of `content` to the file; nothing on success, else why not.
std::optional<std::string> writeAll(const NativeFile& file, std::string_view content);

// Why `path` is no regular file ("the file is a FIFO, not a regular file"); nothing when it is one or
// does not exist. With Links::Refuse a symbolic link is a reason of its own.
std::optional<std::string> notRegularFile(const std::filesystem::path& path, Links links);

}  // namespace gw
