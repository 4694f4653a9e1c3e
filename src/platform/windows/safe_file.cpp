/*
 * Implements the Windows side of the checked file operations: reading, atomic replacement, lock
 * files and new files. Each of them refuses folders and devices, and refuses reparse points when
 * links are refused. Reading checks the name's attributes, then checks the opened handle again, so
 * a name swapped between the two checks is still caught. Replacing writes a uniquely named
 * temporary next to the target, flushes it, closes it and moves it over the target. NativeFile
 * owns a HANDLE kept as an integer and closes it when destroyed or reassigned.
 */
#include "platform/safe_file.h"

#include <atomic>
#include <chrono>
#include <system_error>

#include <windows.h>

namespace gw {
namespace {

std::string systemText(DWORD error) { return std::system_category().message(static_cast<int>(error)); }

HANDLE handleOf(const NativeFile& file) { return reinterpret_cast<HANDLE>(file.handle()); }
NativeFile fileOf(HANDLE handle) { return NativeFile(reinterpret_cast<std::intptr_t>(handle)); }

// The words for a path that is there but is no regular file; nothing for a regular one.
std::optional<std::string> kindProblem(DWORD attributes, Links links) {
    // The link test comes first and applies only under Links::Refuse, so a link to a folder is
    // reported as a link.
    if (links == Links::Refuse && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        return "the file is a symbolic link, which Gearwick does not follow in its own folders";
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return "the path is a folder, not a file";
    if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) return "the file is a device, not a regular file";
    return std::nullopt;
}

// A handle that reads a file on disk: a pipe or a console behind the name is refused.
std::optional<std::string> handleProblem(HANDLE handle, Links links) {
    if (GetFileType(handle) != FILE_TYPE_DISK) return "the file is not a regular file";
    BY_HANDLE_FILE_INFORMATION information{};
    if (!GetFileInformationByHandle(handle, &information)) return systemText(GetLastError());
    return kindProblem(information.dwFileAttributes, links);
}

DWORD openFlags(Links links) {
    // FILE_FLAG_OPEN_REPARSE_POINT opens a link itself rather than its target. handleProblem then
    // sees the reparse attribute and refuses the handle.
    return FILE_ATTRIBUTE_NORMAL | (links == Links::Refuse ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
}

// These two codes mean there is no file, which callers take as an absence rather than an error.
bool missing(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

std::string largerThan(std::size_t limit) {
    constexpr std::size_t kMiB = 1024 * 1024;
    // For example, 4194304 gives "4 MiB" and 1000 gives "1000 bytes".
    if (limit % kMiB == 0) return "the file is larger than " + std::to_string(limit / kMiB) + " MiB";
    return "the file is larger than " + std::to_string(limit) + " bytes";
}

std::filesystem::path temporaryName(const std::filesystem::path& target, unsigned attempt) {
    static std::atomic<unsigned> counter{0};
    const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    std::filesystem::path name = target;
    // For target "a.ini" the result looks like "a.ini.tmp<ticks mod 1000000007>-<n>". The shared
    // counter separates calls made within the same tick, and attempt shifts the suffix on retries.
    name += ".tmp" + std::to_string(static_cast<unsigned long long>(ticks) % 1000000007ULL) + "-" +
            std::to_string(counter.fetch_add(1) + attempt);
    return name;
}

NativeFile createTemporary(const std::filesystem::path& target, std::filesystem::path& name, DWORD& error) {
    error = 0;
    for (unsigned attempt = 0; attempt < 16; ++attempt) {
        name = temporaryName(target, attempt);
        // CREATE_NEW fails when the name exists, and share mode 0 keeps every other opener out
        // while the content is written.
        HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) return fileOf(file);
        error = GetLastError();
        // Only name collisions are retried, at most 16 times. Any other error stops at once and is
        // left in error for the caller.
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) break;
    }
    return {};
}

}  // namespace

NativeFile::~NativeFile() {
    if (valid()) CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

NativeFile& NativeFile::operator=(NativeFile&& other) noexcept {
    if (this != &other) {
        if (valid()) CloseHandle(reinterpret_cast<HANDLE>(handle_));
        // The handle held so far is closed before the other's is taken. Self-assignment changes
        // nothing.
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
    const DWORD attributes = GetFileAttributesW(path.c_str());
    // A path that cannot be queried is no problem here; opening it later reports what is wrong.
    if (attributes == INVALID_FILE_ATTRIBUTES) return std::nullopt;
    return kindProblem(attributes, links);
}

FileRead readRegularFile(const std::filesystem::path& path, std::size_t limit, Links links) {
    FileRead read;
    if (const auto problem = notRegularFile(path, links)) {
        read.error = *problem;
        return read;
    }
    // The share flags let other programs keep writing, renaming or deleting the file while it is
    // read.
    const NativeFile file = fileOf(CreateFileW(path.c_str(), GENERIC_READ,
                                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                               OPEN_EXISTING, openFlags(links), nullptr));
    if (!file.valid()) {
        const DWORD error = GetLastError();
        // A missing file returns with no error and exists false, which callers tell apart from a
        // failure.
        if (!missing(error)) read.error = systemText(error);
        return read;
    }
    if (const auto problem = handleProblem(handleOf(file), links)) {
        read.error = *problem;
        return read;
    }
    LARGE_INTEGER size{};
    // Refuses by size before reading anything. If the size cannot be had, the limit check in the
    // loop below still applies.
    if (GetFileSizeEx(handleOf(file), &size) && static_cast<unsigned long long>(size.QuadPart) > limit) {
        read.error = largerThan(limit);
        return read;
    }
    char buffer[65536];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(handleOf(file), buffer, sizeof buffer, &got, nullptr)) {
            read.error = systemText(GetLastError());
            read.bytes.clear();
            return read;
        }
        if (got == 0) break;
        read.bytes.append(buffer, got);
        // The file may grow after the size check, so the count is checked again. Bytes read so far
        // are dropped, so a caller never gets a cut-off file.
        if (read.bytes.size() > limit) {
            read.bytes.clear();
            read.error = largerThan(limit);
            return read;
        }
    }
    // exists is set only after a complete read under the limit.
    read.exists = true;
    return read;
}

std::optional<std::string> replaceRegularFile(const std::filesystem::path& requested, std::string_view content,
                                              Links links) {
    std::filesystem::path path = requested;
    DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        if (links == Links::Refuse) return kindProblem(attributes, links);
        // Writing through a link the user made replaces the file it leads to, not the link.
        std::error_code fsError;
        // weakly_canonical resolves the link chain for the parts that exist, so the replacement
        // lands on the link's target.
        const std::filesystem::path resolved = std::filesystem::weakly_canonical(requested, fsError);
        if (fsError) return fsError.message();
        path = resolved;
        attributes = GetFileAttributesW(path.c_str());
    }
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        // Links were handled above, so only the folder and device tests remain.
        if (const auto problem = kindProblem(attributes, Links::Follow)) return problem;
        // Replacing a read-only file would take its protection away.
        if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) return systemText(ERROR_ACCESS_DENIED);
    }

    std::filesystem::path temporary;
    DWORD openError = 0;
    // The temporary sits in the target's own folder, so the move below stays within one volume.
    NativeFile file = createTemporary(path, temporary, openError);
    if (!file.valid()) return systemText(openError);
    std::optional<std::string> problem = writeAll(file, content);
    // Flushing before the move puts the new content on disk before the target's name points at it.
    if (!problem && !FlushFileBuffers(handleOf(file))) problem = systemText(GetLastError());
    // The temporary was opened with share mode 0, so its handle must be closed before MoveFileExW
    // can move it.
    file = NativeFile();
    if (!problem && !MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        problem = systemText(GetLastError());
    // On any failure the temporary is removed and the target keeps its old content.
    if (problem) DeleteFileW(temporary.c_str());
    return problem;
}

