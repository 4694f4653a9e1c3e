// The end of a started game command: told once when it ends before the game was found. On Windows the
// command is often the game itself, lfs.exe, which the link may attach to for the moment it lives.
#include "app/game_starter.h"
#include "platform/fake/fake_process_list.h"

#include <gtest/gtest.h>

namespace gw {
namespace {

constexpr ProcessId kSelf = 1000;
constexpr ProcessId kCommand = 1001;

// Starts process 1001 as a child of the program; ends it when the test says so.
class ScriptedLauncher final : public ProcessLauncher {
public:
    explicit ScriptedLauncher(FakeProcessList& processes, std::string name) : processes_(processes), name_(std::move(name)) {}
    LaunchResult launch(const LaunchRequest&) override {
        processes_.start(kCommand, name_).parent = kSelf;
        return {kCommand, {}};
    }
    std::vector<EndedProcess> collectEnded() override {
        const auto* process = processes_.process(kCommand);
        if (reported_ || process == nullptr || process->alive) return {};
        reported_ = true;
        return {{kCommand, "exit code 2", true}};
    }

private:
    FakeProcessList& processes_;
    std::string name_;
    bool reported_ = false;
};

struct Case {
    const char* what;
    const char* commandName;
    bool foundWhileAttached;  // the link knew the game's release while it was attached
    bool told;
};

class GameCommandEnd : public ::testing::TestWithParam<Case> {};

TEST_P(GameCommandEnd, IsToldUnlessTheGameWasFound) {
    FakeProcessList processes;
    processes.setSelf(kSelf);
    processes.start(kSelf, "gearwick");
    GameLink link(processes);
    GameStarter starter(link, {}, std::make_unique<ScriptedLauncher>(processes, GetParam().commandName));
    ASSERT_TRUE(starter.start({GetParam().commandName, "--bogus"}, {}).pid);

    link.discover();
    EXPECT_FALSE(starter.commandEndedWithoutGame(GetParam().foundWhileAttached && link.attachedIsStarted()));
    processes.end(kCommand);
    link.discover();
    const auto ended = starter.commandEndedWithoutGame(false);
    EXPECT_EQ(ended.has_value(), GetParam().told);
    if (ended) {
        EXPECT_EQ(commandEndedText(*ended, {}), "The game command ended (exit code 2) before LFS was found.");
    }
    EXPECT_FALSE(starter.commandEndedWithoutGame(false)) << "told once";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GameCommandEnd,
    ::testing::Values(Case{"AWrapperThatEnds", "wine", false, true},
                      Case{"TheGameItselfEndingBeforeItsReleaseShows", "lfs.exe", false, true},
                      Case{"TheGameItselfEndingAfterItWasFound", "lfs.exe", true, false}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace gw
