// The running program's model on a scripted game: the status bar for a game it may not open, and the
// notes that tell what a button, a patch box or a hotkey did in the game or on disk.
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <numeric>

#include "files/temp_folder.h"
#include "platform/fake/fake_game_windows.h"
#include "platform/fake/fake_process_list.h"
#include "platform/fake/recording_prompter.h"
#include "support/fake_game.h"
#include "app/application.h"
#include "ui/qt_scheduler.h"
#include "ui/main_window.h"
#include "ui/status_bar.h"
#include "ui/ui_test_support.h"

namespace gw::test {
namespace {

// The fake process list starts the game under this pid, and tests look the process up again by it
// to set an open failure or poke its memory.
constexpr ProcessId kGamePid = 42;

class WindowNotesTest : public ::testing::Test {
protected:
    // The list is kept as a raw pointer before ownership moves into Application, so tests can
    // still start processes in it. Both quick-save folders are the temporary folder.
    WindowNotesTest() {
        application();
        auto list = std::make_unique<FakeProcessList>();
        processes = list.get();
        model = std::make_unique<Application>(std::move(list), prompter, scheduler,
                                                 QuickSaveFolders{folder.path(), folder.path()},
                                                 std::make_unique<FakeGameWindows>());
    }

    // The car-type table is not mapped here, so a car-type write fails until mapCarTypeTable maps
    // it.
    MemoryImage& startGame(const gw::testing::FakeGameSetup& setup = {}) {
        auto& game = processes->start(kGamePid, "lfs.exe");
        gw::testing::layOutFakeGame(*game.memory, builtInRelease("7D"), setup);
        return *game.memory;
    }
    // Maps room for 12 car types at the release's stride, with the protection the test chooses.
    static void mapCarTypeTable(MemoryImage& image, PageProtection protection) {
        const MemoryMap map = memoryMapFor(builtInRelease("7D"));
        image.map(*map.CarTypeTableAddress, 12 * *map.CarTypeStride, protection);
    }
    std::string note() const { return model->status().note; }
    // Hotkey ids 1 to kHotkeyCount are registered in order before each press, so id n stands for
    // the nth hotkey; 12 and 3 are the ones the test names.
    void pressHotkey(int id) {
        std::array<int, kHotkeyCount> ids{};
        std::iota(ids.begin(), ids.end(), 1);
        model->hotkeys().setIds(ids);
        model->hotkeys().onHotkey(id);
    }

