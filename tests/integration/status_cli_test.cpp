// gearwick-cli status against gearwick-sim, for every release. Each test names its simulator with --pid,
// so simulators that other tests run at the same time cannot answer in its place.
#include "game/release.h"
#include "support/child_process.h"
#include "support/sim_process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <unistd.h>
#include <vector>

namespace gw {
namespace {

using testing::runProgram;
using testing::SimProcess;

// Builds "status" followed by the given options.
testing::ProgramResult status(const std::vector<std::string>& options) {
    std::vector<std::string> args{"status"};
    args.insert(args.end(), options.begin(), options.end());
    return runProgram(GW_CLI_PATH, args);
}

class StatusOfEveryRelease : public ::testing::TestWithParam<Release> {};

TEST_P(StatusOfEveryRelease, PrintsTheStatusBarFacts) {
    const std::string code(GetParam().code);
    // Every fact of the status bar is given explicitly, so the whole output can be compared
    // exactly.
    SimProcess sim({"--release", code, "--state", "track", "--slot", "3", "--name", "Driver", "--plate", "GW-01",
                    "--car", "XR GT", "--code", "XRG", "--track", "BL1"});
    ASSERT_TRUE(sim.ready());

    const auto result = status({"--pid", sim.pidText()});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // On track, the number after "On track" is the place offset, not the slot: 12 for slot 3, and
    // 0 for slot 0 in the tests below.
    EXPECT_EQ(result.out, "LFS " + code + " is running.\n" + "pid: " + sim.pidText() +
                              "\n"
                              "name: Driver\n"
                              "plate: GW-01\n"
                              "car: XR GT\n"
                              "code: XRG\n"
                              "track: BL1\n"
                              "player: On track, 12\n");
}

INSTANTIATE_TEST_SUITE_P(Releases, StatusOfEveryRelease, ::testing::ValuesIn(builtInReleases().releases()),
                         [](const auto& info) { return info.param.code; });

// Returns the player line without its newline. If there is none, it returns the whole output, so a
// failing expectation prints it.
std::string playerLine(const std::string& out) {
    const auto at = out.find("player: ");
    return at == std::string::npos ? out : out.substr(at, out.find('\n', at) - at);
}

TEST(StatusCli, JsonIsOneObjectWithTheLabelsAsKeysAndTheTextsEscaped) {
    // The name holds quotes and a backslash, which the JSON escapes, and the plate holds a
    // non-ASCII letter, which is kept as is. Car, code and track are not given, so the simulator's
    // own values appear.
    SimProcess sim({"--release", "7A", "--state", "garage", "--slot", "0", "--name", "\"Q\\uick\"", "--plate", "ÉVA-1"});
    ASSERT_TRUE(sim.ready());
    const auto result = status({"--pid", sim.pidText(), "--json"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "{\"state\":\"LFS 7A is running.\",\"pid\":" + sim.pidText() +
                              ",\"running\":true,\"release\":\"7A\",\"access\":\"open\","
                              "\"name\":\"\\\"Q\\\\uick\\\"\",\"plate\":\"ÉVA-1\","
                              "\"car\":\"XR GT\",\"code\":\"XRG\",\"track\":\"BL1\",\"player\":\"In garage\","
                              "\"place\":\"garage\",\"place_offset\":null,"
                              "\"release source\":\"memory\",\"player source\":\"memory\"}\n");

    // On track the place gives the slot's byte offset as a number.
    ASSERT_TRUE(sim.send("state track"));
    ASSERT_EQ(sim.readLine(), "ok state track");
    const auto track = status({"--pid", sim.pidText(), "--json"});
    EXPECT_NE(track.out.find("\"player\":\"On track, 0\",\"place\":\"track\",\"place_offset\":0,"),
              std::string::npos)
        << track.out;

    // Without a game the object says so, with the exit code of the text output.
    const auto none = runProgram(GW_CLI_PATH, {"status", "--json", "--pid", "999999999"});
    EXPECT_EQ(none.exitCode, 3);
    EXPECT_EQ(none.out, "{\"state\":\"LFS is NOT running!\",\"running\":false,\"release\":null,"
                        "\"access\":\"none\",\"place\":\"none\",\"place_offset\":null}\n");
}

TEST(StatusCli, FollowsThePlayerBetweenGarageIdleAndTrack) {
    // A non-ASCII name and an eight-character plate must come through unchanged.
    SimProcess sim({"--release", "6V", "--state", "garage", "--slot", "0", "--name", "Éva", "--plate", "ABCDEFGH",
                    "--track", "AS3"});
    ASSERT_TRUE(sim.ready());
    auto result = status({"--pid", sim.pidText()});
    EXPECT_EQ(playerLine(result.out), "player: In garage");
    EXPECT_NE(result.out.find("name: Éva\nplate: ABCDEFGH\n"), std::string::npos) << result.out;

    ASSERT_TRUE(sim.send("state idle"));
    ASSERT_EQ(sim.readLine(), "ok state idle");
    EXPECT_EQ(playerLine(status({"--pid", sim.pidText()}).out), "player: Idle");

    ASSERT_TRUE(sim.send("state track"));
    ASSERT_EQ(sim.readLine(), "ok state track");
    EXPECT_EQ(playerLine(status({"--pid", sim.pidText()}).out), "player: On track, 0");
}

TEST(StatusCli, AnUnknownReleaseGivesItsPidAndExitCode4) {
    // The version text matches no known release, so status exits 4 and still gives the pid.
    SimProcess sim({"--release", "7D", "--version-text", "0.7E"});
    ASSERT_TRUE(sim.ready());
    const auto result = status({"--pid", sim.pidText()});
    EXPECT_EQ(result.exitCode, 4);
    EXPECT_EQ(result.out, "Unknown LFS version!\npid: " + sim.pidText() + "\n");
}

TEST(StatusCli, AGameWhoseMemoryItMayNotOpenIsFoundAndStderrSaysHowToAllowIt) {
    const char* setpriv = "/usr/bin/setpriv";
    // The test is skipped unless it runs as root with an executable setpriv.
    if (::geteuid() != 0 || ::access(setpriv, X_OK) != 0) GTEST_SKIP() << "needs root and setpriv";
    SimProcess sim({"--release", "7B"});
    ASSERT_TRUE(sim.ready());
    // The CLI as user nobody may not open the memory of a game that runs as root.
    const auto result = runProgram(setpriv, {"--reuid=65534", "--regid=65534", "--clear-groups", GW_CLI_PATH,
                                             "status", "--pid", sim.pidText()});
    EXPECT_EQ(result.exitCode, 4);
    // stdout says the game was found, while stderr gives the reason and names cap_sys_ptrace.
    EXPECT_EQ(result.out, "LFS found, but its memory cannot be opened.\npid: " + sim.pidText() + "\n");
    const std::string why = "cannot open the memory of process " + sim.pidText() + ": the game runs as another user.";
    EXPECT_NE(result.err.find(why), std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find("cap_sys_ptrace"), std::string::npos);
}

TEST(StatusCli, NoGameGivesExitCode3) {
    // This test program is no game, so restricting the search to it finds none.
    const auto result = status({"--pid", std::to_string(::getpid())});
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_EQ(result.out, "LFS is NOT running!\n");
}

TEST(StatusCli, WaitGivesUpAfterItsTimeAndEndsAsSoonAsTheGameIsThere) {
    using Clock = std::chrono::steady_clock;
    // An unknown version never becomes known, so the full 1.5 s wait runs out. The 1400 ms bound
    // leaves room for timer granularity.
    SimProcess unknown({"--release", "7A", "--version-text", "0.0X"});
    ASSERT_TRUE(unknown.ready());
    const auto start = Clock::now();
    const auto waited = status({"--wait", "1.5", "--pid", unknown.pidText()});
    EXPECT_EQ(waited.exitCode, 4);
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(1400));

    SimProcess game({"--release", "7A"});
    ASSERT_TRUE(game.ready());
    const auto begun = Clock::now();
    // With the game already there, a 60 s wait must end well before 30 s.
    const auto found = status({"--pid", game.pidText(), "--wait", "60"});
    EXPECT_EQ(found.exitCode, 0) << found.err;
    EXPECT_LT(Clock::now() - begun, std::chrono::seconds(30)) << "it does not wait once the game is there";
}

// Exit 2 marks usage errors: no command, an unknown command, a --wait value that is not a number,
// a missing --wait value, or an extra argument.
TEST(CliCommandLine, HelpDocumentsEveryCommandAndBadOptionsAreUsageErrors) {
    const auto help = runProgram(GW_CLI_PATH, {"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("status"), std::string::npos);
    EXPECT_NE(help.out.find("--wait SECONDS"), std::string::npos);

    const auto statusHelp = runProgram(GW_CLI_PATH, {"status", "--help"});
    EXPECT_EQ(statusHelp.exitCode, 0);
    EXPECT_NE(statusHelp.out.find("Usage: gearwick-cli status"), std::string::npos);
    // "help status" must print exactly what "status --help" prints.
    EXPECT_EQ(runProgram(GW_CLI_PATH, {"help", "status"}).out, statusHelp.out);

    EXPECT_EQ(runProgram(GW_CLI_PATH, {}).exitCode, 2);
    EXPECT_EQ(runProgram(GW_CLI_PATH, {"no-such-command"}).exitCode, 2);
    EXPECT_EQ(runProgram(GW_CLI_PATH, {"status", "--wait", "soon"}).exitCode, 2);
    EXPECT_EQ(runProgram(GW_CLI_PATH, {"status", "--wait"}).exitCode, 2);
    EXPECT_EQ(runProgram(GW_CLI_PATH, {"status", "extra"}).exitCode, 2);
}

}  // namespace
}  // namespace gw
