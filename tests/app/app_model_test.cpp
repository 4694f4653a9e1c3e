/*
 * Tests AppModel against a fake process list and fake game memory. Each test starts fake "lfs.exe"
 * processes whose memory is laid out for a built-in release, then calls supervisorTick one or more
 * times. It checks the panel texts, the status hint, the game state, the selected map and place,
 * and which tick phases ran. A temporary maps folder, given to AppModel, lets tests add map files
 * while a game runs.
 */
#include "app/app_model.h"

#include "files/temp_folder.h"
#include "game/map_file.h"
#include "platform/fake/fake_process_list.h"
#include "support/fake_game.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace gw {
namespace {

using testing::FakeGameSetup;
using testing::PlayerState;

class AppModelTest : public ::testing::Test {
protected:
    // Registers a process named "lfs.exe" under pid and lays out its memory for the release. The
    // image is returned so that a test can poke bytes and text into it between ticks.
    MemoryImage& startGame(ProcessId pid, Release release, const FakeGameSetup& setup = {}) {
        auto& game = processes.start(pid, "lfs.exe");
        testing::layOutFakeGame(*game.memory, release, setup);
        return *game.memory;
    }
    // Panel order is GameState, Driver, Car, Track, Player, the order of every expected vector
    // below.
    std::vector<std::string> panels() const {
        return {app.panelText(StatusPanel::GameState), app.panelText(StatusPanel::Driver),
                app.panelText(StatusPanel::Car), app.panelText(StatusPanel::Track),
                app.panelText(StatusPanel::Player)};
    }
    // Each phase's step appends its name, so steps records which phases ran and in what order.
    void recordPhases() {
        for (const auto& [phase, name] : {std::pair{TickPhase::ReleaseRecognised, "release"},
                                          std::pair{TickPhase::MapSelected, "map"},
                                          std::pair{TickPhase::StatusRefreshed, "status"},
                                          std::pair{TickPhase::EveryTick, "every"},
                                          std::pair{TickPhase::OnTrack, "track"}})
            app.addTickStep(phase, [this, name = std::string(name)] { steps.push_back(name); });
    }

