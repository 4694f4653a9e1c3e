// The game's memory through a Win32 process handle: ReadProcessMemory, WriteProcessMemory and
// VirtualProtectEx. The handle stays bound to the process it was opened for, so a later process that
// gets the same id is never reached through it.
#pragma once

#include "platform/process_memory.h"

#include <windows.h>

#include <cstdint>

namespace gw::win {

// What the handle must be allowed: reading, writing and changing protections, and asking about pages.
inline constexpr DWORD kMemoryRights =
    PROCESS_VM_READ | PROCESS_VM_WRITE | PROCESS_VM_OPERATION | PROCESS_QUERY_INFORMATION | SYNCHRONIZE;

class HandleMemory final : public ProcessMemory {
public:
    // Borrows `process`, which must carry kMemoryRights and outlive this object.
    explicit HandleMemory(HANDLE process) : process_(process) {}

    bool read(GameAddress address, std::span<std::uint8_t> out) override;
    bool write(GameAddress address, std::span<const std::uint8_t> bytes) override;
    // Refuses pages that are not committed or not accessible, so that the previous protection it reports
    // can always be put back.
    bool protect(GameAddress address, std::size_t size, PageProtection protection,
                 PageProtection& previous) override;
    std::optional<bool> writableData(GameAddress address, std::size_t size) override;
    // The ReadProcessMemory and WriteProcessMemory calls made so far.
    std::uint64_t calls() const { return calls_; }

private:
    HANDLE process_;
    std::uint64_t calls_ = 0;
};

// The Win32 flag of a protection, and the protection a Win32 flag stands for (copy-on-write pages count
// as writable); nothing for flags the program never asks for.
DWORD win32Protection(PageProtection protection);
bool protectionFromWin32(DWORD flags, PageProtection& protection);

}  // namespace gw::win