    TempFolder folder;
    RecordingPrompter prompter;
    FakeProcessList* processes = nullptr;
    QtScheduler scheduler;
    std::unique_ptr<Application> model;
};

// The open failure leaves the process listed, so the status reports a running game with a warning
// lamp, a note that is a failure and a hint that carries the full reason.
TEST_F(WindowNotesTest, AGameWhoseMemoryCannotBeOpenedIsFoundWithAYellowLampAndTheReasonInSight) {
    startGame();
    processes->process(kGamePid)->openFailure =
        "cannot open the memory of process 42: the kernel's ptrace restriction forbids it "
        "(kernel.yama.ptrace_scope = 1). To fix it, run the program as the game's user with ptrace allowed.";
    model->supervisorTick();
    const StatusTexts status = model->status();
    EXPECT_EQ(status.panels[1], "LFS found, but its memory cannot be opened.");
    EXPECT_TRUE(status.running);
    EXPECT_TRUE(status.warning);
    EXPECT_TRUE(status.noteIsFailure);
    // rfind with position 0 is a starts-with test; the note begins with the reason, capitalised.
    EXPECT_EQ(status.note.rfind("Cannot open the memory of process 42: the kernel's ptrace restriction", 0), 0U)
        << status.note;
    EXPECT_NE(status.hint.find("kernel.yama.ptrace_scope = 1"), std::string::npos) << status.hint;

    // No button pretends to reach the game, and none blames the player's place for it.
    model->run(UiAction::WriteOnTrack);
    EXPECT_EQ(note(), "On-track values not written: LFS found, but its memory cannot be opened.");
    // The value is set first so the refused read can be shown to leave it in place.
    model->fields().carTypes.seIdle[0].setValue(900);
    model->run(UiAction::ReadCarTypes);
    EXPECT_EQ(note(), "Car types not read: LFS found, but its memory cannot be opened.");
    EXPECT_EQ(model->fields().carTypes.seIdle[0].value(), 900) << "the page keeps its values";
    EXPECT_TRUE(prompter.messages().empty());
    // No write reached the fake memory, so the refusal came before any access.
    EXPECT_TRUE(processes->process(kGamePid)->memory->writes().empty());
}

// A version text that matches no known release still counts as a running game, with no warning and
// no note.
TEST_F(WindowNotesTest, AnUnknownReleaseIsStillCalledSoWithAGreenLamp) {
    startGame(gw::testing::FakeGameSetup{}.withVersionText("0.7E"));
    model->supervisorTick();
    const StatusTexts status = model->status();
    EXPECT_EQ(status.panels[1], "Unknown LFS version!");
    EXPECT_TRUE(status.running);
    EXPECT_FALSE(status.warning);
    EXPECT_EQ(status.note, "");
}

TEST_F(WindowNotesTest, AWriteSaysWhetherItReachedTheGame) {
    MemoryImage& image = startGame();
    model->supervisorTick();
    EXPECT_FALSE(model->status().warning);

    // The first write fails because the car-type table is not mapped yet.
    model->run(UiAction::WriteCarTypes);
    EXPECT_EQ(note(), "Could not write the car types to LFS.") << "the table is not in this game's memory";

    mapCarTypeTable(image, PageProtection::ReadWrite);
    model->run(UiAction::WriteCarTypes);
    EXPECT_EQ(note(), "Car types written to LFS.");
    EXPECT_FALSE(model->status().noteIsFailure);
    EXPECT_TRUE(prompter.messages().empty()) << "never a dialog for a success";
}

TEST_F(WindowNotesTest, AWriteIntoAReadOnlyTableIsAFailure) {
    MemoryImage& image = startGame();
    // The table exists but is read-only, so the write reaches memory and is refused there.
    mapCarTypeTable(image, PageProtection::ReadOnly);
    model->supervisorTick();
    model->run(UiAction::WriteCarTypes);
    // The values read from the game go back only where the page holds another (a rounded one).
    EXPECT_EQ(note().rfind("Could not write ", 0), 0U) << note();
    EXPECT_NE(note().find(" the car types to LFS."), std::string::npos) << note();
    EXPECT_TRUE(model->status().noteIsFailure);
}

TEST_F(WindowNotesTest, AWriteThatFoundNothingToWriteSaysWhyUnlessADialogHasSaidItAlready) {
    // No game has been started, so the tick finds none.
    model->supervisorTick();
    model->run(UiAction::WriteCarTypes);
    EXPECT_EQ(note(), "Car types not written: LFS is not running.");

    // Posting an empty note clears the previous one, so the check after WriteEngine sees only what
    // that write left.
    model->notes().post("");
    model->run(UiAction::WriteEngine);
    EXPECT_EQ(prompter.messages().size(), 1U);
    EXPECT_EQ(note(), "") << "the message box said it";

    // An idle player is neither on track nor in the garage, the two places an engine write
    // accepts.
    startGame(gw::testing::FakeGameSetup{}.withState(gw::testing::PlayerState::Idle));
    model->supervisorTick();
    model->run(UiAction::WriteEngine);
    EXPECT_EQ(note(), "Engine not written: you must be on track or in the garage.");
}

TEST_F(WindowNotesTest, ASaveNamesItsFileAndACancelledOneSaysNothing) {
    // An empty answer stands for a cancelled save dialog, which must leave no note.
    prompter.answerSave(std::nullopt);
    model->run(UiAction::SaveEngineToFile);
    EXPECT_EQ(note(), "");

    prompter.answerSavePath(folder / "race.gw7Deng");
    model->run(UiAction::SaveEngineToFile);
    // The note names only the file, not the folder it went to.
    EXPECT_EQ(note(), "Engine saved to race.gw7Deng.");

    model->run(UiAction::QuickSaveCarTypes);
    EXPECT_EQ(note(), "Car types saved to the quick save slot.");
}

TEST_F(WindowNotesTest, APatchBoxSaysWhatItDidInTheGame) {
    MemoryImage& image = startGame();
    model->supervisorTick();
    CheckField& slickmod = model->fields().tweaks.cSlickmod;
    slickmod.toggle();
    // The patch site is not mapped yet, so the toggle fails and the box goes back to unchecked.
    EXPECT_EQ(note(), "Could not write all tyres on all cars to LFS.") << "the code site is not in this game's memory";
    EXPECT_FALSE(slickmod.checked()) << "the game kept its code";

    const GameAddress site = *memoryMapFor(builtInRelease("7D")).SlickModSite;
    // Masking the low 12 bits gives the start of the 4 KiB page that holds the site.
    image.map(site & ~GameAddress{0xFFF}, 0x1000, PageProtection::ExecuteRead);
    slickmod.toggle();
    EXPECT_EQ(note(), "All tyres on all cars switched on in LFS.");
    slickmod.toggle();
    EXPECT_EQ(note(), "All tyres on all cars switched off in LFS.");
}

TEST_F(WindowNotesTest, HotkeysShowTheirMessageAsANoteAndAFailedWriteAsAFailure) {
    MemoryImage& image = startGame();
    model->supervisorTick();
    pressHotkey(12);  // Alt+keypad 3
    EXPECT_EQ(note(), "Saved position 3.");
    pressHotkey(3);  // Ctrl+keypad 3
    EXPECT_EQ(note(), "Loaded position 3.");

    // The player's car turns read-only: the position cannot go back in.
    const GameAddress car = gw::testing::fakeCarAddress(3);
    // The car's bytes are copied out, the car remapped read-only and the same bytes put back, so
    // only its protection changes.
    const std::vector<std::uint8_t> bytes = image.peek(car, gw::testing::kFakeCarSize);
    image.unmap(car);
    image.map(car, gw::testing::kFakeCarSize, PageProtection::ReadOnly);
    image.poke(car, bytes);
    // The car has moved on since, so there is a position to put back.
    image.poke(car + *memoryMapFor(builtInRelease("7D")).CarPositionOffset, std::vector<std::uint8_t>(48, 0x11));
    pressHotkey(3);
    EXPECT_EQ(note(), "Could not write to LFS: Loaded position 3.");
}

TEST_F(WindowNotesTest, TheWindowShowsTheNoteOfAClickedButtonAtOnce) {
    MemoryImage& image = startGame();
    mapCarTypeTable(image, PageProtection::ReadWrite);
    MainWindow window(*model, {});
    window.show();
    window.supervisorTick();
    QLabel* shown = window.gameStatusBar()->note();
    // The note label stays hidden until a note has been posted.
    EXPECT_FALSE(shown->isVisible());
    QTest::mouseClick(findControl<QPushButton>(window, "sbWriteCT"), Qt::LeftButton);
    EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(shown->text(), "Car types written to LFS.");
    EXPECT_EQ(window.gameStatusBar()->panel(1)->text(), "LFS 7D is running.");
}

TEST_F(WindowNotesTest, StartingTheGameTellsWhereItsOutputGoesOrWhyItCouldNotStart) {
    // A command that is not on the PATH gives one error box and no note.
    model->startGame({"gw-no-such-game-command", {}});
    ASSERT_EQ(prompter.messages().size(), 1U);
    EXPECT_EQ(prompter.messages()[0].messageKind, MessageKind::Error);
    EXPECT_EQ(prompter.messages()[0].text,
              "LFS could not be started: there is no program \"gw-no-such-game-command\" on the PATH.");
    // An unbalanced quote is caught before anything is started.
    model->startGame({"wine \"C:\\LFS", {}});
    EXPECT_EQ(prompter.messages().back().text,
              "LFS could not be started: the command has a \" without its closing \".");

    // A command that ends before any game of its own was found says so; its output is in the log.
    const std::string log = (folder / "game.log").string();
    // The message count stays at 2, so a command that does start shows no box; its text is quoted
    // back in the note.
    model->startGame({"printf 'no game here'", {}});
    EXPECT_EQ(prompter.messages().size(), 2U);
    EXPECT_EQ(note(), "LFS is starting: printf \"no game here\". Its output goes to " + log + ".");
    // Polls for up to 200 × 20 ms = 4 s, ticking each time so the supervisor notices that the
    // command has ended.
    for (int i = 0; i < 200 && note().rfind("The game command", 0) != 0; ++i) {
        QTest::qWait(20);
        model->supervisorTick();
    }
    EXPECT_EQ(note(), "The game command ended (exit code 0) before LFS was found. Its output is in " + log + ".");
    EXPECT_TRUE(model->status().noteIsFailure);
    // The command's output follows a blank line in the log.
    EXPECT_NE(readText(folder / "game.log").find("\n\nno game here"), std::string::npos);
}

}  // namespace
}  // namespace gw::test
