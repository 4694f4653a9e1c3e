// Writes into the player's car against a game whose pointers lead astray: the object must lie in the
// game's writable memory, be readable whole and hold a car's engine fields, or nothing goes in.
#include "game/car_check.h"
#include "game/block_snapshot.h"
#include "game/game_memory.h"
#include "game/locations.h"
#include "game/release.h"
#include "platform/fake/memory_image.h"

#include <gtest/gtest.h>

namespace gw {
namespace {

constexpr GameAddress kList = 0x10000000;
constexpr GameAddress kCar = 0x20000000;
constexpr GameAddress kReadOnlyCopy = 0x0C000000;
constexpr GameAddress kZeros = 0x30000000;
// Size of each fake car object; a candidate must be readable for this many bytes from its start.
constexpr std::size_t kObject = 0x2000;

class CarCheckTest : public ::testing::Test {
protected:
    CarCheckTest() {
        // Masking the low 12 bits maps the whole 4 KiB page that holds the list pointer, wherever
        // the pointer sits inside it.
        image.map(*map.CarListPointer & ~GameAddress{0xFFF}, 0x1000);
        image.pokeU32(*map.CarListPointer, kList);
        image.map(kList, 0x1000);
        // kZeros is mapped but never laid out here, so its turbo flag reads 0 until a test writes
        // the engine fields.
        for (const GameAddress object : {kCar, kZeros}) image.map(object, kObject);
        layOutEngine(kCar);
        image.map(kReadOnlyCopy, kObject, PageProtection::ReadOnly);
        // The copy is taken after layOutEngine, so its engine fields pass and only the read-only
        // protection can refuse it.
        image.poke(kReadOnlyCopy, image.peek(kCar, kObject));
        // Every write into the player's car goes through this check first; tests can swap it out,
        // as the second test does to count calls.
        memory.setCarCheck([this](ProcessMemory& m, GameAddress car) { return implausibleCar(m, map, car); });
    }
    // Values sit inside the ranges the refusal messages name: turbo flag 12 or 13, engine type 0
    // to 2, idle speed 0 to 11000.
    void layOutEngine(GameAddress car) {
        image.pokeByte(car + *map.TurboFlagOffset, 12);
        image.pokeByte(car + *map.EngineTypeOffset, 2);
        image.pokeFloat(car + *map.RedlineOffset, 733.0F);
        image.pokeFloat(car + *map.IdleOffset, 104.7F);
    }
    // The player's car pointer in slot 0 of the list.
    void carAt(GameAddress car) { image.pokeU32(kList + *map.CarListStart, car); }
    GameLocation absFlag() const { return playerCarField(map, place, map.AbsFlagOffset); }

    MemoryMap map = memoryMapFor(builtInRelease("7D"));
    // Slot 0 of the car list, which is where carAt writes the car pointer.
    PlayerPlace place{static_cast<std::int32_t>(*map.CarListStart), 0};
    MemoryImage image;
    GameMemory memory{&image};
};

TEST_F(CarCheckTest, ACarOfTheGameIsWrittenAndAnythingElseIsRefusedWithTheReason) {
    carAt(kCar);
    memory.writeByte(absFlag(), 1);
    EXPECT_EQ(image.peekByte(kCar + *map.AbsFlagOffset), 1);
    EXPECT_EQ(memory.writeCounts().refused, 0u);

    const GameAddress listPlace = kList + *map.CarListStart;
    const struct {
        std::string name;
        GameAddress car;
        std::string reason;
    } cases[] = {
        {"a read-only copy of the car", kReadOnlyCopy,
         "0x0C000000 is no car of the game: it does not lie in the game's writable memory"},
        {"zeros in the heap", kZeros, "0x30000000 is no car of the game: its turbo flag reads 0x00, not 12 or 13"},
        {"an object that runs into nothing", kCar + kObject - 0x100,
         "0x20001F00 is no car of the game: it does not lie in the game's writable memory"},
        {"the car list itself (a loop)", listPlace,
         "0x10000000 is no car of the game: it does not lie in the game's writable memory"},
        {"the end of the address space", 0xFFFFF000, "0xFFFFF000 is no car of the game: it would end beyond the game's memory"},
    };
    // Each case repoints slot 0 and clears the write log and counters, so it measures only its own
    // refusal.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        carAt(c.car);
        image.clearWrites();
        const WriteCounts before = memory.writeCounts();
        memory.writeByte(absFlag(), 1);
        EXPECT_TRUE(image.writes().empty());
        EXPECT_EQ((memory.writeCounts() - before).refused, 1u);
        EXPECT_EQ(memory.lastRefusal(), c.reason);
    }

