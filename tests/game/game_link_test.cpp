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

}  // namespace
}  // namespace gw
