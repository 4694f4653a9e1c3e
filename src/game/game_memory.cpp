/*
 * Reads and writes the attached game's memory through pointer chains, with optional batching and
 * journalling. Every read goes through read(), which takes bytes from the operation's snapshot or
 * the process and lays the batch's unsent bytes over them. Writes are compared with what the game
 * holds and, if they differ, stored byte by byte in pending_ under a serial number. flushPending
 * then sends them as contiguous runs and tells the recorder only the sub-runs that change. Code
 * patches skip that path: they write straight to the process and roll back every site when one
 * fails.
 */
#include "game/game_memory.h"

#include "game/block_snapshot.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>

namespace gw {
namespace {

// Always ten characters plus the terminator, so 12 is enough: 0x1000 gives "0x00001000".
std::string hexAddress(GameAddress address) {
    char text[12];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(address));
    return text;
}

// Room for the bytes of one value: on the stack for the few bytes nearly every value has.
class Scratch {
public:
    // Sizes up to 64 use the inline array and allocate nothing: size 4 gives the first 4 bytes of
    // small_, size 100 a 100-byte vector. The span points into this object, so a Scratch is used
    // only where it was built.
    explicit Scratch(std::size_t size) {
        if (size > small_.size()) large_.resize(size);
        bytes_ = size > small_.size() ? std::span<std::uint8_t>(large_) : std::span<std::uint8_t>(small_.data(), size);
    }
    std::span<std::uint8_t> bytes() const { return bytes_; }

private:
    std::array<std::uint8_t, 64> small_{};
    std::vector<std::uint8_t> large_;
    std::span<std::uint8_t> bytes_;
};

}  // namespace

// Lost bytes are counted by their write's serial, so a 4-byte write still pending counts as one
// failed write. The snapshot held the old process's bytes, so it is forgotten.
void GameMemory::attach(ProcessMemory* memory) {
    // Bytes gathered for the game that went away never reach the one that came.
    if (!pending_.empty()) {
        std::set<std::uint64_t> lost;
        for (const auto& [address, byte] : pending_) lost.insert(byte.write);
        pending_.clear();
        writeCounts_.failed += lost.size();
    }
    memory_ = memory;
    if (snapshot_ != nullptr) snapshot_->forget();
}

// Example: reading 4 bytes at 0x100 while a batch holds 0x102 gives the game's bytes with out[2]
// replaced. The end is computed in 64 bits so a read near 0xFFFFFFFF does not wrap. The overlay is
// applied only when the underlying read succeeded.
bool GameMemory::read(GameAddress address, std::span<std::uint8_t> out) const {
    const bool got = snapshot_ != nullptr ? snapshot_->read(*memory_, address, out) : memory_->read(address, out);
    if (!got || pending_.empty()) return got;
    const std::uint64_t end = std::uint64_t{address} + out.size();
    for (auto it = pending_.lower_bound(address); it != pending_.end() && it->first < end; ++it) {
        out[it->first - address] = it->second.after;
    }
    return true;
}

std::optional<GameAddress> GameMemory::resolve(const GameLocation& location) const {
    return resolveChain(location, nullptr);
}

// Example: base 0x400000, offset1 0x10, the rest kNoOffset. The pointer read at 0x400000 is
// 0x2000000, so the result is 0x2000010. No attached memory or an invalid location gives nothing
// without reading.
std::optional<GameAddress> GameMemory::resolveChain(const GameLocation& location, GameAddress* car) const {
    if (!location.valid || memory_ == nullptr) return std::nullopt;
    GameAddress place = location.base;
    int hop = 0;
    for (const std::int32_t offset : {location.offset1, location.offset2, location.offset3}) {
        if (offset == kNoOffset) break;
        std::array<std::uint8_t, 4> pointer{};
        if (!read(place, pointer)) return std::nullopt;
        // `car` receives the pointer itself, before the offset is added, so the check sees the
        // start of the car object.
        if (++hop == location.carHop && car != nullptr) *car = u32OfBytes(pointer);
        // Address arithmetic is 32-bit and wraps, as in the game's own address space.
        place = u32OfBytes(pointer) + static_cast<std::uint32_t>(offset);
    }
    return place;
}

