// Typed access to the game's memory through pointer chains. Reads give 0, 0.0, zero bytes or empty text
// when anything on the way cannot be read; writes that cannot happen are silent. Nothing is cached
// except while an operation holds a SnapshotScope or a WriteBatch (game/block_snapshot.h).
//
// A write looks first: only the bytes the game does not hold already are sent, each contiguous run of
// them in one call. Every write of the game takes the game's own memory lock while it races, and under
// Wine each call is a round trip through the wine server, so a tick that finds everything as it should
// be costs reads only.
#pragma once

#include "game/ansi_text.h"
#include "game/game_location.h"
#include "game/write_recorder.h"
#include "platform/process_memory.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace gw {

class BlockSnapshot;
class SnapshotScope;

// The reads or writes asked of the game so far and how many of them did not happen.
struct AccessCounts {
    std::uint64_t asked = 0;
    std::uint64_t failed = 0;
    // Of the failed writes, those the program refused itself: the object the game's pointers led to was
    // no car (GameMemory::lastRefusal tells why).
    std::uint64_t refused = 0;
    // Writes only: the writes that found the game holding their bytes already, so sent nothing.
    std::uint64_t unchanged = 0;

    friend AccessCounts operator-(AccessCounts a, AccessCounts b) {
        return {a.asked - b.asked, a.failed - b.failed, a.refused - b.refused, a.unchanged - b.unchanged};
    }
    friend bool operator==(AccessCounts, AccessCounts) = default;
};
using WriteCounts = AccessCounts;
using ReadCounts = AccessCounts;

// One site of a code patch and the bytes it is to hold afterwards.
struct CodeSiteBytes {
    GameLocation site;
    std::span<const std::uint8_t> bytes;
};

class GameMemory {
public:
    GameMemory() = default;
    explicit GameMemory(ProcessMemory* memory) : memory_(memory) {}

    // The memory of the attached game, or none: every access fails while none is attached.
    void attach(ProcessMemory* memory);
    ProcessMemory* memory() const { return memory_; }

    // The code page of the game's texts (readString, writeString); it outlives attachments.
    CodePage codePage() const { return codePage_; }
    void setCodePage(CodePage codePage) { codePage_ = codePage; }

    // Follows the chain: for each offset until the first -1, read the 4-byte pointer at the current place
    // and add the offset. Empty when the location is invalid or a pointer cannot be read.
    std::optional<GameAddress> resolve(const GameLocation& location) const;

    std::vector<std::uint8_t> readBytes(const GameLocation& location, std::size_t size) const;
    void writeBytes(const GameLocation& location, std::span<const std::uint8_t> bytes) const;
    // Fills `out` and reports success; `out` is left untouched when the chain or the read fails.
    bool readInto(const GameLocation& location, std::span<std::uint8_t> out) const;
    // True when the whole write happened (or the game held the bytes already). Inside a WriteBatch the
    // bytes are sent when the batch ends: true then says only that the place could be found.
    bool tryWrite(const GameLocation& location, std::span<const std::uint8_t> bytes) const;
    // Every write through a valid location counts, also one that finds no game attached; a location the
    // running release does not define is no write at all. Code that wraps an operation it does not own
    // compares two counts to tell whether the operation's writes reached the game.
    WriteCounts writeCounts() const { return writeCounts_; }
    // Every value read through a valid location (readInto and the typed reads), counted like the writes:
    // a read that gave the failure value counts as failed.
    ReadCounts readCounts() const { return readCounts_; }
    // True when the game holds `bytes` at the location (a pending write of a batch included).
    bool holds(const GameLocation& location, std::span<const std::uint8_t> bytes) const;
    // Sends the writes a WriteBatch has gathered so far, for a caller that needs them in the game now
    // (before a page protection goes back, say). Nothing outside a batch.
    void flushWrites() const;
    // Puts a patch into the game's code whole or not at all. Each site's old bytes are read first; a
    // site that holds its new bytes already is left alone, the others get the span from their first to
    // their last differing byte in one write call, read back. When a site cannot be read or written, or
    // reads back anything but the new bytes, every site touched so far gets its old bytes back and the
    // result is false: a game half patched can crash mid-race. Sites the release does not define are
    // skipped. A failed patch counts each of its sites as a failed write.
    bool writeCodePatch(std::span<const CodeSiteBytes> sites) const;
    // A write that a caller gave up before it reached the game (the page could not be made writable).
    void countFailedWrite() const {
        ++writeCounts_.asked;
        ++writeCounts_.failed;
    }

