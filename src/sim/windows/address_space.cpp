// The Windows simulator's address space: the game's static data lives in the simulator's own image (see
// game_area.h), the heap is allocated at its fixed address, and read-only ranges get their protection
// with VirtualProtect.
#include "sim/address_space.h"

#include "game/game_memory.h"
#include "sim/windows/game_area.h"

#include <windows.h>

#include <cstring>

namespace gw::sim {
namespace {

// The granularity used for rounding sizes and for the heap's extra page.
constexpr std::uintptr_t kPageSize = 0x1000;
// Extra room past the plan's static end that is also made writable, capped at kGameAreaEnd.
constexpr std::uintptr_t kStaticSlack = 0x10000;

// Rounds up to a page boundary: 0x401001 becomes 0x402000, and 0x402000 stays as it is.
std::uintptr_t pageUp(std::uintptr_t value) { return (value + kPageSize - 1) / kPageSize * kPageSize; }

// Builds "error N" and appends the system's text in parentheses, with trailing newlines, returns
// and periods trimmed and non-ASCII characters replaced by '?'.
std::string systemError(DWORD error) {
    wchar_t* text = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string message = "error " + std::to_string(error);
    if (text != nullptr) {
        std::wstring wide(text);
        LocalFree(text);
        while (!wide.empty() && (wide.back() == L'\n' || wide.back() == L'\r' || wide.back() == L'.')) wide.pop_back();
        std::string narrow;
        for (const wchar_t c : wide) narrow.push_back(c < 0x80 ? static_cast<char>(c) : '?');
        message += " (" + narrow + ")";
    }
    return message;
}

// The range must lie inside this program's own image, which the link laid out for it.
std::optional<std::string> checkStaticRange(std::uintptr_t begin, std::uintptr_t end) {
    if (begin < kGameAreaBegin || end > kGameAreaEnd)
        return "the static data " + hexAddress(static_cast<GameAddress>(begin)) + "-" +
               hexAddress(static_cast<GameAddress>(end)) + " does not fit the simulator's game area " +
               hexAddress(kGameAreaBegin) + "-" + hexAddress(kGameAreaEnd);
    MEMORY_BASIC_INFORMATION region{};
    // Fails when the query fails or when the page does not belong to the executable's own
    // allocation.
    if (VirtualQuery(place(static_cast<GameAddress>(begin)), &region, sizeof region) == 0 ||
        region.AllocationBase != GetModuleHandleW(nullptr))
        return "the simulator's image is not loaded at " + hexAddress(kGameAreaBegin) +
               " (it must be linked with --image-base=0x400000 and without a dynamic base)";
    return std::nullopt;
}

}  // namespace

// The steps run in order: make the static area writable, allocate the heap, store every planned
// write, then protect the read-only ranges. Protection comes last so that writes can land in
// ranges that end up read-only.
std::optional<std::string> realise(const ImagePlan& plan) {
    const std::uintptr_t staticBegin = plan.staticBase();
    // With a plan ending at 0x480000, 0x490000 rounds to itself; a plan ending near 0x1000000 is
    // capped at kGameAreaEnd.
    const std::uintptr_t staticEnd = std::min<std::uintptr_t>(pageUp(plan.staticEnd() + kStaticSlack), kGameAreaEnd);
    // When the plan itself overruns the area, the message reports its real end rather than the
    // capped one.
    if (plan.staticEnd() > kGameAreaEnd) return checkStaticRange(staticBegin, plan.staticEnd());
    if (auto error = checkStaticRange(staticBegin, staticEnd)) return error;
    DWORD old = 0;
    // The first page is the image header, which the loader leaves read-only.
    if (VirtualProtect(place(static_cast<GameAddress>(staticBegin)), staticEnd - staticBegin, PAGE_READWRITE, &old) == 0)
        return "cannot make the game area writable: " + systemError(GetLastError());

    // Adds one page before rounding: a heap size of 0x1800 becomes 0x2800, then 0x3000.
    const std::uintptr_t heapSize = pageUp(plan.heapSize() + kPageSize);
    void* heap = VirtualAlloc(place(plan.heapBase()), heapSize, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (heap != place(plan.heapBase())) {
        // Read before VirtualFree, which could change the last error.
        const DWORD error = GetLastError();
        if (heap != nullptr) VirtualFree(heap, 0, MEM_RELEASE);
        return "cannot allocate " + hexAddress(plan.heapBase()) + "-" +
               hexAddress(static_cast<GameAddress>(plan.heapBase() + heapSize)) + ": " + systemError(error);
    }

    for (const auto& w : plan.writes()) storeBytes(w.address, w.bytes);
    for (const auto& range : plan.readOnlyRanges()) {
        if (VirtualProtect(place(range.begin), range.end - range.begin, PAGE_READONLY, &old) == 0)
            return "cannot protect " + hexAddress(range.begin) + ": " + systemError(GetLastError());
    }
    return std::nullopt;
}

}  // namespace gw::sim
