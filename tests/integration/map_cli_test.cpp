// Memory maps as files against gearwick-sim: a release added to the data folder is recognised and every
// page reads and writes there, a refused map file is named by `status`, and `map check` holds on every
// simulator release and fails, naming the entry, when an anchor of the file is wrong.
#include "game/map_file.h"
#include "game/release.h"
#include "files/temp_folder.h"
#include "support/child_process.h"
#include "support/sim_process.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace gw {
namespace {

namespace fs = std::filesystem;
using testing::ProgramResult;
using testing::runProgram;
using testing::SimProcess;

// Every program the test starts takes its data folder from here: a folder of this test's own.
class MapCli : public ::testing::Test {
protected:
    // Each test process gets its own folder, named by its pid, so test programs running side by
    // side never share map files, and remove_all first clears what an earlier run with the same
    // pid may have left. The old XDG_DATA_HOME is kept so that TearDown can put it back.
    void SetUp() override {
        root = fs::temp_directory_path() / ("gw-map-cli-" + std::to_string(getpid()));
        fs::remove_all(root);
        maps = root / "data" / "Gearwick" / "maps";
        fs::create_directories(maps);
        if (const char* old = std::getenv("XDG_DATA_HOME")) oldDataHome = old;
        setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    }
    // Puts XDG_DATA_HOME back as it was, or unsets it if it was unset, so later tests in this
    // process do not read maps from a removed folder.
    void TearDown() override {
        if (oldDataHome)
            setenv("XDG_DATA_HOME", oldDataHome->c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
        fs::remove_all(root);
    }

    // --pid goes after the command words, so every CLI call looks only at this test's simulator.
    ProgramResult cli(const SimProcess& sim, std::vector<std::string> args) {
        args.push_back("--pid");
        args.push_back(sim.pidText());
        return runProgram(GW_CLI_PATH, args);
    }

    // The built-in 7D map exported by the program, as release 7E with its own version text.
    std::string exported7E(const std::string& extra = {}) {
        // Runs without --pid and with no simulator, since exporting the built-in map needs no
        // game. Only Code and ProbeText are changed, so every other entry, the probe address
        // included, stays that of 7D. Any extra text is appended after the whole export, so it is
        // always the file's last line.
        const ProgramResult result = runProgram(GW_CLI_PATH, {"map", "export", "7D"});
        EXPECT_EQ(result.exitCode, 0) << result.err;
        std::string text = test::withIniValue(test::withIniValue(result.out, "Code", "7E"), "ProbeText", "0.7E");
        return text + extra;
    }

    fs::path root;
    fs::path maps;
    std::optional<std::string> oldDataHome;
};

// The 7E map of the data folder, and the simulator that plays 7E.
struct UserRelease {
    // Names the test instance through the INSTANTIATE_TEST_SUITE_P name generator.
    std::string name;
    // Moves the garage car's anchor, so that only the 7E map (not the 7D one) finds the garage car.
    bool ownLayout;
    // The test appends "--state garage" to these arguments.
    std::vector<std::string> simArguments;
};

class UserReleaseCli : public MapCli, public ::testing::WithParamInterface<UserRelease> {};

TEST_P(UserReleaseCli, IsRecognisedAndEveryPageReadsAndWrites) {
    // In the first instance the simulator keeps the 7D layout and only reports 0.7E, so the
    // exported 7D anchors still match its memory unchanged.
    std::string map = exported7E();
    if (GetParam().ownLayout) map = test::withIniValue(map, "GarageCarPointer", "0xAF1980");
    test::writeText(maps / "7E.gwmap", map);
    std::vector<std::string> arguments = GetParam().simArguments;
    arguments.insert(arguments.end(), {"--state", "garage"});
    SimProcess sim(arguments);
    // On failure, the first line the simulator printed is shown.
    ASSERT_TRUE(sim.ready()) << (sim.earlierLines().empty() ? "" : sim.earlierLines().front());

    const ProgramResult status = cli(sim, {"status"});
    ASSERT_EQ(status.exitCode, 0) << status.out << status.err;
    // rfind with start 0 returning 0 is a "starts with" check.
    EXPECT_EQ(status.out.rfind("LFS 7E is running.\n", 0), 0U) << status.out;
    EXPECT_NE(status.out.find("player: In garage"), std::string::npos);
    EXPECT_NE(cli(sim, {"map", "list"}).out.find("7E  0x5DCC63  \"0.7E\"  " + (maps / "7E.gwmap").string()),
              std::string::npos);

    // The engine page reads the garage car through the 7E anchor.
    const ProgramResult engine = cli(sim, {"read", "engine"});
    ASSERT_EQ(engine.exitCode, 0) << engine.err;
    EXPECT_NE(engine.out.find("seRedline=7000"), std::string::npos) << engine.out;

    // readLine waits for the simulator's answer, so the reads after it see the car on track.
    ASSERT_TRUE(sim.send("state track"));
    ASSERT_TRUE(sim.readLine());
    const fs::path before = root / "before.gw7Eall";
    const ProgramResult all = cli(sim, {"read", "all", "-o", before.string()});
    ASSERT_EQ(all.exitCode, 0) << all.err;
    // Every page must appear as a section of the file written by read all.
    for (const char* section : {"[CarType]", "[Engine]", "[OnTrack]", "[DemoEngine]", "[DemoWheels]"})
        EXPECT_NE(test::readText(before).find(section), std::string::npos) << section;

    std::string edited = test::readText(before);
    // Each pair replaces one key's value. veOTRideHeight2 is given as raw hex bytes.
    for (const auto& [key, value] : {std::pair{"seRedline", "7500"}, {"seGears", "5"}, {"seIdle3", "1200"},
                                     {"seDemoFBMRedline", "9000"}, {"veOTRideHeight2", "0000000000000080FE3F"}})
        edited = test::withIniValue(edited, key, value);
    // If every edit had left the text unchanged, the round trip below would prove nothing.
    ASSERT_NE(edited, test::readText(before));
    const fs::path file = root / "edited.gw7Eall";
    test::writeText(file, edited);
    const ProgramResult written = cli(sim, {"write", "all", file.string()});
    ASSERT_EQ(written.exitCode, 0) << written.err;
    const fs::path after = root / "after.gw7Eall";
    ASSERT_EQ(cli(sim, {"read", "all", "-o", after.string()}).exitCode, 0);
    // The file read back equals the edited file exactly, so every written value landed, and no
    // other value in the pages changed.
    EXPECT_EQ(test::readText(after), edited);
}

INSTANTIATE_TEST_SUITE_P(
    Sims, UserReleaseCli,
    ::testing::Values(UserRelease{"VersionTextAtThe7DProbe", false, {"--release", "7D", "--version-text", "0.7E"}},
                      UserRelease{"LaidOutFromTheDataFolder", true, {"--release", "7E"}}),
    [](const auto& info) { return info.param.name; });

TEST_F(MapCli, StatusNamesARefusedMapFileAndTheOtherMapsStillWork) {
    // The misspelt key is appended as the file's last line. The simulator plays 6V, so the refused
    // 7E file does not stop status from exiting 0.
    test::writeText(maps / "7E.gwmap", exported7E("SteeringLockPionter=0x1\n"));
    SimProcess sim({"--release", "6V"});
    ASSERT_TRUE(sim.ready());
    const ProgramResult status = cli(sim, {"status"});
    EXPECT_EQ(status.exitCode, 0) << status.err;
    EXPECT_EQ(status.out.rfind("LFS 6V is running.\n", 0), 0U) << status.out;
    const std::string plain = exported7E();
    const int line = static_cast<int>(std::count(plain.begin(), plain.end(), '\n')) + 1;
    EXPECT_NE(status.out.find("Map file refused: " + (maps / "7E.gwmap").string() + ":" + std::to_string(line) +
                              ": SteeringLockPionter: unknown key; no map entry has this name\n"),
              std::string::npos)
        << status.out;

    // A script gets the same from map list --json: the releases in probe order and the refused file.
    const ProgramResult list = cli(sim, {"map", "list", "--json"});
    EXPECT_EQ(list.exitCode, 0) << list.err;
    // The releases come first, in probe order, so the object begins with the built-in 6R entry.
    EXPECT_EQ(list.out.rfind("{\"releases\":[{\"code\":\"6R\",\"probe\":\"0x565DB4\",\"text\":\"0.6R\","
                             "\"family\":\"0.6\",\"map\":\"built in\"},",
                             0),
              0U)
        << list.out;
    // The refused file is listed in a separate array after the releases.
    EXPECT_NE(list.out.find("],\"refused\":[\"Map file refused: " + (maps / "7E.gwmap").string()), std::string::npos)
        << list.out;
}

TEST_F(MapCli, TextQuotedFromAMapFileReachesTheTerminalEscaped) {
    // The refused key is made of terminal escape bytes, and both commands quote refused keys.
    test::writeText(maps / "7E.gwmap", exported7E("\x1b]0;owned\x07\x1b[31m=0x1\n"));
    SimProcess sim({"--release", "7D"});
    ASSERT_TRUE(sim.ready());
    for (const std::vector<std::string>& command : {std::vector<std::string>{"status"}, {"map", "list"}}) {
        const ProgramResult result = cli(sim, command);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        // No raw escape byte may reach stdout. Each control byte is shown instead as a \x
        // sequence.
        EXPECT_EQ(result.out.find('\x1b'), std::string::npos) << result.out;
        EXPECT_NE(result.out.find("\\x1b]0;owned\\x07\\x1b[31m: unknown key"), std::string::npos) << result.out;
    }
}

TEST_F(MapCli, CheckOfSomethingThatIsNoFileSaysWhatItIs) {
    const struct {
        fs::path path;
        std::string error;
    } cases[] = {
        {root, "gearwick-cli: " + root.string() + ": the path is a folder, not a file\n"},
        {"/dev/zero", "gearwick-cli: /dev/zero: the file is a device, not a regular file\n"},
        {root / "none.gwmap", "gearwick-cli: " + (root / "none.gwmap").string() + ": the file does not exist\n"},
    };
    // Each case is checked without --pid, with a 20-second limit, and must exit 1.
    for (const auto& c : cases) {
        const ProgramResult result = runProgram(GW_CLI_PATH, {"map", "check", c.path.string()}, std::chrono::seconds(20));
        EXPECT_EQ(result.exitCode, 1);
        // Other tests' simulators may run meanwhile: a line about them may come too.
        EXPECT_THAT(result.err, ::testing::HasSubstr(c.error));
    }
}

class MapCheckCli : public MapCli, public ::testing::WithParamInterface<Release> {};

// map check without a file checks the built-in map of the running release against the simulator.
TEST_P(MapCheckCli, HoldsOnTheSimulatorOfEveryRelease) {
    SimProcess sim({"--release", GetParam().code, "--state", "track"});
    ASSERT_TRUE(sim.ready());
    const ProgramResult check = cli(sim, {"map", "check"});
    EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
    EXPECT_EQ(check.out.find("FAIL"), std::string::npos) << check.out;
    // The probe line gives the release's probe address and the text found there.
    EXPECT_NE(check.out.find("ok   probe " + hexEntry(GetParam().probeAddress) + " reads \"" + GetParam().probeText + "\"\n"),
              std::string::npos);
    EXPECT_NE(check.out.find(" four wheels\n"), std::string::npos) << check.out;
    const ProgramResult json = cli(sim, {"map", "check", "--json"});
    EXPECT_EQ(json.exitCode, 0) << json.err;
    // The JSON object must begin with the release, the overall ok and, as the first check, the
    // probe.
    EXPECT_EQ(json.out.rfind("{\"release\":\"" + GetParam().code + "\",\"ok\":true,\"checks\":[{\"ok\":true,\"text\":\"probe ", 0),
              0u)
        << json.out;
    EXPECT_EQ(json.out.find("\"ok\":false"), std::string::npos) << json.out;
}

INSTANTIATE_TEST_SUITE_P(Releases, MapCheckCli, ::testing::ValuesIn(builtInReleases().releases()),
                         [](const auto& info) { return info.param.code; });

// This simulator has the 7D layout but reports 0.7E, so the exported 7E map matches its memory and
// passes.
TEST_F(MapCli, CheckOfAFileFailsNamingTheWrongAnchor) {
    SimProcess sim({"--release", "7D", "--version-text", "0.7E", "--state", "track"});
    ASSERT_TRUE(sim.ready());
    const fs::path good = root / "7E.gwmap";
    test::writeText(good, exported7E());
    const ProgramResult passes = cli(sim, {"map", "check", good.string()});
    EXPECT_EQ(passes.exitCode, 0) << passes.out << passes.err;

    const fs::path wrong = root / "7E-wrong.gwmap";
    // With CarListPointer moved, the pointer read there is 0, so that check fails. The run goes
    // on, and GarageCarPointer is still reported ok.
    test::writeText(wrong, test::withIniValue(exported7E(), "CarListPointer", "0xC3DFE4"));
    const ProgramResult fails = cli(sim, {"map", "check", wrong.string()});
    EXPECT_EQ(fails.exitCode, 1);
    EXPECT_NE(fails.out.find("FAIL CarListPointer 0xC3DFE4 -> 0x0, which cannot be read\n"), std::string::npos)
        << fails.out;
    EXPECT_NE(fails.out.find("ok   GarageCarPointer"), std::string::npos);

    // A key given twice is refused when the file is loaded: it is reported on stderr, not as a
    // check line.
    test::writeText(wrong, exported7E("GarageCarPointer=0x1\n"));
    const ProgramResult refused = cli(sim, {"map", "check", wrong.string()});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("GarageCarPointer: given twice"), std::string::npos) << refused.err;
}

TEST_F(MapCli, AMapWhoseOffBytesWouldLeaveCodePatchedIsRefused) {
    SimProcess sim({"--release", "7D", "--version-text", "0.7E", "--state", "track"});
    ASSERT_TRUE(sim.ready());
    // Switched on, three bytes go in; switched off, only two come back.
    const std::string map = test::withIniValue(exported7E(), "SlickModOnBytes", "EB 38 90");
    const fs::path file = root / "7E.gwmap";
    test::writeText(file, map);
    const ProgramResult check = cli(sim, {"map", "check", file.string()});
    EXPECT_EQ(check.exitCode, 1) << check.out;
    EXPECT_NE(check.err.find("SlickModOffBytes: holds 2 bytes, but SlickModOnBytes holds 3; the on and off bytes "
                             "must be of one length"),
              std::string::npos)
        << check.err;

    // The same file in the data folder is refused at startup, which leaves 7E with no map. The
    // patch then exits 4.
    test::writeText(maps / "7E.gwmap", map);
    const ProgramResult status = cli(sim, {"status"});
    EXPECT_NE(status.out.find("Map file refused: "), std::string::npos) << status.out << status.err;
    EXPECT_EQ(cli(sim, {"patch", "slickmod", "on"}).exitCode, 4) << "no map, no patch";
}

}  // namespace
}  // namespace gw