// No check is made when the chain has no car hop or no check is set. Without a snapshot the check
// runs on every write. Within an operation the verdict for each car is computed once and reused
// from the snapshot.
std::optional<std::string> GameMemory::refusalOf(const GameLocation& location, GameAddress car, GameAddress place,
                                                 std::size_t size) const {
    if (location.carHop == 0 || !carCheck_) return std::nullopt;
    if (snapshot_ == nullptr) {
        if (auto why = carCheck_(*memory_, car)) return why;
    } else {
        const std::optional<std::string>* known = snapshot_->carVerdict(car);
        if (known == nullptr) {
            snapshot_->rememberCarVerdict(car, carCheck_(*memory_, car));
            known = snapshot_->carVerdict(car);
        }
        if (*known) return *known;
    }
    // The wheel block hangs off the car by a pointer of its own.
    const std::optional<bool> writable =
        snapshot_ != nullptr ? snapshot_->writableData(*memory_, place, size) : memory_->writableData(place, size);
    // Only a definite false refuses; when writability cannot be told (nullopt), the write goes
    // ahead.
    if (writable == false)
        return "the place " + hexAddress(place) + " its pointers lead to is not the game's writable memory";
    return std::nullopt;
}

// The bytes land in a scratch buffer first, so a read that fails part-way leaves `out` untouched.
// An invalid location is not counted as a read.
bool GameMemory::readInto(const GameLocation& location, std::span<std::uint8_t> out) const {
    if (!location.valid) return false;
    ++readCounts_.asked;
    const auto place = resolve(location);
    const Scratch buffer(out.size());
    if (!place || !read(*place, buffer.bytes())) {
        ++readCounts_.failed;
        return false;
    }
    std::copy(buffer.bytes().begin(), buffer.bytes().end(), out.begin());
    return true;
}

std::vector<std::uint8_t> GameMemory::readBytes(const GameLocation& location, std::size_t size) const {
    std::vector<std::uint8_t> bytes(size, 0);
    if (!readInto(location, bytes)) std::fill(bytes.begin(), bytes.end(), std::uint8_t{0});
    return bytes;
}

// Not counted as a read. Because it goes through read(), a batch's unsent bytes count as held.
bool GameMemory::holds(const GameLocation& location, std::span<const std::uint8_t> bytes) const {
    const auto place = resolve(location);
    if (!place) return false;
    std::vector<std::uint8_t> now(bytes.size());
    return read(*place, now) && std::equal(now.begin(), now.end(), bytes.begin(), bytes.end());
}

// Journalled, and gathered when a batch is open.
bool GameMemory::tryWrite(const GameLocation& location, std::span<const std::uint8_t> bytes) const {
    return write(location, bytes, true, false);
}

// Not journalled and sent at once, together with anything already gathered.
bool GameMemory::writeTransient(const GameLocation& location, std::span<const std::uint8_t> bytes) const {
    return write(location, bytes, false, true);
}

void GameMemory::flushWrites() const { flushPending(); }

