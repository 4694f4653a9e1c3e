#include "game/block_snapshot.h"

#include "platform/fake/memory_image.h"

#include <gtest/gtest.h>

#include <vector>

namespace gw {
namespace {

// A car behind two pointers, its record two pages long; a wheel block whose page is followed by
// nothing; a small table that does not fill its page (as a test image may lay memory out).
constexpr GameAddress kListPointer = 0x00400100;
constexpr GameAddress kList = 0x00500000;
constexpr std::int32_t kSlot = 0x10;
constexpr GameAddress kCar = 0x00600000;
constexpr GameAddress kWheel = 0x00700000;
constexpr GameAddress kTable = 0x00800000;
constexpr GameAddress kUnmapped = 0x09000000;

GameLocation carField(std::int32_t offset) { return {kListPointer, kSlot, offset}; }

class BlockSnapshotTest : public ::testing::Test {
protected:
    BlockSnapshotTest() {
        image.map(0x00400000, 0x1000);
        image.map(kList, 0x1000);
        image.map(kCar, 0x2000);
        image.map(kWheel, 0x1000);
        image.map(kTable, 0x100);
        image.pokeU32(kListPointer, kList);
        image.pokeU32(kList + kSlot, kCar);
        for (std::int32_t i = 0; i < 16; ++i) {
            image.pokeFloat(kCar + static_cast<GameAddress>(0x1F0 * i), static_cast<float>(i) + 0.5F);
        }
        image.pokeText(kCar + 0xFFC, "PLATE");  // crosses into the record's second page
        image.pokeFloat(kWheel + 0xFF8, 3.25F);
        image.pokeFloat(kTable + 0xFC, 7.0F);
    }

