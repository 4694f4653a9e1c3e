// gearwick-cli patch and position against gearwick-sim: switching a patch on and then off leaves the
// game's code as it was, freezing is undone by a later call, and positions go through a file.
#include "game/game_link.h"
#include "game/locations.h"
#include "game/release.h"
#include "platform/linux/procfs_process_list.h"
#include "support/child_process.h"
#include "support/sim_process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace gw {
namespace {

namespace fs = std::filesystem;
using testing::runProgram;
using testing::SimProcess;
using Bytes = std::vector<std::uint8_t>;

// Every code site the patch command can touch, read straight from the simulator's memory.
class SimCode {
public:
    // Reads the sites of whichever release is given, through a GameLink restricted to the
    // simulator's pid.
    SimCode(const SimProcess& sim, Release release) : link_(processes_), map_(memoryMapFor(release)) {
        link_.restrictTo(static_cast<ProcessId>(sim.pid()));
        link_.discover();
    }
    // The sites are read in a fixed order, each with its own byte count, and the power patch
    // length is taken from its on bytes. Two results can therefore be compared site by site.
    std::vector<Bytes> sites() {
        std::vector<Bytes> out;
        const std::pair<MapEntry, std::size_t> sites[] = {
            {map_.SlickModSite, 2},        {map_.LayoutObjectLimitSite1, 2}, {map_.LayoutObjectLimitSite2, 2},
            {map_.IgnitionSite, 1},        {map_.PitSpeedJumpSite, 1},       {map_.DrivetrainPatchSite, 6},
            {map_.FreezeCarSite1, 6},      {map_.FreezeCarSite2, 6},         {map_.FreezeCarSite3, 6},
            {map_.PowerPatchSite, map_.PowerPatchOnBytes.size()}};
        // absoluteEntry turns each map entry into the address to read.
        for (const auto& [site, size] : sites) out.push_back(link_.memory().readBytes(absoluteEntry(site), size));
        return out;
    }

private:
    ProcfsProcessList processes_;
    GameLink link_;
    MemoryMap map_;
};

class CliWithSim : public ::testing::Test {
protected:
    // The folder is not created here. remove_all only clears what an earlier run with this pid may
    // have left.
    void SetUp() override {
        // The kept freeze-car code goes to a folder of this test.
        data = fs::temp_directory_path() / ("gw-patch-cli-" + std::to_string(getpid()));
        fs::remove_all(data);
        setenv("XDG_DATA_HOME", data.c_str(), 1);
    }
    void TearDown() override { fs::remove_all(data); }

    testing::ProgramResult cli(const SimProcess& sim, std::vector<std::string> args) {
        args.push_back("--pid");
        args.push_back(sim.pidText());
        return runProgram(GW_CLI_PATH, args);
    }

