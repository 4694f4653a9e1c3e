// One moment of the game's memory for an operation that reads many values. Each 4 KiB page is read
// once, on its first use, and every later read inside it (pointers of a chain as much as values) is
// decoded from those bytes: a page Read costs one read per page it touches instead of one per pointer
// and value, and all its values come from the same moment of the game.
#pragma once

#include "game/game_memory.h"
#include "platform/process_memory.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace gw {

class BlockSnapshot {
public:
    static constexpr std::size_t kPageSize = 4096;

    // Reads like memory.read, from the pages taken of `memory` so far. A value that touches a page the
    // game does not let us read whole is read by itself, so it succeeds or fails exactly as it would
    // without the snapshot.
    bool read(ProcessMemory& memory, GameAddress address, std::span<std::uint8_t> out);
    // The pages no longer show the game (we wrote to it, or another process was attached): every page
    // is read afresh.
    void forget() {
        pages_.clear();
        recent_ = {};
        carVerdicts_.clear();
        writablePages_.clear();
    }

    // What a write's car check concluded of the object at `car` from these same bytes: nothing when it
    // is a car, else why not. Every value a page Write or a tick writes into one car asks the same
    // question, and the object is thousands of bytes: it is answered once per moment of the game.
    const std::optional<std::string>* carVerdict(GameAddress car) const;
    void rememberCarVerdict(GameAddress car, std::optional<std::string> verdict);
    // Whether the game lets us write the pages of [address, address + size), asked once per page.
    std::optional<bool> writableData(ProcessMemory& memory, GameAddress address, std::size_t size);

private:
    struct Page {
        bool readable = false;
        std::vector<std::uint8_t> bytes;
    };
    const Page& page(ProcessMemory& memory, GameAddress start);

    std::unordered_map<GameAddress, Page> pages_;
    // The pages read last, by the low bits of their number: a tick reads thousands of values through a
    // handful of pages (a pointer in one, the value in another), and a hash lookup for each would cost
    // more than the reads themselves.
    struct Recent {
        GameAddress start = 0;
        const Page* page = nullptr;
    };
    std::array<Recent, 16> recent_{};
    std::unordered_map<GameAddress, std::optional<std::string>> carVerdicts_;
    std::unordered_set<GameAddress> writablePages_;
};

// Serves every read of `memory` from one BlockSnapshot while it lives. An operation opens one around
// its reads; one opened inside another reuses the outer snapshot. A write through `memory` makes the
// snapshot read the game again, so nothing read after a write is older than the write.
class SnapshotScope {
public:
    explicit SnapshotScope(const GameMemory& memory);
    ~SnapshotScope();
    SnapshotScope(const SnapshotScope&) = delete;
    SnapshotScope& operator=(const SnapshotScope&) = delete;

private:
    const GameMemory& memory_;
    std::optional<BlockSnapshot> snapshot_;
};

// Gathers the writes of one operation and sends them when it ends: only the bytes that differ from what
// the game holds, each contiguous run of them in one call, in address order. Until then reads through
// `memory` see the gathered bytes, so a chain through a pointer the operation wrote leads where it would
// have. It holds a snapshot, so the looks before the writes cost a read per page. A code patch, a
// transient write and flushWrites send what was gathered first. One opened inside another joins it.
class WriteBatch {
public:
    explicit WriteBatch(const GameMemory& memory);
    ~WriteBatch();
    WriteBatch(const WriteBatch&) = delete;
    WriteBatch& operator=(const WriteBatch&) = delete;

private:
    SnapshotScope snapshot_;
    const GameMemory& memory_;
};

}  // namespace gw
