#include "game/game_memory.h"

#include "game/block_snapshot.h"

#include <algorithm>
#include <cstring>

namespace gw {

void GameMemory::attach(ProcessMemory* memory) {
    memory_ = memory;
    if (snapshot_ != nullptr) snapshot_->forget();
}

bool GameMemory::read(GameAddress address, std::span<std::uint8_t> out) const {
    return snapshot_ != nullptr ? snapshot_->read(*memory_, address, out) : memory_->read(address, out);
}

std::optional<GameAddress> GameMemory::resolve(const GameLocation& location) const {
    if (!location.valid || memory_ == nullptr) return std::nullopt;
    GameAddress place = location.base;
    for (const std::int32_t offset : {location.offset1, location.offset2, location.offset3}) {
        if (offset == kNoOffset) break;
        std::array<std::uint8_t, 4> pointer{};
        if (!read(place, pointer)) return std::nullopt;
        // Address arithmetic is 32-bit and wraps, as in the game's own address space.
        place = u32OfBytes(pointer) + static_cast<std::uint32_t>(offset);
    }
    return place;
}

bool GameMemory::readInto(const GameLocation& location, std::span<std::uint8_t> out) const {
    if (!location.valid) return false;
    ++readCounts_.asked;
    const auto place = resolve(location);
    std::vector<std::uint8_t> buffer(out.size());
    if (!place || !read(*place, buffer)) {
        ++readCounts_.failed;
        return false;
    }
    std::copy(buffer.begin(), buffer.end(), out.begin());
    return true;
}

std::vector<std::uint8_t> GameMemory::readBytes(const GameLocation& location, std::size_t size) const {
    std::vector<std::uint8_t> bytes(size, 0);
    if (!readInto(location, bytes)) std::fill(bytes.begin(), bytes.end(), std::uint8_t{0});
    return bytes;
}

bool GameMemory::tryWrite(const GameLocation& location, std::span<const std::uint8_t> bytes) const {
    return write(location, bytes, true);
}

bool GameMemory::writeTransient(const GameLocation& location, std::span<const std::uint8_t> bytes) const {
    return write(location, bytes, false);
}

bool GameMemory::write(const GameLocation& location, std::span<const std::uint8_t> bytes, bool recorded) const {
    if (bytes.empty() || !location.valid) return false;
    ++writeCounts_.asked;
    const auto place = resolve(location);
    // The replaced bytes come from the game itself, never from a snapshot taken earlier.
    std::vector<std::uint8_t> before;
    if (place && recorded && recorder_ != nullptr && recorder_->recording()) {
        before.resize(bytes.size());
        if (!memory_->read(*place, before)) before.clear();
    } else {
        recorded = false;
    }
    const bool written = place && memory_->write(*place, bytes);
    if (snapshot_ != nullptr) snapshot_->forget();
    if (!written) ++writeCounts_.failed;
    if (written && recorded) recorder_->recordWrite(*place, before, bytes);
    return written;
}

bool GameMemory::writeCodePatch(std::span<const CodeSiteBytes> sites) const {
    // The places touched so far and the bytes each held before.
    std::vector<GameAddress> places;
    std::vector<std::vector<std::uint8_t>> olds;
    const auto defined = static_cast<std::uint64_t>(std::count_if(
        sites.begin(), sites.end(), [](const CodeSiteBytes& site) { return site.site.valid && !site.bytes.empty(); }));
    bool whole = true;
    for (const CodeSiteBytes& site : sites) {
        if (!site.site.valid || site.bytes.empty()) continue;
        GameAddress place = 0;
        if (memory_ == nullptr || !resolveInto(site.site, place)) {
            whole = false;
            break;
        }
        std::vector<std::uint8_t> old(site.bytes.size());
        // The truth of the game, never a snapshot taken before an earlier site was written.
        if (!memory_->read(place, old)) {
            whole = false;
            break;
        }
        places.push_back(place);
        olds.push_back(std::move(old));
        std::vector<std::uint8_t> back(site.bytes.size());
        if (!memory_->write(place, site.bytes) || !memory_->read(place, back) ||
            !std::equal(back.begin(), back.end(), site.bytes.begin(), site.bytes.end())) {
            whole = false;
            break;
        }
    }
    if (!whole) {
        // The failing site too: a write that stopped part-way may have changed some of its bytes.
        for (std::size_t i = places.size(); i-- > 0;) memory_->write(places[i], olds[i]);
    }
    if (snapshot_ != nullptr && !places.empty()) snapshot_->forget();
    writeCounts_.asked += defined;
    if (!whole) writeCounts_.failed += defined;
    // A patch that went in whole is part of the user's action, so undo can take it out again.
    if (whole && recorder_ != nullptr && recorder_->recording()) {
        std::size_t i = 0;
        for (const CodeSiteBytes& site : sites) {
            if (!site.site.valid || site.bytes.empty()) continue;
            recorder_->recordWrite(places[i], olds[i], site.bytes);
            ++i;
        }
    }
    return whole;
}

bool GameMemory::resolveInto(const GameLocation& location, GameAddress& place) const {
    const std::optional<GameAddress> resolved = resolve(location);
    if (!resolved) return false;
    place = *resolved;
    return true;
}

void GameMemory::writeBytes(const GameLocation& location, std::span<const std::uint8_t> bytes) const {
    tryWrite(location, bytes);
}

RecordedAction::RecordedAction(const GameMemory& memory, std::string_view label) : recorder_(memory.recorder()) {
    if (recorder_ != nullptr) recorder_->beginAction(label);
}

RecordedAction::~RecordedAction() {
    if (recorder_ != nullptr) recorder_->endAction();
}

void RecordedAction::markLiveValues() const {
    if (recorder_ != nullptr) recorder_->markLiveValues();
}

std::uint8_t GameMemory::readByte(const GameLocation& location) const { return readBytes(location, 1)[0]; }

void GameMemory::writeByte(const GameLocation& location, std::uint8_t value) const {
    writeBytes(location, std::span<const std::uint8_t>(&value, 1));
}

float GameMemory::readFloat(const GameLocation& location) const {
    std::array<std::uint8_t, 4> bytes{};
    if (!readInto(location, bytes)) return 0.0F;
    return floatOfBytes(bytes);
}

void GameMemory::writeFloat(const GameLocation& location, float value) const {
    writeBytes(location, bytesOfFloat(value));
}

std::uint32_t GameMemory::readU32(const GameLocation& location) const {
    std::array<std::uint8_t, 4> bytes{};
    if (!readInto(location, bytes)) return 0;
    return u32OfBytes(bytes);
}

void GameMemory::writeU32(const GameLocation& location, std::uint32_t value) const {
    writeBytes(location, bytesOfU32(value));
}

std::string GameMemory::readString(const GameLocation& location, std::size_t size) const {
    std::vector<std::uint8_t> bytes(size, 0);
    if (!readInto(location, bytes)) return {};
    const auto end = std::find(bytes.begin(), bytes.end(), std::uint8_t{0});
    return ansiToUtf8(std::string(bytes.begin(), end), codePage_);
}

void GameMemory::writeString(const GameLocation& location, std::string_view text) const {
    const std::string ansi = utf8ToAnsi(text, codePage_);
    writeBytes(location, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(ansi.data()),
                                                       ansi.size()));
}

std::array<std::uint8_t, 4> bytesOfU32(std::uint32_t value) {
    return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
            static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
}

std::array<std::uint8_t, 4> bytesOfFloat(float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bytesOfU32(bits);
}

std::uint32_t u32OfBytes(std::span<const std::uint8_t, 4> bytes) {
    return std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[2]} << 16 |
           std::uint32_t{bytes[3]} << 24;
}

float floatOfBytes(std::span<const std::uint8_t, 4> bytes) {
    const std::uint32_t bits = u32OfBytes(bytes);
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

}  // namespace gw
