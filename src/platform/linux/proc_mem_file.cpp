#include "platform/linux/proc_mem_file.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <chrono>
#include <fstream>
#include <sys/types.h>
#include <unistd.h>

namespace gw {
namespace {

// A car is checked before each write into it; the memory map is read again after this long, or at
// once when it does not show the place writable.
constexpr std::chrono::milliseconds kMapsFresh{250};

}  // namespace

std::unique_ptr<ProcMemFile> ProcMemFile::open(const std::string& procRoot, ProcessId pid, int& error) {
    const std::string folder = procRoot + "/" + std::to_string(pid);
    const std::string path = folder + "/mem";
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return nullptr;
    }
    error = 0;
    return std::unique_ptr<ProcMemFile>(new ProcMemFile(fd, folder + "/maps"));
}

ProcMemFile::~ProcMemFile() { ::close(fd_); }

bool ProcMemFile::read(GameAddress address, std::span<std::uint8_t> out) {
    std::size_t done = 0;
    while (done < out.size()) {
        ++calls_;
        const ssize_t got = ::pread(fd_, out.data() + done, out.size() - done,
                                    static_cast<off_t>(address) + static_cast<off_t>(done));
        if (got < 0 && errno == EINTR) continue;
        // 0 means the process is gone or the rest is unmapped; a short count is retried once more for the
        // rest, which then fails on its own.
        if (got <= 0) return false;
        done += static_cast<std::size_t>(got);
    }
    return true;
}

bool ProcMemFile::write(GameAddress address, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ++calls_;
        const ssize_t put = ::pwrite(fd_, bytes.data() + done, bytes.size() - done,
                                     static_cast<off_t>(address) + static_cast<off_t>(done));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        done += static_cast<std::size_t>(put);
    }
    return !bytes.empty();
}

namespace {

struct MapsLine {
    unsigned long long start = 0;
    unsigned long long end = 0;
    char perms[5] = {};
};

// Lines read "start-end perms offset dev inode path" with hexadecimal bounds.
std::optional<MapsLine> parseMapsLine(const std::string& line) {
    MapsLine parsed;
    if (std::sscanf(line.c_str(), "%llx-%llx %4s", &parsed.start, &parsed.end, parsed.perms) != 3) return std::nullopt;
    return parsed;
}

}  // namespace

bool ProcMemFile::protect(GameAddress address, std::size_t, PageProtection, PageProtection& previous) {
    std::ifstream maps(mapsPath_);
    std::string line;
    while (std::getline(maps, line)) {
        const std::optional<MapsLine> range = parseMapsLine(line);
        if (!range || address < range->start || address >= range->end) continue;
        const bool writable = range->perms[1] == 'w';
        const bool executable = range->perms[2] == 'x';
        previous = executable ? (writable ? PageProtection::ExecuteReadWrite : PageProtection::ExecuteRead)
                              : (writable ? PageProtection::ReadWrite : PageProtection::ReadOnly);
        return true;
    }
    return false;
}

}  // namespace gw

namespace gw {

bool ProcMemFile::readMaps() {
    std::ifstream maps(mapsPath_);
    if (!maps) return false;
    ranges_.clear();
    std::string line;
    while (std::getline(maps, line)) {
        const std::optional<MapsLine> range = parseMapsLine(line);
        if (range) ranges_.push_back({range->start, range->end, range->perms[0] == 'r' && range->perms[1] == 'w'});
    }
    mapsReadAt_ = std::chrono::steady_clock::now();
    return true;
}

bool ProcMemFile::coveredWritable(GameAddress address, std::size_t size) const {
    unsigned long long at = address;
    const unsigned long long end = at + size;
    // The lines come in address order; neighbouring ranges may share the span.
    for (const MappedRange& range : ranges_) {
        if (range.end <= at || range.start > at) continue;
        if (!range.writable) return false;
        at = range.end;
        if (at >= end) return true;
    }
    return false;
}

std::optional<bool> ProcMemFile::writableData(GameAddress address, std::size_t size) {
    if (size == 0) return true;
    if (std::chrono::steady_clock::now() - mapsReadAt_ < kMapsFresh && coveredWritable(address, size)) return true;
    if (!readMaps()) return std::nullopt;
    return coveredWritable(address, size);
}

}  // namespace gw
