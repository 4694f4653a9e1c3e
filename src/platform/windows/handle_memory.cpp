/*
 * Gives access to another process's memory through a borrowed Win32 handle. Reads and writes call
 * ReadProcessMemory and WriteProcessMemory directly, and each call adds to calls_. protect and
 * writableData first ask VirtualQueryEx about the pages and accept only committed ones whose flag
 * maps to a PageProtection. The two conversion functions map the program's four protections to
 * Win32 flags and back.
 */
#include "platform/windows/handle_memory.h"

#include <cstdint>

namespace gw::win {
namespace {

// Widens the GameAddress through uintptr_t into a pointer. The pointer is only passed to the
// system calls, which take it as an address in the other process.
void* place(GameAddress address) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(address)); }

}  // namespace

DWORD win32Protection(PageProtection protection) {
    switch (protection) {
        case PageProtection::ReadOnly: return PAGE_READONLY;
        case PageProtection::ReadWrite: return PAGE_READWRITE;
        case PageProtection::ExecuteRead: return PAGE_EXECUTE_READ;
        case PageProtection::ExecuteReadWrite: return PAGE_EXECUTE_READWRITE;
    }
    // Reached only for a value outside the four enumerators.
    return PAGE_NOACCESS;
}

bool protectionFromWin32(DWORD flags, PageProtection& protection) {
    // Guard, no-cache and write-combine pages are refused before the switch, so they never map to
    // a protection.
    if ((flags & (PAGE_GUARD | PAGE_NOCACHE | PAGE_WRITECOMBINE)) != 0) return false;
    switch (flags) {
        case PAGE_READONLY: protection = PageProtection::ReadOnly; return true;
        case PAGE_READWRITE:
        case PAGE_WRITECOPY: protection = PageProtection::ReadWrite; return true;
        case PAGE_EXECUTE_READ: protection = PageProtection::ExecuteRead; return true;
        case PAGE_EXECUTE_READWRITE:
        case PAGE_EXECUTE_WRITECOPY: protection = PageProtection::ExecuteReadWrite; return true;
        default: return false;
    }
}

bool HandleMemory::read(GameAddress address, std::span<std::uint8_t> out) {
    SIZE_T done = 0;
    ++calls_;
    // A partial read counts as failure, because done must equal the requested size. calls_ counts
    // failed attempts too.
    return ReadProcessMemory(process_, place(address), out.data(), out.size(), &done) != 0 && done == out.size();
}

bool HandleMemory::write(GameAddress address, std::span<const std::uint8_t> bytes) {
    // An empty write fails without reaching the system, and does not count as a call.
    if (bytes.empty()) return false;
    SIZE_T done = 0;
    ++calls_;
    const bool ok =
        WriteProcessMemory(process_, place(address), bytes.data(), bytes.size(), &done) != 0 && done == bytes.size();
    // Code sites are patched too; the processor must not run stale instructions.
    if (ok) FlushInstructionCache(process_, place(address), bytes.size());
    return ok;
}

bool HandleMemory::protect(GameAddress address, std::size_t size, PageProtection protection,
                           PageProtection& previous) {
    MEMORY_BASIC_INFORMATION page{};
    if (VirtualQueryEx(process_, place(address), &page, sizeof page) == 0) return false;
    PageProtection before{};
    if (page.State != MEM_COMMIT || !protectionFromWin32(page.Protect, before)) return false;
    DWORD old = 0;
    // A size of 0 becomes 1, so the page holding address still changes. previous describes only
    // that first page.
    if (VirtualProtectEx(process_, place(address), size == 0 ? 1 : size, win32Protection(protection), &old) == 0)
        return false;
    // previous is written only when the change succeeded.
    previous = before;
    return true;
}

std::optional<bool> HandleMemory::writableData(GameAddress address, std::size_t size) {
    std::uint64_t at = address;
    const std::uint64_t end = at + size;
    // Checks region by region. For example, address 0x1000 with size 0x3000 checks a read-write
    // region ending at 0x2000, then the next one from 0x2000; if that one ends at 0x4000 and is
    // writable, the result is true.
    while (at < end) {
        MEMORY_BASIC_INFORMATION region{};
        if (VirtualQueryEx(process_, place(static_cast<GameAddress>(at)), &region, sizeof region) == 0) return false;
        PageProtection protection{};
        if (region.State != MEM_COMMIT || !protectionFromWin32(region.Protect, protection)) return false;
        if (protection != PageProtection::ReadWrite && protection != PageProtection::ExecuteReadWrite) return false;
        const auto regionEnd = reinterpret_cast<std::uintptr_t>(region.BaseAddress) + region.RegionSize;
        // A region that does not end past at would stop the walk from advancing, so it ends the
        // check as false.
        if (regionEnd <= at) return false;
        at = regionEnd;
    }
    return true;
}

}  // namespace gw::win
