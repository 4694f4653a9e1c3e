/*
 * Keeps the fake memory as a map from start address to a region of bytes with one protection.
 * Every access goes through `find`, which takes the last region starting at or below the address
 * and requires the whole range to lie inside it. The poke and peek helpers throw `out_of_range`
 * where the `ProcessMemory` overrides return false. Only `write` checks protection and logs, and
 * only `read` is counted. `writableData` is the one check that crosses from one region into the
 * next adjoining one.
 */
#include "platform/fake/memory_image.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace gw {

void MemoryImage::map(GameAddress address, std::size_t size, PageProtection protection) {
    // Mapping the same address again replaces that region with zeroed bytes; overlap with others
    // is not checked.
    regions_[address] = Region{std::vector<std::uint8_t>(size, 0), protection};
}

void MemoryImage::unmap(GameAddress address) { regions_.erase(address); }

const MemoryImage::Region* MemoryImage::find(GameAddress address, std::size_t size,
                                             GameAddress& start) const {
    // With regions at 0x1000 and 0x2000, an address of 0x1080 gives 0x2000 here and 0x1000 after
    // the step back.
    auto it = regions_.upper_bound(address);
    if (it == regions_.begin()) return nullptr;
    --it;
    const std::uint64_t begin = it->first;
    const std::uint64_t end = begin + it->second.bytes.size();
    // The sum is widened to 64 bits so it cannot wrap. A range running past the region's end fails
    // even when the next region adjoins: 0x10F8 plus 0x10 against a 0x100-byte region at 0x1000
    // exceeds 0x1100.
    if (std::uint64_t{address} + size > end) return nullptr;
    start = it->first;
    return &it->second;
}

MemoryImage::Region* MemoryImage::find(GameAddress address, std::size_t size, GameAddress& start) {
    // The non-const overload reuses the const search.
    return const_cast<Region*>(std::as_const(*this).find(address, size, start));
}

bool MemoryImage::isMapped(GameAddress address, std::size_t size) const {
    GameAddress start = 0;
    return find(address, size, start) != nullptr;
}

void MemoryImage::poke(GameAddress address, std::span<const std::uint8_t> bytes) {
    GameAddress start = 0;
    Region* region = find(address, bytes.size(), start);
    if (!region) throw std::out_of_range("MemoryImage::poke outside mapped memory");
    // Ignores protection and is not logged.
    std::copy(bytes.begin(), bytes.end(), region->bytes.begin() + (address - start));
}

void MemoryImage::pokeU32(GameAddress address, std::uint32_t value) {
    // Little-endian whatever the host order.
    const std::uint8_t b[4] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                               static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
    poke(address, b);
}

void MemoryImage::pokeFloat(GameAddress address, float value) {
    std::uint32_t bits = 0;
    // The float's bits are copied exactly, so -0 and NaN payloads survive.
    std::memcpy(&bits, &value, 4);
    pokeU32(address, bits);
}

void MemoryImage::pokeByte(GameAddress address, std::uint8_t value) { poke(address, {&value, 1}); }

void MemoryImage::pokeText(GameAddress address, std::string_view text) {
    poke(address, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

std::vector<std::uint8_t> MemoryImage::peek(GameAddress address, std::size_t size) const {
    GameAddress start = 0;
    const Region* region = find(address, size, start);
    if (!region) throw std::out_of_range("MemoryImage::peek outside mapped memory");
    auto first = region->bytes.begin() + (address - start);
    return {first, first + static_cast<std::ptrdiff_t>(size)};
}

std::uint32_t MemoryImage::peekU32(GameAddress address) const {
    const auto b = peek(address, 4);
    return std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 |
           std::uint32_t{b[3]} << 24;
}

float MemoryImage::peekFloat(GameAddress address) const {
    const std::uint32_t bits = peekU32(address);
    float value = 0;
    std::memcpy(&value, &bits, 4);
    return value;
}

std::uint8_t MemoryImage::peekByte(GameAddress address) const { return peek(address, 1)[0]; }

bool MemoryImage::read(GameAddress address, std::span<std::uint8_t> out) {
    // Failed reads are counted too.
    ++reads_;
    GameAddress start = 0;
    const Region* region = find(address, out.size(), start);
    if (!region) return false;
    std::copy_n(region->bytes.begin() + (address - start), out.size(), out.begin());
    return true;
}

bool MemoryImage::write(GameAddress address, std::span<const std::uint8_t> bytes) {
    GameAddress start = 0;
    Region* region = find(address, bytes.size(), start);
    if (!region) return false;
    // A read-only data page refuses writes until its protection is changed, as on Windows. Code pages
    // take writes: the Windows write call handles them itself.
    if (region->protection == PageProtection::ReadOnly) return false;
    std::copy(bytes.begin(), bytes.end(), region->bytes.begin() + (address - start));
    // Logged only after a successful copy; a refused write leaves no record.
    writes_.push_back({address, {bytes.begin(), bytes.end()}});
    return true;
}

bool MemoryImage::protect(GameAddress address, std::size_t size, PageProtection protection,
                          PageProtection& previous) {
    GameAddress start = 0;
    Region* region = find(address, size, start);
    if (!region) return false;
    previous = region->protection;
    // The whole region takes the new protection, not just the given range.
    region->protection = protection;
    return true;
}

std::optional<bool> MemoryImage::writableData(GameAddress address, std::size_t size) {
    // Regions that meet count as one stretch, as neighbouring mappings of a process do.
    std::uint64_t at = address;
    const std::uint64_t end = at + size;
    while (at < end) {
        // A stretch running beyond 0xFFFFFFFF is refused before the cast to `GameAddress`.
        if (at > 0xFFFFFFFFULL) return false;
        GameAddress start = 0;
        const Region* region = find(static_cast<GameAddress>(at), 1, start);
        if (region == nullptr || region->protection != PageProtection::ReadWrite) return false;
        // Skips to the region's end. Read-write regions at 0x1000 and 0x1100, each 0x100 bytes,
        // make 0x10F0 plus 0x20 pass through both; a gap makes `find` fail. Size 0 skips the loop
        // and returns true.
        at = std::uint64_t{start} + region->bytes.size();
    }
    return true;
}

PageProtection MemoryImage::protectionAt(GameAddress address) const {
    GameAddress start = 0;
    const Region* region = find(address, 1, start);
    // An unmapped address reports read-only.
    return region ? region->protection : PageProtection::ReadOnly;
}

}  // namespace gw