bool GameMemory::write(const GameLocation& location, std::span<const std::uint8_t> bytes, bool recorded,
                       bool now) const {
    if (bytes.empty() || !location.valid) return false;
    // What was gathered before goes in first, so the game sees the writes in the order they were made.
    if (now) flushPending();
    ++writeCounts_.asked;
    GameAddress car = 0;
    const auto place = resolveChain(location, &car);
    if (!place) {
        ++writeCounts_.failed;
        return false;
    }
    if (auto refusal = refusalOf(location, car, *place, bytes.size())) {
        ++writeCounts_.failed;
        ++writeCounts_.refused;
        lastRefusal_ = std::move(*refusal);
        return false;
    }
    // The bytes the game holds: within an operation from its snapshot, which a write it sent makes read
    // the game again, so the bytes replaced are never older than the operation's last write.
    const Scratch scratch(bytes.size());
    const std::span<std::uint8_t> held = scratch.bytes();
    // `known` is false when the span would pass the end of the 32-bit space, as with 0xFFFFFFFE
    // and 4 bytes (end 0x100000002). The held bytes then go unread and the write counts as a
    // change.
    const bool known = std::uint64_t{*place} + bytes.size() <= (std::uint64_t{1} << 32) && read(*place, held);
    // Journalling needs a recorder that has an action open.
    recorded = recorded && recorder_ != nullptr && recorder_->recording();
    const bool differs = !known || !std::equal(held.begin(), held.end(), bytes.begin(), bytes.end());
    // Counted as unchanged and nothing is added to pending_, even inside a batch. read() already
    // includes earlier pending bytes, so the comparison is with what the game will hold.
    if (!differs) {
        ++writeCounts_.unchanged;
        return true;
    }
    // A write that changes the game goes in only once the journal can keep it.
    if (recorded) {
        if (auto refusal = recorder_->admit()) {
            ++writeCounts_.failed;
            ++writeCounts_.refused;
            lastRefusal_ = std::move(*refusal);
            return false;
        }
    }
    // Serials start at 1, so serial 0, the default of flushPending, never names a write.
    const std::uint64_t serial = ++writeSerial_;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // The bytes of this write that the game holds already are kept too, as bytes that change
        // nothing: they may join the runs on both sides of them into one call, never start or end one.
        const GameAddress address = *place + static_cast<GameAddress>(i);
        // The first write to an address in a batch fixes its `before`; later writes change only
        // `after`, the serial and, if journalled, the flag. When `known` is false, `before` is
        // kept but marked unknown.
        const auto [at, fresh] = pending_.try_emplace(address, PendingByte{held[i], bytes[i], known, recorded, serial});
        if (!fresh) {
            at->second.after = bytes[i];
            at->second.recorded = at->second.recorded || recorded;
            at->second.write = serial;
        }
    }
    // Outside a batch the result is whether the call carrying this write's bytes succeeded.
    if (now || batchDepth_ == 0) return flushPending(serial);
    return true;
}

bool GameMemory::flushPending(std::uint64_t write) const {
    if (pending_.empty()) return true;
    // The pending_ member is cleared after the move because a moved-from map is only valid, not
    // guaranteed empty.
    const std::map<GameAddress, PendingByte> pending = std::move(pending_);
    pending_.clear();
    std::set<std::uint64_t> failed;
    bool sent = false;
    std::vector<std::uint8_t> before;
    std::vector<std::uint8_t> after;
    for (auto it = pending.begin(); it != pending.end();) {
        // A byte written back to what the game held is no change any more.
        if (it->second.beforeKnown && it->second.before == it->second.after) {
            ++it;
            continue;
        }
        const GameAddress start = it->first;
        const bool recorded = it->second.recorded;
        before.clear();
        after.clear();
        // The run goes on over every byte the operation wrote, and ends at its last byte that changes.
        auto end = it;
        auto last = it;
        // A run covers consecutive addresses that share the journal flag and stops at 0xFFFFFFFF
        // rather than wrap. Example: 0x100 changes, 0x101 is unchanged, 0x102 changes, 0x103 is
        // unchanged. That gives one 3-byte call at 0x100, and 0x103 is skipped on the next pass.
        for (GameAddress next = start; end != pending.end() && end->first == next && end->second.recorded == recorded;
             ++end, ++next) {
            if (!(end->second.beforeKnown && end->second.before == end->second.after)) last = end;
            if (next == 0xFFFFFFFFU) break;
        }
        end = std::next(last);
        for (auto byte = it; byte != end; ++byte) {
            before.push_back(byte->second.before);
            after.push_back(byte->second.after);
        }
        sent = true;
        // No attached memory fails the run like a refused call.
        const bool written = memory_ != nullptr && memory_->write(start, after);
        if (!written) {
            // The set holds each failed write once, however many of its bytes were in failing
            // runs.
            for (auto byte = it; byte != end; ++byte) failed.insert(byte->second.write);
        } else if (recorded && recorder_ != nullptr) {
            // The journal keeps the bytes that changed, not the ones the call carried across.
            std::size_t first = 0;
            // Unchanged bytes split the run into journal entries. For the example above, 0x100 and
            // 0x102 are recorded one byte each. An entry with any unknown `before` byte records an
            // empty old value.
            for (auto byte = it; byte != end;) {
                const auto same = [](const auto& entry) {
                    return entry.second.beforeKnown && entry.second.before == entry.second.after;
                };
                if (same(*byte)) {
                    ++byte;
                    ++first;
                    continue;
                }
                std::size_t count = 0;
                bool known = true;
                for (; byte != end && !same(*byte); ++byte, ++count) known = known && byte->second.beforeKnown;
                const auto from = before.begin() + static_cast<std::ptrdiff_t>(first);
                const std::vector<std::uint8_t> was =
                    known ? std::vector<std::uint8_t>(from, from + static_cast<std::ptrdiff_t>(count))
                          : std::vector<std::uint8_t>{};
                const auto to = after.begin() + static_cast<std::ptrdiff_t>(first);
                recorder_->recordWrite(start + static_cast<GameAddress>(first), was,
                                       std::vector<std::uint8_t>(to, to + static_cast<std::ptrdiff_t>(count)));
                first += count;
            }
        }
        it = end;
    }
    // Any bytes sent make the snapshot stale, so it is dropped and later reads see the game.
    if (sent && snapshot_ != nullptr) snapshot_->forget();
    writeCounts_.failed += failed.size();
    // With the default 0 this is true whatever failed, because no write has serial 0.
    return failed.count(write) == 0;
}

