// gearwick-cli launch against gearwick-sim: the started game is attached and shown, taken over another
// stand-in, outlives the gearwick-cli that started it, and its command line arrives intact. Each test
// keeps its data folder (and so game.log) to itself.
#include "files/temp_folder.h"
#include "support/child_process.h"
#include "support/sim_process.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

namespace gw {
namespace {

using ::testing::HasSubstr;
using testing::runProgram;
using testing::SimProcess;

class LaunchCli : public ::testing::Test {
protected:
    void SetUp() override { ::setenv("XDG_DATA_HOME", data_.path().c_str(), 1); }
    void TearDown() override {
        // A started simulator belongs to nobody once gearwick-cli has ended: the test ends it.
        for (pid_t pid : started_) ::kill(pid, SIGKILL);
    }

    std::filesystem::path log() const { return data_ / "Gearwick" / "game.log"; }
    // The pid the started simulator printed into the log; 0 until it has.
    pid_t startedPid() const {
        const std::string text = test::readText(log());
        const auto at = text.find("ready ");
        return at == std::string::npos ? 0 : static_cast<pid_t>(std::stol(text.substr(at + 6)));
    }
    void ownStarted(pid_t pid) {
        if (pid > 0) started_.push_back(pid);
    }

    test::TempFolder data_;
    std::vector<pid_t> started_;
};

bool alive(pid_t pid) {
    const std::string stat = test::readText("/proc/" + std::to_string(pid) + "/stat");
    const auto close = stat.rfind(')');
    return close != std::string::npos && stat.size() > close + 2 && stat[close + 2] != 'Z';
}

TEST_F(LaunchCli, AttachesToTheGameItStartedOverAnotherOneAndPrintsItsStatus) {
    SimProcess other({"--release", "7D", "--state", "track", "--name", "Other"});
    ASSERT_TRUE(other.ready());

    const auto result = runProgram(GW_CLI_PATH, {"--wait", "30", "launch", "--", GW_SIM_PATH, "--release", "6V",
                                                 "--state", "garage", "--name", "Started", "--plate", "GW-02"});
    ownStarted(startedPid());
    EXPECT_EQ(result.exitCode, 0) << result.err;
    ASSERT_GT(startedPid(), 0) << test::readText(log());
    EXPECT_NE(startedPid(), other.pid()) << test::readText(log());
    EXPECT_EQ(result.out, "LFS 6V is running.\npid: " + std::to_string(startedPid()) +
                              "\nname: Started\nplate: GW-02\ncar: XR GT\ncode: XRG\ntrack: BL1\nplayer: In garage\n");
    // The game's own output went to the log, not to gearwick-cli's.
    EXPECT_THAT(test::readText(log()), HasSubstr("Gearwick started the game command at "));
    EXPECT_EQ(result.out.find("ready"), std::string::npos);
}

TEST_F(LaunchCli, JsonGivesTheStartedCommandsPidBesideTheStatus) {
    const auto result = runProgram(GW_CLI_PATH, {"--wait", "30", "launch", "--json", "--", GW_SIM_PATH, "--release",
                                                 "6V", "--state", "garage"});
    ownStarted(startedPid());
    EXPECT_EQ(result.exitCode, 0) << result.err;
    ASSERT_GT(startedPid(), 0) << test::readText(log());
    // The simulator is the command itself here, so both pids are the same.
    EXPECT_EQ(result.out.rfind("{\"command_pid\":" + std::to_string(startedPid()) +
                                   ",\"state\":\"LFS 6V is running.\",\"pid\":" + std::to_string(startedPid()) +
                                   ",\"running\":true,",
                               0),
              0u)
        << result.out;
    EXPECT_EQ(runProgram(GW_CLI_PATH, {"launch", "--json", "--patch", "abs=on", "--", "true"}).exitCode, 2);
}

TEST_F(LaunchCli, WithApplyWritesTheFilesIntoTheGameItStarted) {
    // The car types as `gearwick-cli defaults` gives them, with a weight for the first car type (it has
    // no factory weight of its own for 0.7, so the defaults leave that key out).
    // Bound to a process that is no game, so another test's simulator of another family cannot choose
    // the table.
    const auto defaults = runProgram(GW_CLI_PATH, {"--pid", std::to_string(::getpid()), "defaults", "cartypes"});
    ASSERT_EQ(defaults.exitCode, 0) << defaults.err;
    std::string text = defaults.out;
    ASSERT_EQ(text.find("veWeight0="), std::string::npos) << text;
    const auto section = text.find("[CarType]");
    ASSERT_NE(section, std::string::npos) << text;
    text.insert(text.find('\n', section) + 1, "veWeight0=0000000000000080FF3F\r\n");
    const std::filesystem::path setup = data_ / "setup.gw7Dct";
    test::writeText(setup, text);

    const auto result = runProgram(GW_CLI_PATH, {"--wait", "30", "launch", "--apply", setup.string(), "--",
                                                 GW_SIM_PATH, "--release", "7D", "--state", "garage"});
    ownStarted(startedPid());
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_THAT(result.out, HasSubstr("LFS 7D is running.\npid: " + std::to_string(startedPid())));
    EXPECT_THAT(result.out, HasSubstr("wrote the car types of"));
    // The weight is in the started game: a read of its car types gives it back.
    const auto read = runProgram(GW_CLI_PATH, {"--pid", std::to_string(startedPid()), "read", "cartypes"});
    EXPECT_THAT(read.out, HasSubstr("veWeight0=0000000000000080FF3F"));

    // The options stay Gearwick's only before --; after it every word is the game's.
    const auto usage = runProgram(GW_CLI_PATH, {"launch", "--apply"});
    EXPECT_EQ(usage.exitCode, 2);
}

TEST_F(LaunchCli, WatchWithLaunchAppliesToTheGameItStartedOnlyAndLeavesItRunningWhenStopped) {
    SimProcess other({"--release", "7D", "--state", "garage", "--name", "Other"});
    ASSERT_TRUE(other.ready());
    // A game takes a while to come up (Wine first): meanwhile the watch sees only the other one.
    testing::ChildProcess watch(GW_CLI_PATH, {"watch", "--launch", "--patch", "slickmod=on", "--", "/bin/sh", "-c",
                                              std::string("sleep 1.5; exec ") + GW_SIM_PATH +
                                                  " --release 7D --state garage"});
    std::string seen;
    EXPECT_TRUE(testing::waitForLine(watch, "switched slickmod on.", std::chrono::seconds(20), seen)) << seen;
    const pid_t game = startedPid();
    ownStarted(game);
    ASSERT_GT(game, 0) << test::readText(log());
    EXPECT_THAT(seen, HasSubstr("pid " + std::to_string(game) + " LFS 7D: "));
    const auto patched = runProgram(GW_CLI_PATH, {"--pid", std::to_string(game), "patch"});
    EXPECT_THAT(patched.out, HasSubstr("slickmod: on"));
    EXPECT_THAT(runProgram(GW_CLI_PATH, {"--pid", other.pidText(), "patch"}).out, HasSubstr("slickmod: off"))
        << "the game left running is not the one started";

    EXPECT_EQ(watch.kill(SIGTERM), 0);
    EXPECT_TRUE(alive(game)) << "the game is the player's, not the watch's";
}

TEST_F(LaunchCli, TheStartedGameOutlivesAKilledGearwick) {
    // gearwick-cli in a process group of its own, as a terminal runs it, waiting for a game that comes late.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    std::vector<std::string> words = {GW_CLI_PATH, "--wait", "60", "launch", "--", GW_SIM_PATH, "--release", "7D"};
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t cli = -1;
    ASSERT_EQ(posix_spawn(&cli, GW_CLI_PATH, nullptr, &attributes, argv.data(), environ), 0);
    posix_spawnattr_destroy(&attributes);

    pid_t game = 0;
    for (int i = 0; i < 300 && game == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        game = startedPid();
    }
    ownStarted(game);
    ASSERT_GT(game, 0);
    // What a closed terminal or Ctrl+C does to gearwick-cli: the whole group ends, and at once.
    ::kill(-cli, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(cli, &status, 0), cli);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(alive(game));
    EXPECT_EQ(::getsid(game), game);

    // And the next gearwick-cli finds it.
    const auto status2 = runProgram(GW_CLI_PATH, {"status", "--pid", std::to_string(game)});
    EXPECT_EQ(status2.exitCode, 0) << status2.err;
}

TEST_F(LaunchCli, ACommandThatCannotStartFailsWithItsReason) {
    struct Case {
        std::vector<std::string> command;
        const char* error;
    };
    const Case cases[] = {
        {{"gw-no-such-game"}, "gearwick-cli: LFS could not be started: there is no program \"gw-no-such-game\" on the PATH.\n"},
        {{"/no/such/LFS.exe"}, "gearwick-cli: LFS could not be started: \"/no/such/LFS.exe\": No such file or directory.\n"},
    };
    // The log of the last game that did start is not lost to a start that fails.
    std::filesystem::create_directories(log().parent_path());
    test::writeText(log(), "the last game's output\n");
    for (const Case& c : cases) {
        std::vector<std::string> args = {"launch", "--"};
        args.insert(args.end(), c.command.begin(), c.command.end());
        const auto result = runProgram(GW_CLI_PATH, args);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.err, c.error);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(test::readText(log()), "the last game's output\n");
    }
    EXPECT_FALSE(std::filesystem::exists(log().string() + ".new"));
    const auto ended = runProgram(GW_CLI_PATH, {"launch", "--", "false"});
    EXPECT_EQ(ended.exitCode, 1);
    EXPECT_EQ(ended.err, "gearwick-cli: The game command ended (exit code 1) before LFS was found. Its output is in " +
                             log().string() + ".\n");
    EXPECT_EQ(runProgram(GW_CLI_PATH, {"launch"}).exitCode, 2);
}

TEST_F(LaunchCli, ArgumentsWithSpacesAndQuotesArriveAsGiven) {
    // After "--" nothing is gearwick-cli's: not even its own options.
    const auto result = runProgram(GW_CLI_PATH, {"launch", "--", "printf", "[%s]\\n", "two  words", "\"quoted\"",
                                                 "it's", "$HOME", "--wait", "--pid", ""});
    EXPECT_EQ(result.exitCode, 1) << result.err;
    const std::string text = test::readText(log());
    EXPECT_THAT(text, HasSubstr("\n\n[two  words]\n[\"quoted\"]\n[it's]\n[$HOME]\n[--wait]\n[--pid]\n[]\n")) << text;
}

}  // namespace
}  // namespace gw