    MemoryImage image;
    GameMemory memory{&image};
};

TEST_F(BlockSnapshotTest, AnOperationReadsEachPageOnceAndDecodesTheSameValues) {
    std::vector<float> direct;
    for (std::int32_t i = 0; i < 16; ++i) direct.push_back(memory.readFloat(carField(0x1F0 * i)));
    const std::string plate = memory.readString(carField(0xFFC), 8);
    const std::size_t directReads = image.readCount();

    const std::size_t before = image.readCount();
    {
        const SnapshotScope snapshot(memory);
        for (std::int32_t i = 0; i < 16; ++i) {
            EXPECT_EQ(memory.readFloat(carField(0x1F0 * i)), direct[static_cast<std::size_t>(i)]);
        }
        EXPECT_EQ(memory.readString(carField(0xFFC), 8), plate);
    }
    EXPECT_EQ(plate, "PLATE");
    EXPECT_EQ(direct[15], 15.5F);
    // The pointer's page, the list's page and the record's two pages.
    EXPECT_EQ(image.readCount() - before, 4U);
    EXPECT_EQ(directReads, 17U * 3U);
}

TEST_F(BlockSnapshotTest, ABrokenChainGivesTheFailureValuesAndLeavesTheOtherValuesAlone) {
    image.pokeU32(kList + kSlot, kUnmapped);
    const SnapshotScope snapshot(memory);
    EXPECT_EQ(memory.readFloat(carField(0x10)), 0.0F);
    EXPECT_EQ(memory.readU32(carField(0x10)), 0U);
    EXPECT_EQ(memory.readString(carField(0xFFC), 8), "");
    EXPECT_EQ(memory.readBytes(carField(0), 3), (std::vector<std::uint8_t>{0, 0, 0}));
    EXPECT_FALSE(memory.resolve(GameLocation{kListPointer, kSlot, 0, 0}));
    EXPECT_EQ(memory.readFloat(GameLocation::absolute(kCar + 0x1F0)), 1.5F);
    EXPECT_EQ(memory.readFloat(GameLocation::invalid()), 0.0F);
}

TEST_F(BlockSnapshotTest, ValuesAtTheEdgeOfWhatCanBeReadFareAsTheyDoWithoutASnapshot) {
    struct Case {
        GameAddress address;
        std::size_t size;
        bool readable;
    };
    const std::vector<Case> cases = {
        {kWheel + 0xFF8, 4, true},   // the last value of a page with nothing after it
        {kWheel + 0xFFC, 4, true},
        {kWheel + 0xFFE, 4, false},  // runs into the unmapped page
        {kWheel + 0x1000, 4, false},
        {kTable + 0xFC, 4, true},    // inside a table that does not fill its page
        {kTable + 0xFE, 4, false},   // past the table's end
        {kTable + 0x200, 1, false},
        {0xFFFFFFFE, 4, false},      // past the end of the address space
    };
    for (const bool withSnapshot : {false, true}) {
        std::optional<SnapshotScope> snapshot;
        if (withSnapshot) snapshot.emplace(memory);
        for (const Case& c : cases) {
            std::vector<std::uint8_t> out(c.size, 0xAA);
            EXPECT_EQ(memory.readInto(GameLocation::absolute(c.address), out), c.readable)
                << std::hex << c.address << (withSnapshot ? " in a snapshot" : "");
        }
        EXPECT_EQ(memory.readFloat(GameLocation::absolute(kWheel + 0xFF8)), 3.25F);
        EXPECT_EQ(memory.readFloat(GameLocation::absolute(kTable + 0xFC)), 7.0F);
        EXPECT_EQ(memory.readFloat(GameLocation::absolute(kWheel + 0xFFE)), 0.0F);
    }
}

TEST_F(BlockSnapshotTest, ValuesComeFromOneMomentAndAWriteIsSeenByTheReadsAfterIt) {
    {
        const SnapshotScope snapshot(memory);
        EXPECT_EQ(memory.readFloat(carField(0x1F0)), 1.5F);
        image.pokeFloat(kCar + 0x1F0, 9.0F);  // the game moves on
        image.pokeFloat(kCar + 0x3E0, 9.0F);
        EXPECT_EQ(memory.readFloat(carField(0x1F0)), 1.5F);
        EXPECT_EQ(memory.readFloat(carField(0x3E0)), 2.5F);

        memory.writeFloat(carField(0x5D0), 4.0F);
        EXPECT_EQ(memory.readFloat(carField(0x5D0)), 4.0F);
        EXPECT_EQ(memory.readFloat(carField(0x1F0)), 9.0F);
        // Repointing the chain is seen too: the pointers live in the pages the write dropped.
        memory.writeU32(GameLocation::absolute(kList + kSlot), kUnmapped);
        EXPECT_EQ(memory.readFloat(carField(0x1F0)), 0.0F);
    }
    image.pokeU32(kList + kSlot, kCar);
    image.pokeFloat(kCar + 0x1F0, 11.0F);
    EXPECT_EQ(memory.readFloat(carField(0x1F0)), 11.0F);
}

TEST_F(BlockSnapshotTest, AnInnerScopeUsesTheOuterSnapshotAndAnotherGameIsReadAfresh) {
    const SnapshotScope outer(memory);
    EXPECT_EQ(memory.readFloat(carField(0)), 0.5F);
    const std::size_t reads = image.readCount();
    {
        const SnapshotScope inner(memory);
        EXPECT_EQ(memory.readFloat(carField(0x1F0)), 1.5F);
    }
    EXPECT_EQ(memory.readFloat(carField(0x3E0)), 2.5F);
    EXPECT_EQ(image.readCount(), reads);

    MemoryImage other;
    other.map(0x00400000, 0x1000);
    other.map(kList, 0x1000);
    other.map(kCar, 0x1000);
    other.pokeU32(kListPointer, kList);
    other.pokeU32(kList + kSlot, kCar);
    other.pokeFloat(kCar, 42.0F);
    memory.attach(&other);
    EXPECT_EQ(memory.readFloat(carField(0)), 42.0F);
    memory.attach(nullptr);
    EXPECT_EQ(memory.readFloat(carField(0)), 0.0F);
    memory.attach(&image);
    EXPECT_EQ(memory.readFloat(carField(0)), 0.5F);
}

// An operation's writes go to the game at its end, one call for each run of bytes that differ from
// what the game holds; until then its reads see them, pointers included.
TEST_F(BlockSnapshotTest, ABatchSendsOnlyTheRunsThatDifferAndItsReadsSeeThemFirst) {
    image.pokeFloat(kCar + 0x104, 2.0F);
    image.clearWrites();
    {
        const WriteBatch batch(memory);
        memory.writeFloat(carField(0x100), 1.0F);  // the game holds 0.0: all but the low bytes differ
        memory.writeFloat(carField(0x104), 2.0F);  // held already
        memory.writeFloat(carField(0x108), 3.0F);
        memory.writeFloat(carField(0x1F0), 1.5F);  // held already
        memory.writeU32(GameLocation::absolute(kList + kSlot), kCar + 0x10);  // the car moves on
        EXPECT_EQ(memory.readFloat(carField(0x100 - 0x10)), 1.0F) << "the chain runs through the new pointer";
        EXPECT_TRUE(image.writes().empty()) << "nothing reaches the game before the batch ends";
        memory.writeU32(GameLocation::absolute(kList + kSlot), kCar);  // and back: no change after all
    }
    const auto& writes = image.writes();
    ASSERT_EQ(writes.size(), 2U);
    EXPECT_EQ(writes[0].address, kCar + 0x102);
    EXPECT_EQ(writes[0].bytes, (std::vector<std::uint8_t>{0x80, 0x3F}));
    EXPECT_EQ(writes[1].address, kCar + 0x10A);
    EXPECT_EQ(writes[1].bytes, (std::vector<std::uint8_t>{0x40, 0x40}));
    EXPECT_EQ(memory.writeCounts(), (WriteCounts{6, 0, 0, 2}));

    // A run that cannot be written fails the write behind it; the others still go in.
    image.clearWrites();
    {
        const WriteBatch batch(memory);
        memory.writeFloat(GameLocation::absolute(kWheel + 0xFF8), 5.0F);
        memory.writeU32(GameLocation::absolute(kWheel + 0xFFE), 0xFFFFFFFF);  // runs off the mapped page
        memory.writeFloat(carField(0x200), 6.0F);
    }
    EXPECT_EQ(memory.writeCounts() - (WriteCounts{6, 0, 0, 2}), (WriteCounts{3, 1, 0, 0}));
    EXPECT_EQ(memory.readFloat(carField(0x200)), 6.0F);
    EXPECT_EQ(image.writes().size(), 2U);
}

// Bytes an operation wrote that the game held already carry a call across to the next bytes that
// change, so two values changed side by side go in one call; bytes the operation did not write never
// do, and the journal's view (writeCounts) is the same as before.
TEST_F(BlockSnapshotTest, AnOperationsOwnHeldBytesJoinItsRunsAndNoOtherBytesDo) {
    image.pokeFloat(kCar + 0x300, 1.0F);   // 00 00 80 3F
    image.pokeFloat(kCar + 0x304, 1.5F);   // 00 00 C0 3F
    image.pokeFloat(kCar + 0x310, 1.0F);
    image.clearWrites();
    {
        const WriteBatch batch(memory);
        memory.writeFloat(carField(0x300), 1.25F);  // 00 00 A0 3F: one byte differs
        memory.writeFloat(carField(0x304), 1.75F);  // 00 00 E0 3F: one byte differs
        memory.writeFloat(carField(0x310), 1.25F);  // the bytes between were not written
    }
    const auto& writes = image.writes();
    ASSERT_EQ(writes.size(), 2U);
    EXPECT_EQ(writes[0].address, kCar + 0x302);
    EXPECT_EQ(writes[0].bytes, (std::vector<std::uint8_t>{0xA0, 0x3F, 0x00, 0x00, 0xE0}));
    EXPECT_EQ(writes[1].address, kCar + 0x312);
    EXPECT_EQ(writes[1].bytes, (std::vector<std::uint8_t>{0xA0}));
    EXPECT_EQ(memory.readFloat(carField(0x304)), 1.75F);
}

}  // namespace
}  // namespace gw