bool GameMemory::writeCodePatch(std::span<const CodeSiteBytes> sites) const {
    // Batched bytes go in first, so they cannot land later on top of the patch.
    flushPending();
    // The spans written so far, with the bytes each held before and holds now.
    struct Written {
        GameAddress place;
        std::vector<std::uint8_t> old;
        std::span<const std::uint8_t> bytes;
    };
    std::vector<Written> written;
    const auto defined = static_cast<std::uint64_t>(std::count_if(
        sites.begin(), sites.end(), [](const CodeSiteBytes& site) { return site.site.valid && !site.bytes.empty(); }));
    // One admission covers the whole patch. A refusal counts every defined site as asked, failed
    // and refused.
    if (defined > 0 && memory_ != nullptr && recorder_ != nullptr && recorder_->recording()) {
        if (auto refusal = recorder_->admit()) {
            writeCounts_.asked += defined;
            writeCounts_.failed += defined;
            writeCounts_.refused += defined;
            lastRefusal_ = std::move(*refusal);
            return false;
        }
    }
    std::uint64_t held = 0;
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
        const auto first = std::mismatch(old.begin(), old.end(), site.bytes.begin()).first;
        if (first == old.end()) {
            ++held;
            continue;
        }
        // One call for the site, so the game never runs an instruction half of which is new.
        const auto from = static_cast<std::size_t>(first - old.begin());
        std::size_t to = old.size();
        while (old[to - 1] == site.bytes[to - 1]) --to;
        const GameAddress at = place + static_cast<GameAddress>(from);
        const std::span<const std::uint8_t> bytes = site.bytes.subspan(from, to - from);
        // Recorded before the write, so a write that fails part-way is still rolled back.
        written.push_back({at, std::vector<std::uint8_t>(old.begin() + static_cast<std::ptrdiff_t>(from),
                                                         old.begin() + static_cast<std::ptrdiff_t>(to)),
                           bytes});
        std::vector<std::uint8_t> back(bytes.size());
        if (!memory_->write(at, bytes) || !memory_->read(at, back) ||
            !std::equal(back.begin(), back.end(), bytes.begin(), bytes.end())) {
            whole = false;
            break;
        }
    }
    // Restores go newest first, and their results are not checked.
    if (!whole) {
        // The failing site too: a write that stopped part-way may have changed some of its bytes.
        for (std::size_t i = written.size(); i-- > 0;) memory_->write(written[i].place, written[i].old);
    }
    if (snapshot_ != nullptr && !written.empty()) snapshot_->forget();
    // Sites the release does not define are in neither count. A site already holding its bytes
    // counts as unchanged only when the whole patch went in.
    writeCounts_.asked += defined;
    if (!whole) writeCounts_.failed += defined;
    else writeCounts_.unchanged += held;
    // A patch that went in whole is part of the user's action, so undo can take it out again.
    if (whole && recorder_ != nullptr && recorder_->recording()) {
        for (const Written& span : written) recorder_->recordWrite(span.place, span.old, span.bytes);
    }
    return whole;
}

