// gearwick-sim's chaos: each kind takes hold while it is on (the CLI sees a different game) and the
// game's own memory is whole again once it is off; `exit` ends the simulator by itself.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "files/temp_folder.h"
#include "support/child_process.h"
#include "support/sim_process.h"

namespace gw::test {
namespace {

using gw::testing::ProgramResult;
using gw::testing::runProgram;
using gw::testing::SimProcess;

std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(SimChaos, EveryKindBendsTheGameAndOffPutsItBack) {
    const TempFolder folder;
    SimProcess sim({"--release", "7D", "--state", "track", "--seed", "7"});
    ASSERT_TRUE(sim.ready());
    const auto cli = [&](std::vector<std::string> args) {
        args.insert(args.begin(), {"--pid", sim.pidText()});
        return runProgram(GW_CLI_PATH, args);
    };
    const std::string sane = (folder / "sane.gw").string();
    ASSERT_EQ(cli({"read", "all", "-o", sane}).exitCode, 0);
    const ProgramResult saneStatus = cli({"status"});
    ASSERT_EQ(saneStatus.exitCode, 0) << saneStatus.err;

    for (const std::string kind : {"unmapped", "readonly", "loop", "garbage", "unterminated", "version", "nan"}) {
        SCOPED_TRACE(kind);
        ASSERT_TRUE(sim.send("chaos " + kind));
        ASSERT_EQ(sim.readLine(), "ok chaos " + kind);
        const std::string bent = (folder / (kind + ".gw")).string();
        const ProgramResult read = cli({"read", "all", "-o", bent});
        const ProgramResult status = cli({"status"});
        EXPECT_GE(read.exitCode, 0) << "the CLI died";
        EXPECT_GE(status.exitCode, 0) << "the CLI died";
        EXPECT_TRUE(status.out != saneStatus.out || read.exitCode != 0 || fileText(bent) != fileText(sane))
            << "the chaos changed nothing the CLI sees";

        ASSERT_TRUE(sim.send("chaos off"));
        ASSERT_EQ(sim.readLine(), "ok chaos off");
        const std::string after = (folder / (kind + "-after.gw")).string();
        ASSERT_EQ(cli({"read", "all", "-o", after}).exitCode, 0);
        EXPECT_EQ(fileText(after), fileText(sane));
        EXPECT_EQ(cli({"status"}).out, saneStatus.out);
    }
    EXPECT_EQ(sim.quit(), 0);
}

TEST(SimChaos, ExitEndsTheSimulatorSoonWithoutASignal) {
    SimProcess sim({"--chaos", "exit", "--seed", "3"});
    ASSERT_TRUE(sim.ready());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (sim.running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_FALSE(sim.running()) << "still running after 10 s";
    EXPECT_EQ(sim.kill(), 0);
}

TEST(SimChaos, UnknownKindsAreRefused) {
    for (const std::string kind : {"", "dizzy", "loop,", "off"}) {
        const ProgramResult result = runProgram(GW_SIM_PATH, {"--chaos", kind});
        EXPECT_EQ(result.exitCode, 2) << kind;
        EXPECT_NE(result.err.find("unknown chaos"), std::string::npos) << result.err;
    }
}

}  // namespace
}  // namespace gw::test
