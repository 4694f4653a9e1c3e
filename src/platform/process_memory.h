// The raw road into another process's memory at 32-bit game addresses. Backends: /proc/<pid>/mem on
// Linux, a process handle on Windows, and an in-memory image for tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace gw {

using GameAddress = std::uint32_t;

// Page protections the program asks for; backends map them onto their own flags.
enum class PageProtection : std::uint8_t { ReadOnly, ReadWrite, ExecuteRead, ExecuteReadWrite };

class ProcessMemory {
public:
    virtual ~ProcessMemory() = default;

    // Reads exactly out.size() bytes; false when any of them cannot be read. On failure the content of
    // `out` is unspecified (callers zero-fill first when they care).
    virtual bool read(GameAddress address, std::span<std::uint8_t> out) = 0;
    // Writes all bytes in one operation; false when the write did not happen completely.
    virtual bool write(GameAddress address, std::span<const std::uint8_t> bytes) = 0;
    // Changes the protection of the pages covering [address, address + size) and reports the previous
    // protection of the first page. Backends whose writes ignore page protection (the Linux fd) succeed
    // without changing anything.
    virtual bool protect(GameAddress address, std::size_t size, PageProtection protection,
                         PageProtection& previous) = 0;
    // Whether every byte of [address, address + size) lies in memory the game itself may write (its
    // data and heap), as the process's memory map tells; false when any byte lies in code, read-only
    // data or nowhere. Nothing when the backend cannot tell. A pointer the game stores leads there, so
    // an object found elsewhere is none of the game's.
    virtual std::optional<bool> writableData(GameAddress address, std::size_t size) {
        static_cast<void>(address);
        static_cast<void>(size);
        return std::nullopt;
    }
};

}  // namespace gw
