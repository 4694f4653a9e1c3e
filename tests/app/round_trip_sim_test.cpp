// A value read from the game and written back unchanged leaves the game's bytes as they were, though
// the page shows it rounded (999.9 rpm as 1000, a Single to three decimals): the window's Read, Save
// ALL, Load ALL and Write, and gearwick-cli read then write, against gearwick-sim's whole memory.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/application.h"
#include "files/temp_folder.h"
#include "platform/clock.h"
#include "platform/fake/recording_prompter.h"
#include "support/child_process.h"
#include "support/sim_image.h"
#include "support/sim_process.h"

namespace gw::test {
namespace {

using gw::testing::SimImage;
using gw::testing::SimProcess;

TEST(RoundTripOnSimulator, TheWindowsReadSaveLoadAndWriteLeaveTheGameAsItWas) {
    TempFolder folder;
    SimProcess sim({"--release", "7D", "--state", "track"});
    ASSERT_TRUE(sim.ready());
    RecordingPrompter prompter;
    ManualClock scheduler;
    Application model(makeSystemProcessList(), prompter, scheduler, QuickSaveFolders{folder.path(), folder.path()},
                      std::make_unique<NoGameWindows>());
    // Restricting the link to the sim's pid keeps the system process list from attaching to any
    // other running game.
    model.app().gameLink().restrictTo(static_cast<ProcessId>(sim.pid()));
    model.supervisorTick();
    // Every page is shown and read before the memory image is taken. The image therefore holds the
    // state that the later Writes must reproduce.
    for (const PageId page : {PageId::CarType, PageId::Engine, PageId::OnTrack, PageId::DemoCars, PageId::DemoWheels})
        model.pageShown(page);
    for (const UiAction read : {UiAction::ReadCarTypes, UiAction::ReadEngine, UiAction::ReadOnTrack,
                                UiAction::ReadDemoEngines, UiAction::ReadDemoWheels}) {
        model.run(read);
    }
    const SimImage before = SimImage::of(sim.pid());

    // Save ALL and Load ALL send every page through one file's text, so the Writes send back
    // values that were rounded on the pages and in the file.
    const std::filesystem::path file = folder / "all.gw7Dall";
    prompter.answerSavePath(file);
    model.run(UiAction::SaveAll);
    ASSERT_TRUE(std::filesystem::exists(file));
    prompter.answerOpenPath(file);
    model.run(UiAction::LoadAll);
    for (const UiAction write : {UiAction::WriteCarTypes, UiAction::WriteEngine, UiAction::WriteOnTrack,
                                 UiAction::WriteDemoEngines, UiAction::WriteDemoWheels}) {
        model.run(write);
    }
    // The text after << is built only when the check fails, so front() is called only when a
    // message exists.
    EXPECT_TRUE(prompter.messages().empty()) << prompter.messages().front().text;
    // differences gives an empty text when the two images match, so any changed byte is named in
    // the failure.
    EXPECT_EQ(before.differences(SimImage::of(sim.pid())), "");
}

TEST(RoundTripOnSimulator, TheCommandLinesReadThenWriteLeavesTheGameAsItWas) {
    TempFolder folder;
    SimProcess sim({"--release", "7D", "--state", "track"});
    ASSERT_TRUE(sim.ready());
    // Each call is prefixed with --pid and the sim's pid, so the command line targets the sim and
    // not another game.
    const auto cli = [&](std::vector<std::string> args) {
        args.insert(args.begin(), {"--pid", sim.pidText()});
        return gw::testing::runProgram(GW_CLI_PATH, args);
    };
    for (const std::string page : {"cartypes", "engine", "ontrack", "demo-engines", "demo-wheels", "all"}) {
        SCOPED_TRACE(page);
        const std::string file = (folder / (page + ".gw")).string();
        // A new image before each page makes each comparison cover only that page's read and
        // write. The "all" run checks every page at once.
        const SimImage before = SimImage::of(sim.pid());
        auto result = cli({"read", page, "-o", file});
        ASSERT_EQ(result.exitCode, 0) << result.err;
        result = cli({"write", page, file});
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(before.differences(SimImage::of(sim.pid())), "");
    }
}

}  // namespace
}  // namespace gw::test
