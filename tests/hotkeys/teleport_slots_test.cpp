/*
 * Tests the nine position slots that copy the 48-byte block at the player car's position and write
 * it back later, each save or load announced through a GameMessenger. A lamp per slot reflects
 * whether it holds a position; the tests expect a slot lit only when none of its first four bytes
 * is zero. They also cover silent no-ops, loading a whole set of slots, and a file round trip
 * through ValueFiles with a recording prompter answering the dialogs.
 */
#include "hotkeys/teleport_slots.h"

#include "platform/fake/recording_prompter.h"
#include "support/game_image.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace gw {
namespace {

using testing::FakeSession;

// Records each text it is asked to show, in order, so tests can compare the full sequence.
class Messages : public GameMessenger {
public:
    void showGameMessage(std::string_view text) override { shown.emplace_back(text); }
    std::vector<std::string> shown;
};

// Starts from an all-zero block and copies the given bytes to its front. Byte 47, the last of the
// 48, is set nonzero so every block holds data past its first four bytes, which shows the lamps
// ignore the rest.
PositionBlock blockStarting(std::vector<std::uint8_t> start) {
    PositionBlock block{};
    std::copy(start.begin(), start.end(), block.begin());
    block[47] = 0x55;
    return block;
}

class Teleport : public ::testing::Test {
protected:
    // `position` is the address the tests read and write as the player car's position block.
    Teleport() {
        testing::layOutCars(session, 5);
        position = testing::kPlayerCar + 0x80;
    }
    FakeSession session{builtInRelease("6V")};
    Messages messages;
    TeleportSlots teleport{session, messages};
    GameAddress position = 0;
};

// Saving copies the block into slot 3 and lights lamp 3. Loading puts the saved block back over a
// different one in a single write, checked after clearWrites drops the save-time writes.
TEST_F(Teleport, SaveAndLoadASlot) {
    const PositionBlock here = blockStarting({1, 2, 3, 4, 5});
    session.image.poke(position, here);
    teleport.savePositionSlot(3);
    EXPECT_TRUE(teleport.lit(3));
    EXPECT_EQ(teleport.lamp(3).name(), "JvLED3");
    session.image.poke(position, blockStarting({9, 9, 9, 9}));
    session.image.clearWrites();
    teleport.loadPositionSlot(3);
    ASSERT_EQ(session.image.writes().size(), 1U);  // the whole block in one write
    EXPECT_EQ(session.image.peek(position, 48), std::vector<std::uint8_t>(here.begin(), here.end()));
    EXPECT_EQ(messages.shown, (std::vector<std::string>{"Saved position 3", "Loaded position 3"}));
}

// Slot 7 was never saved, and saving off track stores nothing, so both calls stay silent and write
// nothing.
TEST_F(Teleport, UnlitSlotOrOffTrackDoesNothing) {
    teleport.loadPositionSlot(7);
    session.setOnTrack(false);
    teleport.savePositionSlot(1);
    EXPECT_FALSE(teleport.lit(1));
    EXPECT_TRUE(session.image.writes().empty());
    EXPECT_TRUE(messages.shown.empty());
}

// The car list entry is pointed at an address the image does not map, so the block read fails
// before anything is stored or announced.
TEST_F(Teleport, UnreadableBlockLeavesSlotAndLampAsTheyWere) {
    session.image.pokeU32(testing::kCarList + static_cast<GameAddress>(session.place().playerSlotOffset),
                          0x7F000000);  // the car is gone
    teleport.savePositionSlot(2);
    EXPECT_FALSE(teleport.lit(2));
    EXPECT_TRUE(messages.shown.empty());
}

// Array indexes start at 0 and lamps at 1, so before[8] lights lamp 9. Loading a new set replaces
// the old one whole, which puts lamp 9 out, and an unlit slot still keeps its bytes.
TEST(TeleportLamps, LoadedSlotsLightByTheirFirstFourBytes) {
    FakeSession session;
    Messages messages;
    TeleportSlots teleport(session, messages);
    PositionSlots before{};
    before[0] = blockStarting({1, 1, 1, 1});
    before[8] = blockStarting({1, 1, 1, 1});
    teleport.loadSlots(before);
    ASSERT_TRUE(teleport.lit(9));

    PositionSlots file{};
    file[0] = blockStarting({0x10, 0x20, 0x30, 0x40});
    file[3] = blockStarting({0x10, 0x00, 0x27, 0x41});  // holds data, but one of the four is zero
    file[6] = blockStarting({0xFF, 0x01, 0x01, 0x80});
    teleport.loadSlots(file);
    for (int n = 1; n <= 9; ++n) EXPECT_EQ(teleport.lit(n), n == 1 || n == 7) << "lamp " << n;
    EXPECT_EQ(teleport.slots()[3], file[3]);
}

// Nine empty slots of 48 bytes give the 432-byte file. Loading "five" into a target with slot 1
// lit leaves only lamp 5, and loading the empty file puts every lamp out. No prompter messages
// means no step reported an error.
TEST(TeleportFile, SavedFileLoadsBackWithItsLamps) {
    const auto folder = std::filesystem::temp_directory_path() / "gw-teleport-file-test";
    std::filesystem::remove_all(folder);
    FakeSession session;
    Messages messages;
    RecordingPrompter prompter;
    ValueFiles files(prompter, {folder, folder});
    files.applyReleaseFileTypes("7D");

    TeleportSlots empty(session, messages);
    prompter.answerSavePath(folder / "empty.gw7Dcp");
    empty.savePositionsFile(files, "BL1");
    EXPECT_EQ(std::filesystem::file_size(folder / "empty.gw7Dcp"), 432U);
    ASSERT_EQ(prompter.callsOf(RecordingPrompter::CallKind::SaveFile).size(), 1U);
    EXPECT_EQ(prompter.callsOf(RecordingPrompter::CallKind::SaveFile)[0].request.fileName, "BL1");
    EXPECT_EQ(prompter.callsOf(RecordingPrompter::CallKind::SaveFile)[0].request.filterIndex, 2);

    PositionSlots slots{};
    slots[4] = blockStarting({5, 5, 5, 5});
    TeleportSlots source(session, messages);
    source.loadSlots(slots);
    prompter.answerSavePath(folder / "five.gw7Dcp");
    source.savePositionsFile(files, "BL1");

    TeleportSlots target(session, messages);
    target.loadSlots(PositionSlots{{blockStarting({1, 1, 1, 1})}});
    prompter.answerOpenPath(folder / "five.gw7Dcp");
    target.loadPositionsFile(files, "BL1");
    for (int n = 1; n <= 9; ++n) EXPECT_EQ(target.lit(n), n == 5) << "lamp " << n;

    prompter.answerOpenPath(folder / "empty.gw7Dcp");
    target.loadPositionsFile(files, "BL1");
    for (int n = 1; n <= 9; ++n) EXPECT_FALSE(target.lit(n));
    EXPECT_TRUE(prompter.messages().empty());
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace gw
