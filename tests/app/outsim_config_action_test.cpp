// "OutSim lines in cfg.txt..." in the window's model: it shows the change and asks, asks again before it
// takes OutSim from another program, and writes nothing while the game runs.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/application.h"
#include "files/temp_folder.h"
#include "game/outsim_config.h"
#include "platform/fake/fake_process_list.h"
#include "platform/fake/recording_prompter.h"
#include "support/fake_game.h"

namespace gw {
namespace {

class OutSimConfigAction : public ::testing::Test {
protected:
    // The fake process list is moved into the Application, and a raw pointer is kept so tests can
    // start a game later. cfg.txt is written only after the model exists, so each test begins with
    // the rig file.
    OutSimConfigAction() {
        auto list = std::make_unique<FakeProcessList>();
        processes = list.get();
        model = std::make_unique<Application>(std::move(list), prompter, scheduler,
                                              QuickSaveFolders{folder.path(), folder.path()},
                                              std::make_unique<NoGameWindows>());
        // 29998 is the port that the plan is expected to write into cfg.txt in place of the rig's
        // 4123.
        model->setUpLiveData(29998, folder.path());
        std::ofstream(cfg(), std::ios::binary) << kRig;
    }
    std::filesystem::path cfg() const { return folder.path() / "cfg.txt"; }
    std::string content() const {
        std::ifstream in(cfg(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // The CRLF line ends and binary streams make content() compare byte for byte. The rig already
    // sends OutSim to another address and port, which is what brings up the second question.
    static constexpr std::string_view kRig = "OutSim Mode 1\r\nOutSim IP 192.168.1.20\r\nOutSim Port 4123\r\nOutSim Opts ff\r\n";
    test::TempFolder folder;
    RecordingPrompter prompter;
    ManualClock scheduler;
    FakeProcessList* processes = nullptr;
    std::unique_ptr<Application> model;
};

// Answers are queued in order. On the first run, the user accepts the change and refuses the
// takeover, and the file stays as it was. On the second run, both answers are yes, so the plan's
// content is written after a backup is made.
TEST_F(OutSimConfigAction, ShowsTheChangeAndTakesAnotherProgramsOutSimOnlyWhenTheUserConfirmsTwice) {
    prompter.answerQuestion(true);
    prompter.answerQuestion(false);
    model->run(UiAction::WriteOutSimConfig);
    ASSERT_EQ(prompter.questions().size(), 2u);
    EXPECT_NE(prompter.questions()[0].text.find("- OutSim Port 4123\n+ OutSim Port 29998"), std::string::npos)
        << prompter.questions()[0].text;
    EXPECT_NE(prompter.questions()[1].text.find("192.168.1.20:4123"), std::string::npos);
    EXPECT_EQ(content(), kRig);

    prompter.answerQuestion(true);
    prompter.answerQuestion(true);
    model->run(UiAction::WriteOutSimConfig);
    EXPECT_EQ(content(), planOutSimConfig(kRig, 29998).content);
    EXPECT_TRUE(std::filesystem::exists(folder.path() / kGameConfigBackupName));
    // 0xFF | 0x3D is 0xFF: the rig's options already have every bit of 0x3D set, so they are kept
    // whole.
    EXPECT_EQ(model->liveData().outSimOpts(), 0xFFu | 0x3Du);
    EXPECT_NE(model->status().note.find("cfg.txt now sends OutSim to Gearwick"), std::string::npos);
}

TEST_F(OutSimConfigAction, WritesNothingWhileTheGameRuns) {
    auto& game = processes->start(42, "lfs.exe");
    testing::layOutFakeGame(*game.memory, builtInRelease("7D"));
    // One tick attaches the game. The action then asks nothing and shows a single message, and the
    // two queued answers stay unused.
    model->supervisorTick();
    prompter.answerQuestion(true);
    prompter.answerQuestion(true);
    model->run(UiAction::WriteOutSimConfig);
    EXPECT_TRUE(prompter.questions().empty());
    ASSERT_EQ(prompter.messages().size(), 1u);
    EXPECT_NE(prompter.messages()[0].text.find("LFS is running"), std::string::npos);
    EXPECT_EQ(content(), kRig);
}

}  // namespace
}  // namespace gw
