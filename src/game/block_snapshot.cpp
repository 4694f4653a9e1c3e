/*
 * Implements the page cache behind SnapshotScope and WriteBatch: page() serves a page from a small
 * direct-mapped array, then the hash map, then one read of the game; read() copies values out of
 * those pages, falling back to a direct read whenever a page is unreadable; writable checks are
 * kept per page in the same way. The scopes hang the snapshot on GameMemory, and only the
 * outermost one clears it.
 */
#include "game/block_snapshot.h"

#include <algorithm>

namespace gw {
namespace {

// Game addresses are 32-bit; a range reaching past this is handed to the process unchanged.
constexpr std::uint64_t kAddressSpaceEnd = std::uint64_t{1} << 32;

}  // namespace

const BlockSnapshot::Page& BlockSnapshot::page(ProcessMemory& memory, GameAddress start) {
    // The slot is the page number modulo 16: a page at 0x00401000 is page 0x401 and lands in slot
    // 1, replacing whatever page was remembered there.
    Recent& recent = recent_[(start / kPageSize) % recent_.size()];
    if (recent.page != nullptr && recent.start == start) return *recent.page;
    auto found = pages_.find(start);
    if (found == pages_.end()) {
        Page page;
        page.bytes.resize(kPageSize);
        page.readable = memory.read(start, page.bytes);
        // An unreadable page is still stored, empty, so it is not asked for again; callers then
        // read the value by itself.
        if (!page.readable) page.bytes.clear();
        found = pages_.emplace(start, std::move(page)).first;
    }
    recent = {start, &found->second};
    return found->second;
}

bool BlockSnapshot::read(ProcessMemory& memory, GameAddress address, std::span<std::uint8_t> out) {
    const std::uint64_t end = std::uint64_t{address} + out.size();
    if (out.empty() || end > kAddressSpaceEnd) return memory.read(address, out);
    constexpr GameAddress kPageMask = ~static_cast<GameAddress>(kPageSize - 1);
    const GameAddress first = address & kPageMask;
    // A 4-byte value at 0x1FFC ends at 0x2000, exactly one page from 0x1000, so it takes this
    // path; at 0x1FFD it spans two pages.
    if (end - first <= kPageSize) {
        // Nearly every value lies inside one page.
        const Page& one = page(memory, first);
        if (!one.readable) return memory.read(address, out);
        std::copy_n(one.bytes.begin() + static_cast<std::ptrdiff_t>(address - first), out.size(), out.begin());
        return true;
    }
    // Every page the value touches must be readable whole before any byte is copied.
    for (std::uint64_t start = address & kPageMask; start < end; start += kPageSize) {
        if (!page(memory, static_cast<GameAddress>(start)).readable) return memory.read(address, out);
    }
    std::uint64_t place = address;
    auto into = out.begin();
    while (place < end) {
        const auto start = static_cast<GameAddress>(place) & kPageMask;
        const std::size_t from = static_cast<std::size_t>(place - start);
        // Each step copies up to the end of the current page or of the value, whichever comes
        // first.
        const std::size_t count = std::min<std::size_t>(kPageSize - from, static_cast<std::size_t>(end - place));
        const auto& bytes = page(memory, start).bytes;
        into = std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(from), count, into);
        place += count;
    }
    return true;
}

const std::optional<std::string>* BlockSnapshot::carVerdict(GameAddress car) const {
    const auto found = carVerdicts_.find(car);
    return found != carVerdicts_.end() ? &found->second : nullptr;
}

void BlockSnapshot::rememberCarVerdict(GameAddress car, std::optional<std::string> verdict) {
    carVerdicts_.insert_or_assign(car, std::move(verdict));
}

std::optional<bool> BlockSnapshot::writableData(ProcessMemory& memory, GameAddress address, std::size_t size) {
    const std::uint64_t end = std::uint64_t{address} + size;
    if (size == 0 || end > kAddressSpaceEnd) return memory.writableData(address, size);
    constexpr GameAddress kPageMask = ~static_cast<GameAddress>(kPageSize - 1);
    for (std::uint64_t start = address & kPageMask; start < end; start += kPageSize) {
        const auto page = static_cast<GameAddress>(start);
        if (writablePages_.contains(page)) continue;
        // A process's protections hold page by page, so a page found writable whole stays so for every
        // range inside it; anything less is asked of the range itself.
        if (memory.writableData(page, kPageSize) != true) return memory.writableData(address, size);
        writablePages_.insert(page);
    }
    return true;
}

SnapshotScope::SnapshotScope(const GameMemory& memory) : memory_(memory) {
    // An outer scope's snapshot is reused; this scope then owns nothing and leaves the pointer
    // alone on exit.
    if (memory_.snapshot_ != nullptr) return;
    snapshot_.emplace();
    memory_.snapshot_ = &*snapshot_;
}

SnapshotScope::~SnapshotScope() {
    if (snapshot_) memory_.snapshot_ = nullptr;
}

WriteBatch::WriteBatch(const GameMemory& memory) : snapshot_(memory), memory_(memory) { ++memory_.batchDepth_; }

WriteBatch::~WriteBatch() {
    // Only the outermost batch sends; its snapshot member is destroyed after this body, so the
    // flush still runs inside it.
    if (--memory_.batchDepth_ == 0) memory_.flushPending();
}

}  // namespace gw
