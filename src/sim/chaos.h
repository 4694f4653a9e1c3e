// A hostile game: from its tick the stand-in bends its own memory the way a broken or changing game
// would show it to a reader (pointers into nothing, read-only copies or themselves, a car list of
// garbage, texts without an end, a changing version text, floats that are no numbers, a sudden end),
// and puts everything back when the chaos stops. Linux only.
#pragma once

#include "sim/chaos_kinds.h"
#include "sim/game_layout.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace gw::sim {

// Where the chaos keeps what the game's pointers may lead to: below the heap, above the static range,
// and below 4 GiB like every game address.
inline constexpr GameAddress kChaosReadOnlyArea = 0x0C000000;
inline constexpr GameAddress kChaosReadOnlySize = 0x80000;
// Never mapped: right after the read-only area, so a read that starts there runs into nothing.
inline constexpr GameAddress kChaosHole = kChaosReadOnlyArea + kChaosReadOnlySize;
inline constexpr GameAddress kChaosHoleSize = 0x100000;

class Chaos {
public:
    using Clock = std::chrono::steady_clock;

    // `layout` must have been realised in this process.
    Chaos(const GameLayout& layout, std::uint64_t seed);
    Chaos(const Chaos&) = delete;
    Chaos& operator=(const Chaos&) = delete;
    ~Chaos();

    // Maps the read-only area; an error text when it cannot be mapped there.
    std::optional<std::string> prepare();
    // Starts the chosen chaos (or ends it: the game's own memory comes back).
    void choose(const ChaosChoice& choice, Clock::time_point now);
    // After the game's own tick: holds the chaos against the game's own writes, moves on to a new mix
    // when its time has come, and ends the process when an `exit` is due.
    void tick(Clock::time_point now);

    std::uint64_t seed() const { return seed_; }

private:
    void shuffle(Clock::time_point now);
    void restore();
    void apply(const ChaosChoice& kinds);
    // Puts `bytes` at `address` for the rest of this mix, keeping the game's own bytes first.
    void scribble(GameAddress address, std::vector<std::uint8_t> bytes);
    bool writable(GameAddress address, std::size_t size) const;

    void breakPointers(ChaosKind kind);
    GameAddress unmappedTarget();
    GameAddress readOnlyCopy(GameAddress target, std::size_t slot);
    void fillCarListWithGarbage();
    void leaveTextsUnterminated();
    void changeVersion();
    void spoilFloats();
    void armExit(Clock::time_point now);

    GameLayout layout_;
    std::vector<AddressRange> mapped_;
    std::uint64_t seed_;
    std::mt19937_64 random_;
    // Places holding a pointer the program follows.
    std::vector<GameAddress> pointers_;
    GameAddress carList_ = 0;
    // The status texts and the version text.
    std::vector<GameAddress> texts_;

    ChaosChoice choice_;
    Clock::time_point nextShuffle_{};
    std::optional<Clock::time_point> exitAt_;
    struct Saved {
        GameAddress address;
        std::vector<std::uint8_t> bytes;
    };
    // The game's own bytes under the chaos, in the order they were first overwritten.
    std::vector<Saved> saved_;
    // The chaos bytes, written again on every tick: the game's own writes must not undo them.
    std::vector<Saved> held_;
    // Pages of the static range taken away behind an unterminated text.
    std::vector<GameAddress> unmappedPages_;
    int readOnlyFile_ = -1;
    std::size_t readOnlySlots_ = 0;
};

}  // namespace gw::sim
