/*
 * Gathers writes as copies of their address and bytes, hands out heap addresses by bumping a
 * counter from the heap base, and records where floats went. Nothing touches memory here:
 * staticEnd and heapSize size the mappings afterwards, and findConflict checks that overlapping
 * writes agree byte by byte.
 */
#include "sim/image_plan.h"

#include "game/game_memory.h"

#include <algorithm>
#include <cstdio>

namespace gw::sim {

GameAddress ImagePlan::allocate(std::size_t size) {
    constexpr std::size_t kAlign = 16;
    const GameAddress address = heapBase_ + static_cast<GameAddress>(heapUsed_);
    // Sizes round up to 16: allocate(5) returns heapBase and uses 16 bytes, so a following
    // allocate(20) returns heapBase + 0x10 and leaves 48 used.
    heapUsed_ += (size + kAlign - 1) / kAlign * kAlign;
    return address;
}

void ImagePlan::put(GameAddress address, std::span<const std::uint8_t> bytes) {
    // The bytes are copied, so the caller's buffer need not outlive the call.
    writes_.push_back({address, std::vector<std::uint8_t>(bytes.begin(), bytes.end())});
}

void ImagePlan::putByte(GameAddress address, std::uint8_t value) { put(address, std::span(&value, 1)); }

void ImagePlan::putU16(GameAddress address, std::uint16_t value) {
    // Little-endian: 0x1234 is stored as 34 12.
    const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(value & 0xFFU), static_cast<std::uint8_t>(value >> 8U)};
    put(address, bytes);
}

void ImagePlan::putU32(GameAddress address, std::uint32_t value) { put(address, bytesOfU32(value)); }

void ImagePlan::putFloat(GameAddress address, float value) {
    put(address, bytesOfFloat(value));
    floats_.push_back(address);
}

void ImagePlan::putText(GameAddress address, std::string_view ansiText, std::size_t fieldSize) {
    std::vector<std::uint8_t> bytes(ansiText.begin(), ansiText.begin() + static_cast<std::ptrdiff_t>(
                                                                            std::min(ansiText.size(), fieldSize)));
    // With fieldSize 4, "XRG" becomes X R G 0; with fieldSize 3 it is three bytes and no
    // terminator.
    if (bytes.size() < fieldSize) bytes.push_back(0);
    put(address, bytes);
}

GameAddress ImagePlan::staticEnd() const {
    GameAddress end = staticBase_;
    for (const auto& w : writes_)
        if (w.address < heapBase_) end = std::max(end, w.address + static_cast<GameAddress>(w.bytes.size()));
    return end;
}

std::optional<std::string> ImagePlan::findConflict() const {
    struct Byte {
        GameAddress address;
        std::uint8_t value;
        std::size_t write;
    };
    std::vector<Byte> bytes;
    for (std::size_t i = 0; i < writes_.size(); ++i)
        for (std::size_t k = 0; k < writes_[i].bytes.size(); ++k)
            bytes.push_back({writes_[i].address + static_cast<GameAddress>(k), writes_[i].bytes[k], i});
    // Equal bytes at one address are allowed; with at least two different values among them, some
    // neighbouring pair in the sorted order differs, whichever way the sort ordered them.
    std::sort(bytes.begin(), bytes.end(), [](const Byte& a, const Byte& b) { return a.address < b.address; });
    for (std::size_t i = 1; i < bytes.size(); ++i) {
        const Byte& a = bytes[i - 1];
        const Byte& b = bytes[i];
        if (a.address == b.address && a.value != b.value)
            return "bytes at " + hexAddress(a.address) + " written by the values at " +
                   hexAddress(writes_[a.write].address) + " and " + hexAddress(writes_[b.write].address);
    }
    return std::nullopt;
}

std::string hexAddress(GameAddress address) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", address);
    return text;
}

}  // namespace gw::sim
