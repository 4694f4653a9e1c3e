// The game's memory through an fd on /proc/<pid>/mem. The fd is opened once at attach time and stays
// bound to that very process: when the process ends every access fails, and a later process that reuses
// the id can never be reached through it. Writes reach read-only code pages too.
#pragma once

#include "platform/process_list.h"
#include "platform/process_memory.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace gw {

class ProcMemFile final : public ProcessMemory {
public:
    // Opens <procRoot>/<pid>/mem for reading and writing. Null on failure, with the errno in `error`.
    static std::unique_ptr<ProcMemFile> open(const std::string& procRoot, ProcessId pid, int& error);

    ProcMemFile(const ProcMemFile&) = delete;
    ProcMemFile& operator=(const ProcMemFile&) = delete;
    ~ProcMemFile() override;

    int fd() const { return fd_; }
    // The pread and pwrite calls made so far: what the game's memory has had to serve.
    std::uint64_t calls() const { return calls_; }

    bool read(GameAddress address, std::span<std::uint8_t> out) override;
    bool write(GameAddress address, std::span<const std::uint8_t> bytes) override;
    // Changes nothing (the fd writes through any protection) and reports the protection the process's
    // memory map gives the page; false when the address is not mapped.
    bool protect(GameAddress address, std::size_t size, PageProtection protection,
                 PageProtection& previous) override;
    std::optional<bool> writableData(GameAddress address, std::size_t size) override;

private:
    ProcMemFile(int fd, std::string mapsPath) : fd_(fd), mapsPath_(std::move(mapsPath)) {}

    struct MappedRange {
        unsigned long long start;
        unsigned long long end;
        bool writable;
    };
    bool readMaps();
    bool coveredWritable(GameAddress address, std::size_t size) const;

    int fd_;
    std::string mapsPath_;
    std::vector<MappedRange> ranges_;
    std::chrono::steady_clock::time_point mapsReadAt_{};
    std::uint64_t calls_ = 0;
};

}  // namespace gw
