// The running program's model on a scripted game: undo after a teleport, an undo entry the game has
// changed since, and "Clear runs" with runs that were never saved.
#include <gtest/gtest.h>

#include "files/temp_folder.h"
#include "platform/fake/fake_game_windows.h"
#include "platform/fake/fake_process_list.h"
#include "platform/fake/recording_prompter.h"
#include "support/fake_game.h"
#include "app/application.h"
#include "ui/qt_scheduler.h"
#include "ui/ui_test_support.h"

namespace gw::test {
namespace {

namespace fs = std::filesystem;

// The process id under which the fake process list starts the scripted game.
constexpr ProcessId kGamePid = 42;

// Builds the Application over a fake process list whose raw pointer is kept after ownership moves
// into the model, so processes stays usable only while model lives; model is declared last and so
// destroyed first.
class RunsAndUndoTest : public ::testing::Test {
protected:
    RunsAndUndoTest() {
        application();
        auto list = std::make_unique<FakeProcessList>();
        processes = list.get();
        model = std::make_unique<Application>(std::move(list), prompter, scheduler,
                                              QuickSaveFolders{folder.path(), folder.path()},
                                              std::make_unique<FakeGameWindows>());
    }
    // Starts a fake lfs.exe, lays out the 7D release's memory, and maps 12 car-type entries so
    // car-type writes and undos land in mapped memory.
    MemoryImage& startGame() {
        auto& game = processes->start(kGamePid, "lfs.exe");
        gw::testing::layOutFakeGame(*game.memory, builtInRelease("7D"));
        game.memory->map(*map.CarTypeTableAddress, 12 * *map.CarTypeStride);
        return *game.memory;
    }
    std::string note() const { return model->status().note; }
    // The weight field of a car type: table address plus type times stride plus the weight offset,
    // so type 1 sits one stride past type 0.
    GameAddress weightOf(int carType) const {
        return *map.CarTypeTableAddress + static_cast<GameAddress>(carType) * *map.CarTypeStride + *map.CtWeightOffset;
    }

    const MemoryMap map = memoryMapFor(builtInRelease("7D"));
    TempFolder folder;
    RecordingPrompter prompter;
    FakeProcessList* processes = nullptr;
    QtScheduler scheduler;
    std::unique_ptr<Application> model;
};

TEST_F(RunsAndUndoTest, UndoPutsAMovedCarBackAndAnEntryTheGameChangedCanBeForgotten) {
    MemoryImage& image = startGame();
    model->supervisorTick();
    // Car 3's 48-byte position block, filled with distinct byte patterns so each state can be told
    // apart.
    const GameAddress position = gw::testing::fakeCarAddress(3) + *map.CarPositionOffset;
    const std::vector<std::uint8_t> start(48, 0x11);
    const std::vector<std::uint8_t> saved(48, 0x22);
    image.poke(position, saved);
    model->teleport().savePositionSlot(1);
    image.poke(position, start);
    model->teleport().loadPositionSlot(1);
    ASSERT_EQ(image.peek(position, 48), saved);
    // The car drives on from where it was put.
    image.poke(position, std::vector<std::uint8_t>(48, 0x33));
    model->run(UiAction::UndoLastWrite);
    EXPECT_EQ(note(), "Undone: Position 1 loaded (48 bytes put back).");
    EXPECT_EQ(image.peek(position, 48), start);
    EXPECT_TRUE(prompter.questions().empty());

    // Two car-type writes give two journal entries, the later one for type 0.
    model->fields().carTypes.veWeight[1].setValue(1.5);
    model->run(UiAction::WriteCarTypes);
    model->fields().carTypes.veWeight[0].setValue(2.5);
    model->run(UiAction::WriteCarTypes);
    // Changing type 0's weight behind the model's back makes the latest entry no longer match the
    // game.
    image.pokeFloat(weightOf(0), 3.5f);  // the game's own change

    // Refused, and the question offers the way past; "No" keeps the entry.
    model->run(UiAction::UndoLastWrite);
    ASSERT_EQ(prompter.questions().size(), 1U);
    const std::string refusal = "Cannot undo \"Car types written\": the game has changed the value at";
    EXPECT_EQ(prompter.questions().front().text.rfind(refusal, 0), 0U) << prompter.questions().front().text;
    EXPECT_NE(prompter.questions().front().text.find("Forget this entry"), std::string::npos);
    EXPECT_EQ(note().rfind(refusal, 0), 0U) << note();
    EXPECT_EQ(model->journal().entries().size(), 2U);

    // Answering yes forgets the latest entry without touching the game, so the next undo reaches
    // the first car-type write and restores type 1's weight to 0.
    prompter.answerQuestion(true);
    model->run(UiAction::UndoLastWrite);
    EXPECT_EQ(note(), "Forgot: Car types written. Undo now goes on with the write before it.");
    EXPECT_EQ(image.peekFloat(weightOf(0)), 3.5f) << "forgetting leaves the game alone";
    model->run(UiAction::UndoLastWrite);
    EXPECT_EQ(note().rfind("Undone: Car types written", 0), 0U) << note();
    EXPECT_EQ(image.peekFloat(weightOf(1)), 0.0f);
}

TEST_F(RunsAndUndoTest, ClearRunsAsksOnlyWhenRunsThatWereNeverSavedWouldGo) {
    RunHistory& runs = model->runs();
    gw::Run run;
    // Two unsaved copies of the same one-point run are kept.
    run.layout = {true, true, 2, 5};
    run.series1 = {{1000.0, 100.0, {}, {}}};
    runs.keep(run);
    runs.keep(run);

    // An unanswered question counts as "No", so both runs remain.
    model->run(UiAction::ClearRuns);
    ASSERT_EQ(prompter.questions().size(), 1U);
    EXPECT_EQ(prompter.questions().front().text, "2 runs are not saved in a file and will be lost. Clear all runs?");
    EXPECT_EQ(runs.runs().size(), 2U) << "an unanswered question keeps them";

    prompter.answerQuestion(true);
    model->run(UiAction::ClearRuns);
    EXPECT_TRUE(runs.runs().empty());

    // Saved runs go without a question.
    const fs::path file = folder.path() / "baseline.csv";
    runs.keep(run);
    prompter.answerSavePath(file);
    model->saveRun(runs.runs().front().number);
    ASSERT_TRUE(fs::exists(file));
    // Clearing the prompter's record leaves only questions asked by the next clear.
    prompter.clear();
    model->run(UiAction::ClearRuns);
    EXPECT_TRUE(prompter.questions().empty());
    EXPECT_TRUE(runs.runs().empty());
}

}  // namespace
}  // namespace gw::test