    fs::path data;
};

class PatchCli : public CliWithSim, public ::testing::WithParamInterface<Release> {};

TEST_P(PatchCli, OnThenOffLeavesTheCodeAsItWas) {
    const Release release = GetParam();
    // Releases not of the 0.6 family are treated as 0.7.
    const bool is07 = !release.family06;
    SimProcess sim({"--release", release.code, "--state", "track"});
    ASSERT_TRUE(sim.ready());
    SimCode code(sim, release);
    // A snapshot of every site before any patch is switched.
    const std::vector<Bytes> before = code.sites();

    auto result = cli(sim, {"patch"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // With no arguments, patch prints the state of each of its five switches.
    EXPECT_EQ(result.out, "slickmod: off\nignition: off\nlayout-objects: off\npower-overwrite: off\nfreeze-car: off\n");

    for (const char* name : {"slickmod", "ignition", "layout-objects", "power-overwrite", "freeze-car"}) {
        result = cli(sim, {"patch", name, "on"});
        EXPECT_EQ(result.exitCode, 0) << name << ": " << result.err;
    }
    result = cli(sim, {"patch"});
    EXPECT_EQ(result.out, "slickmod: on\nignition: on\nlayout-objects: on\npower-overwrite: on\nfreeze-car: on\n");

    result = cli(sim, {"patch", "pit-speed", "120"});
    // pit-speed and drivetrain succeed only on 0.7. On 0.6 they exit 1.
    EXPECT_EQ(result.exitCode, is07 ? 0 : 1) << result.err;
    result = cli(sim, {"patch", "drivetrain", "front"});
    EXPECT_EQ(result.exitCode, is07 ? 0 : 1) << result.err;
    if (!is07) {
        EXPECT_EQ(result.err, "gearwick-cli: Drivetrain override needs LFS 0.7.\n");
    }
    // At least one site must have changed, or the off-check below would prove nothing.
    EXPECT_NE(code.sites(), before);

    // Each off is a separate call: the freeze-car code comes back from the data folder.
    for (const char* name : {"slickmod", "ignition", "layout-objects", "power-overwrite", "freeze-car"}) {
        result = cli(sim, {"patch", name, "off"});
        EXPECT_EQ(result.exitCode, 0) << name << ": " << result.err;
    }
    // Only 0.7 had pit-speed and drivetrain switched on.
    if (is07) {
        EXPECT_EQ(cli(sim, {"patch", "pit-speed", "off"}).exitCode, 0);
        EXPECT_EQ(cli(sim, {"patch", "drivetrain", "off"}).exitCode, 0);
    }
    // After every off, each site must be byte for byte as before.
    EXPECT_EQ(code.sites(), before);
    result = cli(sim, {"patch"});
    EXPECT_EQ(result.out, "slickmod: off\nignition: off\nlayout-objects: off\npower-overwrite: off\nfreeze-car: off\n");
}

// Two releases of each family are used.
INSTANTIATE_TEST_SUITE_P(Releases, PatchCli, ::testing::Values(builtInRelease("6R"), builtInRelease("6V"), builtInRelease("7A"), builtInRelease("7D")),
                         [](const auto& info) { return info.param.code; });

TEST_F(CliWithSim, UnfreezingWithoutTheGamesCodeWritesNothingAndSaysWhy) {
    SimProcess sim({"--release", "7B", "--state", "garage"});
    ASSERT_TRUE(sim.ready());
    // Switching freeze-car on keeps the game's code in the data folder. Removing the folder loses
    // it, so off must fail with exit 1, and patch still reports freeze-car on, so nothing was
    // written.
    ASSERT_EQ(cli(sim, {"patch", "freeze-car", "on"}).exitCode, 0);
    fs::remove_all(data);  // as on another machine, or before the code was ever kept
    const auto result = cli(sim, {"patch", "freeze-car", "off"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("is not known yet"), std::string::npos) << result.err;
    EXPECT_NE(cli(sim, {"patch"}).out.find("freeze-car: on"), std::string::npos);
}

TEST_F(CliWithSim, JsonGivesTheStatesAsOneObjectAlsoAfterASwitch) {
    SimProcess sim({"--release", "7D", "--state", "garage"});
    ASSERT_TRUE(sim.ready());
    auto result = cli(sim, {"patch", "--json"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "{\"slickmod\":false,\"ignition\":false,\"layout-objects\":false,"
                          "\"power-overwrite\":false,\"freeze-car\":false}\n");
    result = cli(sim, {"patch", "slickmod", "on", "--json"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out.rfind("{\"slickmod\":true,", 0), 0u) << result.out;
    // The object says what the switch did: a second switch to the same state writes nothing new.
    struct Case {
        std::vector<std::string> args;
        std::string switched;
    };
    // The order matters: the second "abs on" finds the byte already written, so it reports
    // unchanged with 0 writes. The outcome of tc off is not pinned down, and pit-speed also
    // reports its speed.
    const Case cases[] = {
        {{"abs", "on"}, R"("switched":{"name":"abs","state":"on","did":"written","writes":1})"},
        {{"abs", "on"}, R"("switched":{"name":"abs","state":"on","did":"unchanged","writes":0})"},
        {{"tc", "off"}, R"("switched":{"name":"tc","state":"off","did":)"},
        {{"pit-speed", "80"}, R"("switched":{"name":"pit-speed","state":"on","kmh":80,"did":"written",)"},
        {{"drivetrain", "rear"}, R"("switched":{"name":"drivetrain","state":"rear","did":"written",)"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"patch"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.emplace_back("--json");
        result = cli(sim, args);
        EXPECT_EQ(result.exitCode, 0) << c.args[0] << ": " << result.err;
        EXPECT_NE(result.out.find(c.switched), std::string::npos) << c.args[0] << ": " << result.out;
    }
    // Switches slickmod back off at the end, since it was switched on earlier in this test.
    EXPECT_EQ(cli(sim, {"patch", "slickmod", "off"}).exitCode, 0);
}

TEST_F(CliWithSim, ArgumentsAreChecked) {
    SimProcess sim({"--release", "7D", "--state", "idle"});
    ASSERT_TRUE(sim.ready());
    // An unknown state word, an out-of-range speed and an unknown patch are usage errors (exit 2).
    // abs in idle is refused with exit 1.
    EXPECT_EQ(cli(sim, {"patch", "slickmod", "maybe"}).exitCode, 2);
    EXPECT_EQ(cli(sim, {"patch", "pit-speed", "300"}).exitCode, 2);
    EXPECT_EQ(cli(sim, {"patch", "warp", "on"}).exitCode, 2);
    const auto result = cli(sim, {"patch", "abs", "on"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "gearwick-cli: You must be on track or in the garage.\n");
}

TEST_F(CliWithSim, PositionGoesThroughAFileAndBack) {
    SimProcess sim({"--release", "6T", "--state", "track", "--slot", "2"});
    ASSERT_TRUE(sim.ready());
    fs::create_directories(data);
    const fs::path file = data / "BL1.gw6Tcp";

    // The file does not exist yet, so the load exits 1.
    auto result = cli(sim, {"position", "load", "4", file.string()});
    EXPECT_EQ(result.exitCode, 1);  // no such file

    result = cli(sim, {"position", "save", "4", file.string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "Saved position 4\n");
    // Slot n starts at (n−1)·48, so nine 48-byte blocks give 432 bytes.
    EXPECT_EQ(fs::file_size(file), 432U);

    // A slot never saved is empty by the lamp rule of the positions file.
    result = cli(sim, {"position", "load", "7", file.string()});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "gearwick-cli: Position slot 7 is empty.\n");

    // A block whose first four bytes are all set goes into the car, and comes back out of it.
    std::string bytes;
    {
        std::ifstream in(file, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_EQ(bytes.size(), 432U);
    // The block holds bytes 1 to 48, none of them zero, so its first four bytes are set. Offset
    // 4·48 is slot 5.
    std::string block(48, '\0');
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i + 1);
    bytes.replace(4 * 48, 48, block);
    // The file is truncated and rewritten with slot 5 replaced.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;

    result = cli(sim, {"position", "load", "5", file.string()});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "Loaded position 5\n");
    // Slot 5 is loaded into the car, then saved as slot 6 at offset 5·48. That slot must hold the
    // same 48 bytes.
    ASSERT_EQ(cli(sim, {"position", "save", "6", file.string()}).exitCode, 0);
    std::ifstream in(file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
    EXPECT_EQ(bytes.substr(5 * 48, 48), block);
}

}  // namespace
}  // namespace gw