    // Tells whether the object at `car`, which a chain's car pointer leads to, is a car of the game:
    // nothing when it is, else why not ("0x10002000 is no car of the game: ..."). A write through a
    // chain that leads to a car goes in only when the check passes; none is made without a check.
    using CarCheck = std::function<std::optional<std::string>(ProcessMemory& memory, GameAddress car)>;
    void setCarCheck(CarCheck check) { carCheck_ = std::move(check); }
    // Why the last refused write was refused; empty before the first.
    const std::string& lastRefusal() const { return lastRefusal_; }

    // Shown every write made while one of its actions is open; none by default. Not owned.
    void setRecorder(WriteRecorder* recorder) { recorder_ = recorder; }
    WriteRecorder* recorder() const { return recorder_; }
    // For bytes the game takes up at once and that are no state of its own (the chat shortcut slot):
    // written like writeBytes, but never journalled, as undoing them would only refuse.
    bool writeTransient(const GameLocation& location, std::span<const std::uint8_t> bytes) const;

    std::uint8_t readByte(const GameLocation& location) const;
    void writeByte(const GameLocation& location, std::uint8_t value) const;
    float readFloat(const GameLocation& location) const;
    void writeFloat(const GameLocation& location, float value) const;
    std::uint32_t readU32(const GameLocation& location) const;
    void writeU32(const GameLocation& location, std::uint32_t value) const;
    // The bytes before the first zero byte (all `size` bytes when none is zero), as UTF-8.
    std::string readString(const GameLocation& location, std::size_t size) const;
    // Writes exactly the bytes of `text` in the code page, without a terminator.
    void writeString(const GameLocation& location, std::string_view text) const;

private:
    friend class SnapshotScope;
    friend class WriteBatch;
    // A byte a batch is to send: what the game held before the batch's first write to it, and what it is
    // to hold. `write` numbers the write that set it last, so a failed call fails the writes behind it.
    struct PendingByte {
        std::uint8_t before = 0;
        std::uint8_t after = 0;
        bool beforeKnown = false;
        bool recorded = false;
        std::uint64_t write = 0;
    };

    // Reads from the snapshot or the game, with the bytes a batch has not sent yet laid over them.
    bool read(GameAddress address, std::span<std::uint8_t> out) const;
    bool write(const GameLocation& location, std::span<const std::uint8_t> bytes, bool recorded, bool now) const;
    // Sends the pending bytes, one call per run; false when the write numbered `write` failed.
    bool flushPending(std::uint64_t write = 0) const;
    bool resolveInto(const GameLocation& location, GameAddress& place) const;
    // Follows the chain and keeps the pointer read at hop `location.carHop` in `car`.
    std::optional<GameAddress> resolveChain(const GameLocation& location, GameAddress* car) const;
    // Nothing when a write of `size` bytes at `place` through `location` may go in, else why not.
    std::optional<std::string> refusalOf(const GameLocation& location, GameAddress car, GameAddress place,
                                         std::size_t size) const;

    ProcessMemory* memory_ = nullptr;
    CodePage codePage_ = kDefaultCodePage;
    mutable WriteCounts writeCounts_;
    mutable ReadCounts readCounts_;
    WriteRecorder* recorder_ = nullptr;
    CarCheck carCheck_;
    mutable std::string lastRefusal_;
    // The snapshot of the operation under way, if any: reads go through it.
    mutable BlockSnapshot* snapshot_ = nullptr;
    // Open WriteBatch scopes and the bytes they gathered, by address.
    mutable int batchDepth_ = 0;
    mutable std::map<GameAddress, PendingByte> pending_;
    mutable std::uint64_t writeSerial_ = 0;
};

// Little-endian helpers for byte sequences built or parsed by the program.
std::array<std::uint8_t, 4> bytesOfU32(std::uint32_t value);
std::array<std::uint8_t, 4> bytesOfFloat(float value);
float floatOfBytes(std::span<const std::uint8_t, 4> bytes);
std::uint32_t u32OfBytes(std::span<const std::uint8_t, 4> bytes);

}  // namespace gw