bool folderAcceptsNewFiles(const std::filesystem::path& folder) {
    std::error_code error;
    if (folder.empty() || !std::filesystem::is_directory(folder, error)) return false;
    std::filesystem::path probe;
    DWORD openError = 0;
    // The probe's handle is closed at the end of this condition, before the probe file is deleted.
    if (!createTemporary(folder / ".gearwick-write-test", probe, openError).valid()) return false;
    DeleteFileW(probe.c_str());
    return true;
}

OpenedFile openLockFile(const std::filesystem::path& path) {
    OpenedFile opened;
    if (const auto problem = notRegularFile(path, Links::Refuse)) {
        opened.error = *problem;
        return opened;
    }
    opened.file = fileOf(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     nullptr, OPEN_ALWAYS, openFlags(Links::Refuse), nullptr));
    if (!opened.file.valid()) {
        opened.error = systemText(GetLastError());
        return opened;
    }
    if (const auto problem = handleProblem(handleOf(opened.file), Links::Refuse)) {
        opened.error = *problem;
        // The handle is closed on refusal, so an error always comes without a file.
        opened.file = NativeFile();
    }
    return opened;
}

bool tryLockFile(const NativeFile& file) {
    OVERLAPPED whole{};
    // Locks from offset 0 over MAXDWORD:MAXDWORD bytes, which covers the file whatever its size.
    // LOCKFILE_FAIL_IMMEDIATELY makes a held lock return false instead of waiting.
    return LockFileEx(handleOf(file), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD,
                      &whole) != 0;
}

OpenedFile createNewFile(const std::filesystem::path& path) {
    OpenedFile opened;
    opened.file = fileOf(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!opened.file.valid()) opened.error = systemText(GetLastError());
    return opened;
}

std::optional<std::string> writeAll(const NativeFile& file, std::string_view content) {
    while (!content.empty()) {
        // Each call writes at most 0x40000000 bytes (1 GiB) so the count fits a DWORD. For
        // example, 3 GiB of content takes three calls.
        const DWORD chunk = content.size() > 0x40000000 ? 0x40000000 : static_cast<DWORD>(content.size());
        DWORD written = 0;
        if (!WriteFile(handleOf(file), content.data(), chunk, &written, nullptr)) return systemText(GetLastError());
        // A short write is continued from where it stopped.
        content.remove_prefix(written);
    }
    return std::nullopt;
}

}  // namespace gw
