// Every gearwick-cli command that only looks leaves the game's whole memory byte for byte as it was,
// and a command that switches one thing changes that thing only. The tick's assist step used to write
// the (unchecked, so "off") ABS and traction control boxes into the player's car on every call.
#include "files/temp_folder.h"
#include "support/child_process.h"
#include "support/sim_image.h"
#include "support/sim_process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace gw {
namespace {

using testing::runProgram;
using testing::SimImage;
using testing::SimProcess;

class LookingCommands : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        // The journal, the freeze-car code and any user maps go to a folder of this test.
        setenv("XDG_DATA_HOME", (data / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (data / "config").c_str(), 1);
    }

    testing::ProgramResult cli(const SimProcess& sim, std::vector<std::string> args) {
        args.insert(args.begin(), {"--pid", sim.pidText()});
        return runProgram(GW_CLI_PATH, args);
    }

    test::TempFolder data;
};

TEST_P(LookingCommands, WriteNothingAndASwitchChangesItsOwnByteOnly) {
    SimProcess sim({"--release", "7D", "--state", GetParam()});
    ASSERT_TRUE(sim.ready());

    // ABS on, then traction control on: the second call must leave the first's byte alone. Idle, with
    // no car to switch them in, both refuse and write nothing.
    const bool inCar = std::string(GetParam()) != "idle";
    const SimImage start = SimImage::of(sim.pid());
    ASSERT_GT(start.size(), 0u);
    auto result = cli(sim, {"patch", "abs", "on"});
    ASSERT_EQ(result.exitCode, inCar ? 0 : 1) << result.err;
    const SimImage absOn = SimImage::of(sim.pid());
    const std::vector<std::uint64_t> absByte = start.changedAddresses(absOn);
    ASSERT_EQ(absByte.size(), inCar ? 1u : 0u) << start.differences(absOn);
    result = cli(sim, {"patch", "tc", "on"});
    ASSERT_EQ(result.exitCode, inCar ? 0 : 1) << result.err;
    const SimImage tcOn = SimImage::of(sim.pid());
    const std::vector<std::uint64_t> tcByte = absOn.changedAddresses(tcOn);
    ASSERT_EQ(tcByte.size(), inCar ? 1u : 0u) << absOn.differences(tcOn);
    if (inCar) {
        EXPECT_EQ(absOn.byteAt(absByte[0]), 0x01);
        EXPECT_EQ(tcOn.byteAt(absByte[0]), 0x01) << "patch tc on switched ABS off";
        EXPECT_EQ(tcOn.byteAt(tcByte[0]), 0x07);
    }

    const std::string file = (data / "out.gw7Dall").string();
    const std::string positions = (data / "BL1.gw7Dcp").string();
    const std::vector<std::vector<std::string>> commands = {
        {"status"},
        {"status", "--json"},
        {"read", "cartypes"},
        {"read", "engine"},
        {"read", "ontrack"},
        {"read", "demo-engines"},
        {"read", "demo-wheels"},
        {"read", "all"},
        {"read", "all", "-o", file},
        {"map", "list"},
        {"map", "list", "--json"},
        {"map", "check"},
        {"map", "export", "7D"},
        {"undo", "--list"},
        {"patch"},
        {"patch", "--json"},
        {"position", "save", "1", positions},
        {"defaults", "cartypes"},
        {"defaults", "demo-engines"},
        {"defaults", "demo-wheels"},
        {"defaults", "tyre-colours"},
        {"help"},
        {"--help", "status"},
        {"--wait", "0", "status"},
    };
    for (const std::vector<std::string>& command : commands) {
        std::string line;
        for (const std::string& word : command) line += " " + word;
        SCOPED_TRACE(line);
        const SimImage before = SimImage::of(sim.pid());
        result = cli(sim, command);
        EXPECT_GE(result.exitCode, 0) << result.err;
        const SimImage after = SimImage::of(sim.pid());
        EXPECT_EQ(before.differences(after), "") << result.err;
    }
    if (inCar) {
        EXPECT_EQ(SimImage::of(sim.pid()).byteAt(absByte[0]), 0x01);
    }
    EXPECT_EQ(sim.quit(), 0);
}

INSTANTIATE_TEST_SUITE_P(States, LookingCommands, ::testing::Values("track", "garage", "idle"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace gw