// Leaves `place` as it was when the chain fails.
bool GameMemory::resolveInto(const GameLocation& location, GameAddress& place) const {
    const std::optional<GameAddress> resolved = resolve(location);
    if (!resolved) return false;
    place = *resolved;
    return true;
}

// The result is dropped; failures show only in writeCounts and lastRefusal.
void GameMemory::writeBytes(const GameLocation& location, std::span<const std::uint8_t> bytes) const {
    tryWrite(location, bytes);
}

// Without a recorder the action neither opens nor closes anything, and writes stay unjournalled.
RecordedAction::RecordedAction(const GameMemory& memory, std::string_view label, Entry entry)
    : memory_(memory), recorder_(memory.recorder()) {
    if (recorder_ == nullptr) return;
    recorder_->beginAction(label);
    if (entry == Entry::OnlyIfChanged) recorder_->onlyIfChanged();
}

RecordedAction::~RecordedAction() {
    // The action's entry holds its writes, also those a batch still gathers.
    memory_.flushWrites();
    if (recorder_ != nullptr) recorder_->endAction();
}

void RecordedAction::markLiveValues() const {
    if (recorder_ != nullptr) recorder_->markLiveValues();
}

// A failed read gives 0, since readBytes returns zeros.
std::uint8_t GameMemory::readByte(const GameLocation& location) const { return readBytes(location, 1)[0]; }

void GameMemory::writeByte(const GameLocation& location, std::uint8_t value) const {
    writeBytes(location, std::span<const std::uint8_t>(&value, 1));
}

// 0.0 on failure, the same as a stored zero; readCounts tells them apart.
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

// Stops at the first zero byte, and on failure gives empty text rather than a partial string.
std::string GameMemory::readString(const GameLocation& location, std::size_t size) const {
    std::vector<std::uint8_t> bytes(size, 0);
    if (!readInto(location, bytes)) return {};
    const auto end = std::find(bytes.begin(), bytes.end(), std::uint8_t{0});
    return ansiToUtf8(std::string(bytes.begin(), end), codePage_);
}

void GameMemory::writeString(const GameLocation& location, std::string_view text) const {
    // Text that is empty after conversion is no write at all and is not counted.
    const std::string ansi = utf8ToAnsi(text, codePage_);
    writeBytes(location, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(ansi.data()),
                                                       ansi.size()));
}

// Little-endian: 0x12345678 gives 78 56 34 12.
std::array<std::uint8_t, 4> bytesOfU32(std::uint32_t value) {
    return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
            static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
}

// The IEEE bits are copied as they are: 1.0f is 0x3F800000, giving 00 00 80 3F.
std::array<std::uint8_t, 4> bytesOfFloat(float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bytesOfU32(bits);
}

// The inverse of bytesOfU32: 78 56 34 12 gives 0x12345678.
std::uint32_t u32OfBytes(std::span<const std::uint8_t, 4> bytes) {
    return std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[2]} << 16 |
           std::uint32_t{bytes[3]} << 24;
}

float floatOfBytes(std::span<const std::uint8_t, 4> bytes) {
    const std::uint32_t bits = u32OfBytes(bytes);
    // memcpy reinterprets the bits without breaking aliasing rules.
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

}  // namespace gw
