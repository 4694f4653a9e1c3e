/*
 * Checks the functions that read a player's context from game memory: the five texts of the memory
 * map, the slot whose car carries a given plate, the offset that slot gives within a release
 * family's car list, and the garage and track flags. Each fixture test lays out a fake game for a
 * built-in release in a memory image and reads it through a GameMemory over that image, using that
 * release's MemoryMap. Slot results are byte offsets into a list of 4-byte car pointers, so slot 5
 * comes back as 20. The flag test instead starts a fake process and reads through a GameLink.
 */
#include "game/player_context.h"

#include "platform/fake/fake_process_list.h"
#include "support/fake_game.h"

#include <gtest/gtest.h>

namespace gw {
namespace {

using testing::fakeCarAddress;
using testing::FakeGameSetup;
using testing::PlayerState;

// Holds a memory image, a GameMemory reading it and the map of the release last laid out. layOut
// must run before setPlate, which dereferences the map's plate offset.
class PlayerContextTest : public ::testing::Test {
protected:
    void layOut(Release release, const FakeGameSetup& setup = {}) {
        map = memoryMapFor(release);
        testing::layOutFakeGame(image, release, setup);
    }
    // Overwrites one car's plate in place, writing the text into the 8-byte field at that car's
    // address plus the release's plate offset.
    void setPlate(int slot, const std::string& plate) {
        testing::pokeField(image, fakeCarAddress(slot) + *map.CarPlateOffset, plate, 8);
    }

    MemoryImage image;
    // Built from the address of image, so it must stay declared after image to point at an
    // initialised member.
    GameMemory memory{&image};
    MemoryMap map;
};

TEST_F(PlayerContextTest, ReadsTheFiveTextsUpToTheirFirstZeroByte) {
    layOut(builtInRelease("6T"), FakeGameSetup{}
                             .withName("A Long Driver Name 24chr")
                             .withPlate("PLATE-08")
                             .withCar("XF GTI")
                             .withCode("XFG")
                             .withTrack("SO4R"));
    // Each text stops at its first zero byte, so the 24-character name and the 8-character plate
    // come back whole.
    const GameStrings strings = readGameStrings(memory, map);
    EXPECT_EQ(strings.Name, "A Long Driver Name 24chr");
    EXPECT_EQ(strings.CarPlate, "PLATE-08");
    EXPECT_EQ(strings.Car, "XF GTI");
    EXPECT_EQ(strings.CarCode, "XFG");
    EXPECT_EQ(strings.Track, "SO4R");

    // An address outside the laid-out image and a map with no track address both yield an empty
    // text rather than an error.
    MemoryMap unreadable = map;
    unreadable.TrackAddress = 0x7FFF0000;
    EXPECT_EQ(readGameStrings(memory, unreadable).Track, "");
    unreadable.TrackAddress.reset();
    EXPECT_EQ(readGameStrings(memory, unreadable).Track, "");
}

TEST_F(PlayerContextTest, TextsAreReadInTheChosenCodePageAndThePlateFoundInIt) {
    // "Иван" and the plate "ГВ-01" as a game on a Cyrillic system keeps them.
    layOut(builtInRelease("7D"), FakeGameSetup{}.withName("\xC8\xE2\xE0\xED").withPlate("\xC3\xC2-01").withSlot(3));
    // Set after layout but before reading, because the code page decides how the stored bytes
    // decode. The slot search then matches the decoded plate, and slot 3 comes back as 3 * 4 = 12.
    memory.setCodePage(CodePage::Cyrillic);
    const GameStrings strings = readGameStrings(memory, map);
    EXPECT_EQ(strings.Name, "Иван");
    EXPECT_EQ(strings.CarPlate, "ГВ-01");
    EXPECT_EQ(findPlayerSlot(memory, map, strings.CarPlate), 12);
}

TEST_F(PlayerContextTest, FindsThePlayerBySlotPlateAndAddsTheListStartOfTheFamily) {
    // Slot 5 gives 20. On release 6R playerSlotOffset adds 8, giving 28, while on 7D it adds
    // nothing, giving 20.
    layOut(builtInRelease("6R"), FakeGameSetup{}.withPlate("GW-01").withSlot(5));
    const std::int32_t slot = findPlayerSlot(memory, map, "GW-01");
    EXPECT_EQ(slot, 20);
    EXPECT_EQ(playerSlotOffset(map, slot), 28);

    layOut(builtInRelease("7D"), FakeGameSetup{}.withPlate("GW-01").withSlot(5));
    EXPECT_EQ(playerSlotOffset(map, findPlayerSlot(memory, map, "GW-01")), 20);
}

TEST_F(PlayerContextTest, SlotSearchEdgeCases) {
    layOut(builtInRelease("7D"), FakeGameSetup{}.withPlate("TWIN").withSlot(9));
    // A second car, in slot 4, gets the same plate as the player's car in slot 9.
    setPlate(4, "TWIN");
    EXPECT_EQ(findPlayerSlot(memory, map, "TWIN"), 16) << "the lower of two equal plates";
    EXPECT_EQ(findPlayerSlot(memory, map, "twin"), 0) << "plates compare case-sensitively; no match is slot 0";
    EXPECT_EQ(findPlayerSlot(memory, map, "TWI"), 0) << "whole text only";

    // A plate filling all 8 bytes has no terminating zero and must still match, at 6 * 4 = 24.
    setPlate(6, "ABCDEFGH");
    EXPECT_EQ(findPlayerSlot(memory, map, "ABCDEFGH"), 24) << "8 non-zero bytes are all compared";

    // An empty plate matches the first slot whose plate reads empty or whose car cannot be reached.
    image.pokeU32(testing::kFakeCarList + 7 * 4, 0xDEAD0000);
    // Slot 7 now points where no car can be read, giving 28. Once slot 2's plate is emptied, that
    // lower slot wins with 8.
    EXPECT_EQ(findPlayerSlot(memory, map, ""), 28);
    setPlate(2, "");
    EXPECT_EQ(findPlayerSlot(memory, map, ""), 8);
}

// Each flag counts only when its byte is exactly 1, so a byte of 2 reads as false.
TEST_F(PlayerContextTest, GarageAndTrackFlagsCountOnlyWhenExactlyOne) {
    FakeProcessList processes;
    auto& game = processes.start(42, "lfs.exe");
    map = memoryMapFor(builtInRelease("7A"));
    testing::layOutFakeGame(*game.memory, builtInRelease("7A"), FakeGameSetup{}.withState(PlayerState::Track));
    GameLink link(processes);
    EXPECT_TRUE(isOnTrack(link, map)) << "runs discovery itself";
    EXPECT_FALSE(isInGarage(link.memory(), map));

    // A byte of 2 is non-zero but not 1, so on-track now reads false while in-garage holds.
    game.memory->pokeByte(*map.OnTrackFlagAddress, 2);
    game.memory->pokeByte(*map.InGarageFlagAddress, 1);
    EXPECT_FALSE(isOnTrack(link, map));
    EXPECT_TRUE(isInGarage(link.memory(), map));

    game.memory->pokeByte(*map.OnTrackFlagAddress, 1);
    // Ending the process makes both checks false even though the on-track byte in memory still
    // holds 1. An empty map also gives false.
    processes.end(42);
    EXPECT_FALSE(isOnTrack(link, map)) << "a game that quit answers false at once";
    EXPECT_FALSE(isInGarage(link.memory(), map));
    EXPECT_FALSE(isOnTrack(link, MemoryMap{}));
}

}  // namespace
}  // namespace gw