    // Garbage where the engine fields lie.
    carAt(kZeros);
    // Lays out sane engine fields first, so each tuple below corrupts exactly one field.
    layOutEngine(kZeros);
    for (const auto& [field, bytes, reason] :
         {std::tuple{map.EngineTypeOffset, std::vector<std::uint8_t>{7}, "its engine type reads 0x07, not 0 to 2"},
          std::tuple{map.RedlineOffset, std::vector<std::uint8_t>{0x00, 0x00, 0xC0, 0x7F}, "its redline is no number"},
          std::tuple{map.IdleOffset, std::vector<std::uint8_t>{0x00, 0x00, 0x80, 0xFF}, "its idle speed is no number"},
          std::tuple{map.IdleOffset, std::vector<std::uint8_t>{0x00, 0x00, 0x80, 0xBF}, "its idle speed reads -1 rad/s, not 0 to 11000"}}) {
        image.clearWrites();
        // The sane bytes are saved here and put back at the end of the loop, so the next tuple
        // fails only for its own field.
        const std::vector<std::uint8_t> sane = image.peek(kZeros + *field, bytes.size());
        image.poke(kZeros + *field, bytes);
        memory.writeByte(absFlag(), 1);
        EXPECT_TRUE(image.writes().empty()) << reason;
        EXPECT_EQ(memory.lastRefusal(), "0x30000000 is no car of the game: " + std::string(reason));
        image.poke(kZeros + *field, sane);
    }
    // With every field restored, the same zeros object now passes and the write goes in.
    memory.writeByte(absFlag(), 1);
    EXPECT_EQ(image.peekByte(kZeros + *map.AbsFlagOffset), 1) << "now it reads as a car";
}

// A page Write or a tick writes dozens of values into one car: the object is checked once per moment
// of the game, and what the check found does not outlive the operation.
TEST_F(CarCheckTest, AnOperationChecksItsCarOnceAndTheNextOneChecksAgain) {
    int checks = 0;
    // Replaces the fixture's check with one that counts its calls.
    memory.setCarCheck([this, &checks](ProcessMemory& m, GameAddress car) {
        ++checks;
        return implausibleCar(m, map, car);
    });
    carAt(kCar);
    {
        const WriteBatch batch(memory);
        // Twenty writes into one car within a single batch, which the count below expects to cost
        // one check.
        for (std::uint8_t value = 1; value <= 20; ++value) memory.writeByte(absFlag(), value);
    }
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(image.peekByte(kCar + *map.AbsFlagOffset), 20);

    // The game frees the car between two operations; the next one finds out.
    image.poke(kCar, std::vector<std::uint8_t>(kObject, 0));
    {
        const WriteBatch batch(memory);
        memory.writeByte(absFlag(), 1);
    }
    EXPECT_EQ(checks, 2);
    // The refused write leaves the freed car's zero byte in place.
    EXPECT_EQ(image.peekByte(kCar + *map.AbsFlagOffset), 0);
    EXPECT_EQ(memory.lastRefusal(), "0x20000000 is no car of the game: its turbo flag reads 0x00, not 12 or 13");
}

}  // namespace
}  // namespace gw
