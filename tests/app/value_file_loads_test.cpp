// Value-file loads on the running program's model against gearwick-sim: a file without the engine
// page's section changes neither the page nor, through the freeze on the next ticks, the game.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "files/field_snapshot.h"
#include "files/temp_folder.h"
#include "game/locations.h"
#include "platform/clock.h"
#include "platform/fake/recording_prompter.h"
#include "support/sim_process.h"
#include "app/application.h"

namespace gw::test {
namespace {

namespace fs = std::filesystem;

TEST(ValueFileLoadsOnSimulator, AFileWithoutTheEngineSectionChangesNeitherThePageNorTheGame) {
    TempFolder folder;
    gw::testing::SimProcess sim({"--release", "7D", "--state", "track"});
    ASSERT_TRUE(sim.ready());
    RecordingPrompter prompter;
    ManualClock scheduler;
    Application model(makeSystemProcessList(), prompter, scheduler, QuickSaveFolders{folder.path(), folder.path()},
                         std::make_unique<NoGameWindows>());
    model.app().gameLink().restrictTo(static_cast<ProcessId>(sim.pid()));
    model.supervisorTick();
    model.pageShown(PageId::Engine);
    EngineFields& engine = model.fields().engine;
    ASSERT_FALSE(engine.cEngineFreeze.checked());
    ASSERT_GT(engine.seRedline.value(), 0);
    const FieldSnapshot pageBefore = snapshot(engine);
    const GameLocation car = playerCarField(model.app().map(), model.app().place(), MapEntry{0});
    const std::vector<std::uint8_t> gameBefore = model.app().memory().readBytes(car, 0x1C00);
    ASSERT_FALSE(gameBefore.empty());

    const fs::path carTypes = folder / "types.gw7Dct";
    writeText(carTypes, "[CarType]\r\nveWeight0=0000000000000080FF3F\r\n");
    prompter.answerOpenPath(carTypes);
    model.run(UiAction::LoadEngineFromFile);
    model.supervisorTick();
    model.supervisorTick();
    ASSERT_EQ(prompter.messages().size(), 1u);
    EXPECT_EQ(prompter.messages().front().messageKind, MessageKind::Error);
    EXPECT_EQ(prompter.messages().front().text,
              "\"" + carTypes.string() + "\" has no [Engine] section. No value was changed.");
    EXPECT_EQ(snapshot(engine), pageBefore);
    EXPECT_EQ(model.app().memory().readBytes(car, 0x1C00), gameBefore);

    // Load ALL of the same file loads the car types and leaves the engine page, and so the game, alone.
    prompter.clear();
    prompter.answerOpenPath(carTypes);
    model.run(UiAction::LoadAll);
    model.supervisorTick();
    model.supervisorTick();
    EXPECT_EQ(model.fields().carTypes.veWeight[0].value(), 1.0);
    // The section's other keys are missing: those fields kept their values, as one more note says.
    ASSERT_EQ(prompter.messages().size(), 2u);
    EXPECT_EQ(prompter.messages().back().messageKind, MessageKind::Warning);
    EXPECT_EQ(prompter.messages().back().text.rfind("\"" + carTypes.string() + "\": 167 values were not in the file "
                                                    "and kept their values: veWeight1, veTorque1, ", 0),
              0u)
        << prompter.messages().back().text;
    EXPECT_EQ(prompter.messages().front().messageKind, MessageKind::Warning);
    EXPECT_EQ(prompter.messages().front().text,
              "\"" + carTypes.string() +
                  "\" has no [OnTrack], [Engine], [DemoEngine] or [DemoWheels] section. Those pages kept their "
                  "values; the others were loaded.");
    EXPECT_EQ(snapshot(engine), pageBefore);
    EXPECT_EQ(model.app().memory().readBytes(car, 0x1C00), gameBefore);
}

// The on-track page off track holds only its defaults: its Save says so and writes nothing, and once
// a file has given it values they can be saved.
TEST(ValueFileLoads, TheOnTrackPageSavesOnlyValuesItWasGiven) {
    TempFolder folder;
    RecordingPrompter prompter;
    ManualClock scheduler;
    Application model(makeSystemProcessList(), prompter, scheduler, QuickSaveFolders{folder.path(), folder.path()},
                      std::make_unique<NoGameWindows>());
    model.pageShown(PageId::OnTrack);
    const fs::path saved = folder / "track.ini";
    prompter.answerSavePath(saved);
    model.run(UiAction::SaveOnTrackToFile);
    ASSERT_EQ(prompter.messages().size(), 1u);
    EXPECT_EQ(prompter.messages().front().messageKind, MessageKind::Error);
    EXPECT_EQ(prompter.messages().front().text,
              "The on-track values were not read, so there is nothing to save: the page holds only its "
              "defaults. Read them while on track, or load a file, then save.");
    EXPECT_FALSE(fs::exists(saved));
    EXPECT_EQ(std::count_if(prompter.calls().begin(), prompter.calls().end(),
                            [](const auto& call) { return call.kind == RecordingPrompter::CallKind::SaveFile; }),
              0);

    // A file without the section gives the page nothing; one with it does.
    const fs::path engineOnly = folder / "engine.ini";
    writeText(engineOnly, "[Engine]\r\nseRedline=0000000000000080FF3F\r\n");
    prompter.clear();
    prompter.answerOpenPath(engineOnly);
    model.run(UiAction::LoadOnTrackFromFile);
    EXPECT_FALSE(model.fields().onTrack.lValuesRead.lit());

    const fs::path onTrack = folder / "ontrack.ini";
    writeText(onTrack, "[OnTrack]\r\nveFuelLeft=0000000000000080FF3F\r\n");
    prompter.answerOpenPath(onTrack);
    model.run(UiAction::LoadOnTrackFromFile);
    EXPECT_DOUBLE_EQ(model.fields().onTrack.veFuelLeft.value(), 1.0);
    EXPECT_TRUE(model.fields().onTrack.lValuesRead.lit());
    prompter.clear();
    prompter.answerSavePath(saved);
    model.run(UiAction::SaveOnTrackToFile);
    EXPECT_TRUE(fs::exists(saved));
}

}  // namespace
}  // namespace gw::test
