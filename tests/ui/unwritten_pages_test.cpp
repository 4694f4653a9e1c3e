// Values loaded or typed into a page and not yet written to the game: opening a page, or coming back
// to the window, keeps them; the tab is marked until the page reads or writes the game; "Write ALL"
// writes every page that holds some and says which it wrote.
#include <QTabWidget>
#include <QPushButton>

#include <gtest/gtest.h>

#include "files/temp_folder.h"
#include "platform/fake/fake_game_windows.h"
#include "platform/fake/fake_process_list.h"
#include "platform/fake/recording_prompter.h"
#include "support/fake_game.h"
#include "app/application.h"
#include "ui/qt_scheduler.h"
#include "ui/main_window.h"
#include "ui/ui_test_support.h"

namespace gw::test {
namespace {

constexpr ProcessId kGamePid = 42;

class UnwrittenPagesTest : public ::testing::Test {
protected:
    UnwrittenPagesTest() {
        application();
        auto list = std::make_unique<FakeProcessList>();
        processes = list.get();
        model = std::make_unique<Application>(std::move(list), prompter, scheduler,
                                              QuickSaveFolders{folder.path(), folder.path()},
                                              std::make_unique<FakeGameWindows>());
    }

    // A game on track whose car-type table can be read and written; the car's engine has a redline of 7000 rpm.
    MemoryImage& startGame(gw::testing::PlayerState state = gw::testing::PlayerState::Track) {
        auto& game = processes->start(kGamePid, "lfs.exe");
        gw::testing::layOutFakeGame(*game.memory, builtInRelease("7D"), gw::testing::FakeGameSetup{}.withState(state));
        const MemoryMap map = memoryMapFor(builtInRelease("7D"));
        game.memory->map(*map.CarTypeTableAddress, 12 * *map.CarTypeStride);
        // The garage car is the player's car.
        const GameAddress pointerPage = *map.GarageCarPointer & ~GameAddress{0xFFF};
        if (!game.memory->isMapped(pointerPage, 0x1000)) game.memory->map(pointerPage, 0x1000);
        game.memory->pokeU32(*map.GarageCarPointer, gw::testing::fakeCarAddress(3));
        return *game.memory;
    }
    IntField& redline() { return model->fields().engine.seRedline; }
    FloatField& clutchWear() { return model->fields().onTrack.veClutchWear; }
    FloatField& weight0() { return model->fields().carTypes.veWeight[0]; }