    // Declared before app, so processes and maps are constructed first and are ready when app is
    // given them.
    FakeProcessList processes;
    test::TempFolder maps;
    AppModel app{processes, maps.path()};
    std::vector<std::string> steps;
};

TEST_F(AppModelTest, WithoutAGameTheStatusSaysSoAndTheOtherPanelsAreEmpty) {
    app.supervisorTick();
    EXPECT_FALSE(app.running());
    EXPECT_EQ(panels(), (std::vector<std::string>{"LFS is NOT running!", "", "", "", ""}));
    EXPECT_FALSE(app.mapSelected());
    EXPECT_EQ(app.statusHint(), "");
}

TEST_F(AppModelTest, AGameOnTrackFillsEveryPanelAndThePlayerPlace) {
    startGame(4242, builtInRelease("7D"), FakeGameSetup{}.withSlot(3));
    app.supervisorTick();
    EXPECT_TRUE(app.running());
    EXPECT_EQ(panels(), (std::vector<std::string>{"LFS 7D is running.", "Driver (GW-01)", "XRG (XR GT)", "BL1",
                                                  "On track, 12"}));
    EXPECT_EQ(app.releaseCode(), "7D");
    EXPECT_TRUE(app.mapSelected());
    EXPECT_EQ(app.mapRelease(), builtInRelease("7D"));
    EXPECT_EQ(app.map().CarPlateOffset, memoryMapFor(builtInRelease("7D")).CarPlateOffset);
    EXPECT_EQ(app.place().playerSlotOffset, 12);
    EXPECT_EQ(app.place().wheelCarSlotOffset, 8);
    EXPECT_EQ(app.strings().Track, "BL1");
    EXPECT_EQ(app.statusHint(), "pID: 4242, ProcHnd: 100");
}

// With the same slot 3, the 6U layout shows 12 on the panel while the place holds 20 (0x14); the
// difference of 8 is the list start that the test name speaks of.
TEST_F(AppModelTest, TheSlotPanelLeavesOutTheListStartThatThePlaceIncludes) {
    startGame(1, builtInRelease("6U"), FakeGameSetup{}.withSlot(3));
    app.supervisorTick();
    EXPECT_EQ(app.panelText(StatusPanel::Player), "On track, 12");
    EXPECT_EQ(app.place().playerSlotOffset, 20);
    EXPECT_EQ(app.place().wheelCarSlotOffset, 0x14);
}

TEST_F(AppModelTest, PlayerPanelFollowsGarageTrackAndIdle) {
    MemoryImage& image = startGame(1, builtInRelease("6V"));
    const MemoryMap map = memoryMapFor(builtInRelease("6V"));
    const struct {
        std::uint8_t garage;
        std::uint8_t track;
        const char* text;
    } cases[] = {{1, 0, "In garage"}, {1, 1, "In garage"}, {0, 1, "On track, 12"}, {0, 0, "Idle"}, {2, 2, "Idle"}};
    for (const auto& c : cases) {
        image.pokeByte(*map.InGarageFlagAddress, c.garage);
        image.pokeByte(*map.OnTrackFlagAddress, c.track);
        app.supervisorTick();
        // The two flag values are streamed so that a failure names its case.
        EXPECT_EQ(app.panelText(StatusPanel::Player), c.text) << int{c.garage} << int{c.track};
    }
}

TEST_F(AppModelTest, EmptyTextsLeaveTheirPanelsAsTheyWere) {
    MemoryImage& image = startGame(1, builtInRelease("7A"));
    app.supervisorTick();
    const MemoryMap map = memoryMapFor(builtInRelease("7A"));
    // Emptied after a first tick has filled the panels, so the test can see that the panels keep
    // their earlier texts. strings() still reports the raw empty track.
    testing::pokeField(image, *map.TrackAddress, "", 16);
    testing::pokeField(image, *map.NameAddress, "", 24);
    testing::pokeField(image, *map.CarCodeAddress, "FBM", 3);
    testing::pokeField(image, *map.CarAddress, "", 16);
    app.supervisorTick();
    EXPECT_EQ(app.panelText(StatusPanel::Track), "BL1");
    EXPECT_EQ(app.panelText(StatusPanel::Driver), "Driver (GW-01)");
    EXPECT_EQ(app.panelText(StatusPanel::Car), "FBM ()") << "a filled code shows even with an empty car name";
    EXPECT_EQ(app.strings().Track, "");
}

TEST_F(AppModelTest, AnUnknownReleaseChangesOnlyTheStateText) {
    MemoryImage& image = startGame(1, builtInRelease("7B"));
    recordPhases();
    app.supervisorTick();
    // Cleared after the first tick so that only the second tick's steps are counted.
    steps.clear();
    // "0.7b" matches no known probe, so this tick recognises no release.
    image.pokeText(builtInRelease("7B").probeAddress, "0.7b");
    app.supervisorTick();
    EXPECT_EQ(panels(), (std::vector<std::string>{"Unknown LFS version!", "Driver (GW-01)", "XRG (XR GT)", "BL1",
                                                  "On track, 12"}));
    EXPECT_EQ(app.releaseCode(), "");
    EXPECT_TRUE(app.mapSelected()) << "left as it was";
    EXPECT_EQ(app.mapRelease(), builtInRelease("7B"));
    EXPECT_TRUE(steps.empty()) << "no step of the tick runs without a release";
}

TEST_F(AppModelTest, StepsRunInTickOrderAndTheMapIsSelectedOncePerAttachment) {
    MemoryImage& image = startGame(1, builtInRelease("7D"));
    recordPhases();
    app.supervisorTick();
    EXPECT_EQ(steps, (std::vector<std::string>{"release", "map", "status", "every", "track"}));
    steps.clear();
    testing::setPlayerState(image, memoryMapFor(builtInRelease("7D")), PlayerState::Idle);
    app.supervisorTick();
    // There is no "map" step, since the map is chosen once per attachment, and no "track" step,
    // since the player is now idle.
    EXPECT_EQ(steps, (std::vector<std::string>{"release", "status", "every"}));
}

TEST_F(AppModelTest, QuittingClearsThePanelsAndARestartSelectsTheMapAgain) {
    startGame(1, builtInRelease("7D"));
    recordPhases();
    app.supervisorTick();
    processes.end(1);
    app.supervisorTick();
    EXPECT_EQ(panels(), (std::vector<std::string>{"LFS is NOT running!", "", "", "", ""}));
    EXPECT_FALSE(app.mapSelected());
    EXPECT_EQ(app.statusHint(), "pID: 1, ProcHnd: 100") << "the hint keeps the last game";

    steps.clear();
    startGame(2, builtInRelease("6T"));
    app.supervisorTick();
    // Index 1, because the release step comes before the map step on a fresh attachment.
    EXPECT_EQ(steps.at(1), "map");
    EXPECT_EQ(app.mapRelease(), builtInRelease("6T"));
    EXPECT_EQ(app.panelText(StatusPanel::GameState), "LFS 6T is running.");
}

TEST_F(AppModelTest, AGameReplacedBetweenTwoTicksGetsTheMapOfItsOwnRelease) {
    startGame(1, builtInRelease("7D"));
    app.supervisorTick();
    processes.end(1);
    // The old game ends and a new one starts with no tick in between, so the map is chosen again
    // on the strength of the release alone.
    startGame(2, builtInRelease("6R"), FakeGameSetup{}.withSlot(0));
    app.supervisorTick();
    EXPECT_EQ(app.mapRelease(), builtInRelease("6R"));
    EXPECT_EQ(app.place().playerSlotOffset, 8);
    EXPECT_EQ(app.panelText(StatusPanel::Player), "On track, 0");
}

TEST_F(AppModelTest, AGameWhoseMemoryIsClosedIsFoundButNotUsedAndTheHintSaysWhy) {
    startGame(7, builtInRelease("7D"));
    // Setting an open failure makes the process findable but its memory unreadable; the hint shows
    // ProcHnd 0 followed by that reason.
    processes.process(7)->openFailure = "cannot open the memory of process 7: permission denied.";
    recordPhases();
    app.supervisorTick();
    EXPECT_TRUE(app.running());
    EXPECT_EQ(app.gameState(), GameState::MemoryClosed);
    EXPECT_EQ(panels(), (std::vector<std::string>{"LFS found, but its memory cannot be opened.", "", "", "", ""}));
    EXPECT_FALSE(app.release());
    EXPECT_FALSE(app.mapSelected());
    EXPECT_TRUE(steps.empty()) << "nothing of the attached state runs";
    EXPECT_EQ(app.statusHint(), "pID: 7, ProcHnd: 0 (cannot open the memory of process 7: permission denied.)");

    // Clearing the failure lets the next tick attach to the same process without a restart.
    processes.process(7)->openFailure.clear();
    app.supervisorTick();
    EXPECT_EQ(app.gameState(), GameState::Attached);
    EXPECT_EQ(app.panelText(StatusPanel::GameState), "LFS 7D is running.");
    EXPECT_TRUE(app.mapSelected());
}

TEST_F(AppModelTest, AnUnknownReleaseWithOpenMemoryIsStillCalledUnknown) {
    // The memory is laid out for 7D but shows version text "0.7E", which matches no built-in
    // probe.
    startGame(3, builtInRelease("7D"), FakeGameSetup{}.withVersionText("0.7E"));
    app.supervisorTick();
    EXPECT_EQ(app.gameState(), GameState::UnknownRelease);
    EXPECT_EQ(app.panelText(StatusPanel::GameState), "Unknown LFS version!");
    EXPECT_EQ(app.statusHint(), "pID: 3, ProcHnd: 100");
}

TEST_F(AppModelTest, ANewGameOfUnknownReleaseGetsNoneOfTheLastGamesAddresses) {
    startGame(1, builtInRelease("7D"));
    app.supervisorTick();
    ASSERT_TRUE(app.map().CarTypeTableAddress);
    processes.end(1);
    app.supervisorTick();
    startGame(2, builtInRelease("7D"), FakeGameSetup{}.withVersionText("0.7E"));
    app.supervisorTick();
    EXPECT_EQ(app.gameState(), GameState::UnknownRelease);
    // The map's addresses are cleared rather than carried over from the 7D game that ran before.
    EXPECT_FALSE(app.map().CarTypeTableAddress);
    EXPECT_FALSE(app.map().CarListPointer);
    EXPECT_FALSE(app.mapRelease());
}

// A release whose map the user adds while the game already runs is picked up by the next tick.
TEST_F(AppModelTest, AMapAddedToTheDataFolderIsReadWhenAGameShowsNoKnownProbe) {
    // A copy of 7D's map with only its code and probe text changed, so its addresses fit the
    // memory laid out for 7D.
    MapFile map = mapFileOf(builtInRelease("7D"));
    map.code = "7E";
    map.probeText = "0.7E";
    startGame(3, builtInRelease("7D"), FakeGameSetup{}.withVersionText("0.7E").withSlot(3));
    app.supervisorTick();
    ASSERT_EQ(app.gameState(), GameState::UnknownRelease);

    // Written between ticks; the next tick reads it and attaches under the new code.
    std::ofstream(maps / "7E.gwmap", std::ios::binary) << mapFileText(map);
    app.supervisorTick();
    EXPECT_EQ(app.gameState(), GameState::Attached);
    EXPECT_EQ(app.panelText(StatusPanel::GameState), "LFS 7E is running.");
    EXPECT_EQ(app.releaseCode(), "7E");
    EXPECT_EQ(app.mapRelease()->origin, (maps / "7E.gwmap").string());
    EXPECT_EQ(app.panelText(StatusPanel::Player), "On track, 12");
}

TEST_F(AppModelTest, TheStatusHintNamesARefusedMapFile) {
    // A map file without ProbeAddress is refused. A model made after the file exists reports the
    // refusal in its hint, naming the file and the missing key, and still attaches the game under
    // its built-in 7D map.
    std::ofstream(maps / "7E.gwmap", std::ios::binary) << "[Release]\nCode=7E\nProbeText=0.7E\n";
    AppModel model(processes, maps.path());
    startGame(3, builtInRelease("7D"));
    model.supervisorTick();
    EXPECT_EQ(model.statusHint(), "pID: 3, ProcHnd: 100\nMap file refused: " + (maps / "7E.gwmap").string() +
                                      ":1: ProbeAddress: missing from [Release]");
    EXPECT_EQ(model.gameState(), GameState::Attached);
}

}  // namespace
}  // namespace gw
