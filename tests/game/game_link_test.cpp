#include "game/game_link.h"

#include "game/release.h"
#include "platform/fake/fake_process_list.h"
#include "support/fake_game.h"

#include <gtest/gtest.h>

namespace gw {
namespace {

class GameLinkTest : public ::testing::Test {
protected:
    FakeProcessList processes;
    GameLink link{processes};
};

TEST_F(GameLinkTest, WithoutAGameNothingIsAttached) {
    processes.start(10, "bash");
    EXPECT_FALSE(link.discover());
    EXPECT_FALSE(link.running());
    EXPECT_EQ(link.pid(), 0U);
    EXPECT_EQ(link.handle(), 0);
    EXPECT_EQ(link.hint(), "");
    EXPECT_EQ(link.memory().readByte(GameLocation::absolute(0x1000)), 0);
}

TEST_F(GameLinkTest, AttachesTheFirstGameAndShowsItInTheHint) {
    processes.start(10, "bash");
    processes.start(42, "wine64-preload", R"(C:\LFS\LFS.EXE)");
    processes.start(50, "lfs.exe");
    ASSERT_TRUE(link.discover());
    EXPECT_EQ(link.pid(), 42U);
    EXPECT_EQ(link.handle(), 100);
    EXPECT_EQ(link.hint(), "pID: 42, ProcHnd: 100");
    EXPECT_EQ(link.attachment(), 1U);

    testing::layOutFakeGame(*processes.process(42)->memory, builtInRelease("7B"));
    EXPECT_EQ(detectRelease(link.memory()), builtInRelease("7B"));
}

TEST_F(GameLinkTest, WhileAttachedADiscoveryOnlyProbesTheGame) {
    processes.start(42, "lfs.exe");
    ASSERT_TRUE(link.discover());
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(link.discover());
    EXPECT_EQ(processes.fullWalks(), 1);
    EXPECT_EQ(processes.probes(), 10);
    EXPECT_EQ(link.attachment(), 1U);
    EXPECT_EQ(processes.mostHandlesOpenAtOnce(), 1);
}

TEST_F(GameLinkTest, AGameThatQuitIsGoneButItsIdAndHandleStayForTheHint) {
    auto& game = processes.start(42, "lfs.exe");
    game.memory->map(0x1000, 16);
    game.memory->pokeByte(0x1000, 7);
    ASSERT_TRUE(link.discover());
    ASSERT_EQ(link.memory().readByte(GameLocation::absolute(0x1000)), 7);

    processes.end(42);
    EXPECT_FALSE(link.discover());
    EXPECT_FALSE(link.running());
    EXPECT_EQ(link.pid(), 42U);
    EXPECT_EQ(link.handle(), 100);
    EXPECT_EQ(link.hint(), "pID: 42, ProcHnd: 100");
    // The handle of a process that has ended is closed; nothing reads through it any more.
    EXPECT_EQ(processes.openHandles(), 0);
    EXPECT_EQ(link.memory().readByte(GameLocation::absolute(0x1000)), 0);
}

TEST_F(GameLinkTest, ARestartedGameGetsANewHandleAndTheOldOneIsClosedFirst) {
    processes.start(42, "lfs.exe");
    ASSERT_TRUE(link.discover());
    processes.end(42);
    processes.start(43, "LFS.EXE");
    ASSERT_TRUE(link.discover());
    EXPECT_EQ(link.pid(), 43U);
    EXPECT_EQ(link.handle(), 101);
    EXPECT_EQ(link.hint(), "pID: 43, ProcHnd: 101");
    EXPECT_EQ(link.attachment(), 2U);
    EXPECT_EQ(processes.openHandles(), 1);
    EXPECT_EQ(processes.mostHandlesOpenAtOnce(), 1);
}

TEST_F(GameLinkTest, AnIdReusedByANewGameIsANewAttachment) {
    processes.start(42, "lfs.exe");
    ASSERT_TRUE(link.discover());
    processes.start(42, "lfs.exe");  // the old run ended between two discoveries
    ASSERT_TRUE(link.discover());
    EXPECT_EQ(link.attachment(), 2U);
    EXPECT_EQ(link.handle(), 101);
    EXPECT_EQ(processes.mostHandlesOpenAtOnce(), 1);
}

TEST_F(GameLinkTest, AProcessThatStopsBeingTheGameIsLetGo) {
    auto& game = processes.start(42, "lfs.exe");
    ASSERT_TRUE(link.discover());
    game.name = "bash";
    EXPECT_FALSE(link.discover());
    EXPECT_EQ(processes.openHandles(), 0);
}

TEST_F(GameLinkTest, AGameWhoseMemoryCannotBeOpenedRunsWithoutAHandleUntilItCanBe) {
    auto& game = processes.start(42, "lfs.exe");
    game.openFailure = "cannot open the memory of process 42: permission denied.";
    testing::layOutFakeGame(*game.memory, builtInRelease("7D"));

    ASSERT_TRUE(link.discover());
    EXPECT_EQ(link.pid(), 42U);
    EXPECT_EQ(link.handle(), 0);
    EXPECT_EQ(link.openFailure(), game.openFailure);
    EXPECT_EQ(link.hint(), "pID: 42, ProcHnd: 0 (cannot open the memory of process 42: permission denied.)");
    EXPECT_FALSE(detectRelease(link.memory()));

    // The user allowed it meanwhile: the same attachment opens the memory, without a new walk.
    game.openFailure.clear();
    ASSERT_TRUE(link.discover());
    EXPECT_EQ(link.handle(), 100);
    EXPECT_EQ(link.openFailure(), "");
    EXPECT_EQ(detectRelease(link.memory()), builtInRelease("7D"));
    EXPECT_EQ(processes.fullWalks(), 1);
    EXPECT_EQ(link.attachment(), 1U);
}

TEST_F(GameLinkTest, ARestrictionToOneProcessIgnoresEveryOtherGame) {
    processes.start(42, "lfs.exe");
    processes.start(43, "lfs.exe");
    processes.start(44, "bash");
    link.restrictTo(43);
    ASSERT_TRUE(link.discover());
    EXPECT_EQ(link.pid(), 43U);

    link.restrictTo(44);
    EXPECT_FALSE(link.discover());
    EXPECT_EQ(processes.openHandles(), 0);
    processes.end(43);
    link.restrictTo(43);
    EXPECT_FALSE(link.discover());
}

// The demo's simulator is gearwick-sim.exe on Windows: the process the demo started counts whatever its
// name, for as long as it runs under that name, and a plain restriction still wants lfs.exe.
TEST_F(GameLinkTest, AStartedRestrictionTakesTheProcessWhateverItsName) {
    processes.start(42, "lfs.exe");
    processes.start(43, "gearwick-sim.exe");
    link.restrictTo(43);
    EXPECT_FALSE(link.discover());

    link.restrictToStarted(43);
    ASSERT_TRUE(link.discover());
    EXPECT_EQ(link.pid(), 43U);
    const int walks = processes.fullWalks();
    EXPECT_TRUE(link.discover());
    EXPECT_EQ(processes.fullWalks(), walks);

    processes.end(43);
    EXPECT_FALSE(link.discover());
    processes.start(43, "notepad.exe");
    link.restrictTo(43);
    EXPECT_FALSE(link.discover());
    EXPECT_EQ(processes.openHandles(), 0);
}

// Gearwick is process 1000; the game it started runs under a Wine loader it started (1001 → 1002).
class StartedGameTest : public GameLinkTest {
protected:
    void SetUp() override {
        processes.setSelf(kSelf);
        processes.start(kSelf, "gearwick");
    }
    void startOwnGame() {
        processes.start(kCommand, "wine").parent = kSelf;
        processes.start(kOwnGame, "wine64-preload", R"(C:\LFS\LFS.exe)").parent = kCommand;
    }
    static constexpr ProcessId kSelf = 1000;
    static constexpr ProcessId kCommand = 1001;
    static constexpr ProcessId kOwnGame = 1002;
};

TEST_F(StartedGameTest, AGameTheProgramStartedWinsOverEveryOtherOne) {
    processes.start(40, "lfs.exe");  // a stand-in left running, earlier in the list
    processes.start(41, "lfs.exe").parent = 40;
    startOwnGame();
    ASSERT_TRUE(link.discover());
    EXPECT_EQ(link.pid(), kOwnGame);
    EXPECT_TRUE(link.attachedIsStarted());

    // Without one of its own the program takes the first game, as it always did.
    processes.end(kOwnGame);
    ASSERT_TRUE(link.discover());
    EXPECT_EQ(link.pid(), 40U);
    EXPECT_FALSE(link.attachedIsStarted());
}

TEST_F(StartedGameTest, AWatchedCommandTakesTheProgramOverToItsGameOnceItAppears) {
    processes.start(40, "lfs.exe");
    ASSERT_TRUE(link.discover());
    ASSERT_EQ(link.pid(), 40U);

    processes.start(kCommand, "wine").parent = kSelf;
    link.watchStartedCommand(kCommand);
    ASSERT_TRUE(link.discover());  // the command runs, its game is not there yet
    EXPECT_EQ(link.pid(), 40U);
    EXPECT_EQ(link.attachment(), 1U);

    processes.start(kOwnGame, "lfs.exe").parent = kCommand;
    ASSERT_TRUE(link.discover());
    EXPECT_EQ(link.pid(), kOwnGame);
    EXPECT_TRUE(link.attachedIsStarted());
    EXPECT_EQ(link.attachment(), 2U);
    EXPECT_EQ(processes.mostHandlesOpenAtOnce(), 1);

    // Attached to its own game, the program walks the list no more.
    const int walks = processes.fullWalks();
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(link.discover());
    EXPECT_EQ(processes.fullWalks(), walks);
}

TEST_F(StartedGameTest, WithoutAWatchedCommandAnAttachedGameIsKeptAndProbedOnly) {
    processes.start(40, "lfs.exe");
    ASSERT_TRUE(link.discover());
    // A game of the program's that appears on its own (not through a watched command) waits its turn.
    startOwnGame();
    ASSERT_TRUE(link.discover());
    EXPECT_EQ(link.pid(), 40U);
    EXPECT_EQ(processes.fullWalks(), 1);

    // A watched command that has ended costs one probe, then nothing.
    link.watchStartedCommand(kCommand);
    processes.end(kCommand);
    processes.end(kOwnGame);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(link.discover());
    EXPECT_EQ(link.pid(), 40U);
    EXPECT_EQ(processes.fullWalks(), 1);
}

}  // namespace
}  // namespace gw