    TempFolder folder;
    RecordingPrompter prompter;
    FakeProcessList* processes = nullptr;
    QtScheduler scheduler;
    std::unique_ptr<Application> model;
};

TEST_F(UnwrittenPagesTest, OpeningPagesAndComingBackKeepsValuesNotYetWritten) {
    startGame();
    model->supervisorTick();
    model->pageShown(PageId::CarType);
    ASSERT_EQ(weight0().value(), 0.0);

    // Typed into three pages, as after "Load ALL" or by hand.
    weight0().setValue(1.5);
    redline().setValue(7700);
    clutchWear().setValue(0.25);

    for (const PageId page : {PageId::Engine, PageId::OnTrack, PageId::DemoCars, PageId::CarType, PageId::Engine}) {
        model->pageShown(page);
        model->pageActivated(page);
        model->supervisorTick();
    }
    EXPECT_EQ(weight0().value(), 1.5);
    EXPECT_EQ(redline().value(), 7700) << "the engine page read the game over the typed redline";
    EXPECT_EQ(clutchWear().value(), 0.25) << "the on-track page read the game over the typed value";

    // "Read" takes the game's values whatever the page holds.
    model->run(UiAction::ReadEngine);
    EXPECT_EQ(redline().value(), 7000);
}

TEST_F(UnwrittenPagesTest, APageIsMarkedUntilItReadsOrWritesTheGameAndThenReadsOnShowAgain) {
    startGame();
    model->supervisorTick();
    int told = 0;
    model->setUnwrittenListener([&told] { ++told; });
    EXPECT_FALSE(model->holdsUnwritten(PageId::CarType)) << "the factory values of the start are no edit";

    redline().setValue(7700);
    EXPECT_TRUE(model->holdsUnwritten(PageId::Engine));
    EXPECT_FALSE(model->holdsUnwritten(PageId::OnTrack));
    EXPECT_EQ(told, 1);

    // A write the player's place refuses leaves the mark; one that reaches the game takes it away.
    processes->process(kGamePid)->memory->pokeByte(*memoryMapFor(builtInRelease("7D")).OnTrackFlagAddress, 0);
    model->supervisorTick();
    model->run(UiAction::WriteEngine);
    EXPECT_TRUE(model->holdsUnwritten(PageId::Engine));
    processes->process(kGamePid)->memory->pokeByte(*memoryMapFor(builtInRelease("7D")).OnTrackFlagAddress, 1);
    model->supervisorTick();
    model->run(UiAction::WriteEngine);
    EXPECT_FALSE(model->holdsUnwritten(PageId::Engine));

    // Undo puts the game's redline back; the page, holding nothing unwritten, reads it when shown.
    model->run(UiAction::UndoLastWrite);
    ASSERT_EQ(redline().value(), 7700);
    model->pageShown(PageId::Engine);
    EXPECT_EQ(redline().value(), 7000);
    EXPECT_FALSE(model->holdsUnwritten(PageId::Engine));
}

TEST_F(UnwrittenPagesTest, WriteAllWritesThePagesHoldingValuesAndNamesThoseItCouldNot) {
    startGame(gw::testing::PlayerState::Garage);
    model->supervisorTick();
    model->run(UiAction::WriteAll);
    EXPECT_EQ(model->status().note, "No page holds values that are not written to LFS yet.");

    weight0().setValue(1.5);
    redline().setValue(7700);
    clutchWear().setValue(0.25);
    model->run(UiAction::WriteAll);
    EXPECT_EQ(model->status().note,
              "Write ALL wrote the car types and the engine to LFS; not written: the on-track values (you must be on "
              "track).");
    EXPECT_TRUE(model->status().noteIsFailure);
    EXPECT_FALSE(model->holdsUnwritten(PageId::CarType));
    EXPECT_FALSE(model->holdsUnwritten(PageId::Engine));
    EXPECT_TRUE(model->holdsUnwritten(PageId::OnTrack));
    EXPECT_TRUE(prompter.messages().empty()) << "no message box per page";

    // One click, one undo entry.
    model->run(UiAction::UndoLastWrite);
    EXPECT_EQ(model->status().note.rfind("Undone: All pages written", 0), 0U) << model->status().note;
    model->run(UiAction::ReadCarTypes);
    EXPECT_EQ(weight0().value(), 0.0);
}

TEST_F(UnwrittenPagesTest, TheWindowMarksTheTabsOfPagesHoldingValuesAndHasWriteAll) {
    startGame();
    MainWindow window(*model, {});
    window.show();
    model->supervisorTick();
    QTabWidget* tabs = window.pages();
    EXPECT_EQ(tabs->tabText(1), "Engine Tweaker");
    redline().setValue(7700);
    EXPECT_EQ(tabs->tabText(1), "Engine Tweaker *");
    EXPECT_FALSE(tabs->tabToolTip(1).isEmpty());
    EXPECT_EQ(tabs->tabText(2), "On-Track Car Tweaker");

    auto* writeAll = window.findChild<QPushButton*>(QStringLiteral("sbWriteAll"));
    ASSERT_NE(writeAll, nullptr);
    EXPECT_EQ(writeAll->text(), "Write ALL");
    writeAll->click();
    EXPECT_EQ(tabs->tabText(1), "Engine Tweaker");
    EXPECT_EQ(model->status().note, "Write ALL wrote the engine to LFS.");
}

}  // namespace
}  // namespace gw::test
