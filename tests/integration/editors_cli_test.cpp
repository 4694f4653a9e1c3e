// gearwick-cli read and write against gearwick-sim: every page reads on a 0.6 and a 0.7 release, a file
// written and read back comes back as it was (edits included), and the on-track page refuses to write
// while the player is not on track, leaving the game as it was.
#include "game/game_link.h"
#include "game/locations.h"
#include "game/release.h"
#include "platform/linux/procfs_process_list.h"
#include "files/temp_folder.h"
#include "support/child_process.h"
#include "support/sim_process.h"

#include <gtest/gtest.h>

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

// Appends the simulator's pid after the command's own arguments, so every command talks to that
// simulator only.
ProgramResult cli(const SimProcess& sim, std::vector<std::string> args) {
    args.push_back("--pid");
    args.push_back(sim.pidText());
    return runProgram(GW_CLI_PATH, args);
}

// Each test runs once per release given to INSTANTIATE_TEST_SUITE_P below.
class EditorsCli : public ::testing::TestWithParam<Release> {
protected:
    // The folder name carries this process id so separate runs do not share files; it is emptied
    // before each test and removed after.
    void SetUp() override {
        folder = fs::temp_directory_path() / ("gw-editors-cli-" + std::to_string(getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }
    std::string code() const { return std::string(GetParam().code); }

    fs::path folder;
};

// rfind at position 0 checks that each page's output starts with its section header. The "all"
// file must then hold every section plus the Skidmarks key.
TEST_P(EditorsCli, ReadsEveryPage) {
    SimProcess sim({"--release", code(), "--state", "track"});
    ASSERT_TRUE(sim.ready());
    const std::vector<std::pair<std::string, std::string>> pages = {{"cartypes", "[CarType]"},
                                                                    {"engine", "[Engine]"},
                                                                    {"ontrack", "[OnTrack]"},
                                                                    {"demo-engines", "[DemoEngine]"},
                                                                    {"demo-wheels", "[DemoWheels]"}};
    for (const auto& [page, section] : pages) {
        const ProgramResult result = cli(sim, {"read", page});
        EXPECT_EQ(result.exitCode, 0) << page << ": " << result.err;
        EXPECT_EQ(result.out.rfind(section, 0), 0U) << page;
    }
    const fs::path file = folder / ("all.gw" + code() + "all");
    const ProgramResult all = cli(sim, {"read", "all", "-o", file.string()});
    ASSERT_EQ(all.exitCode, 0) << all.err;
    const std::string text = test::readText(file);
    for (const auto& [page, section] : pages) EXPECT_NE(text.find(section), std::string::npos) << section;
    EXPECT_NE(text.find("Skidmarks="), std::string::npos);
}

// The file comes back exactly, with the edits the game took.
TEST_P(EditorsCli, WriteThenReadGivesTheFileBack) {
    SimProcess sim({"--release", code(), "--state", "track"});
    ASSERT_TRUE(sim.ready());
    const fs::path before = folder / "before.ini";
    ASSERT_EQ(cli(sim, {"read", "all", "-o", before.string()}).exitCode, 0);

    std::string edited = test::readText(before);
    edited = test::withIniValue(edited, "seRedline", "7500");
    edited = test::withIniValue(edited, "seGears", "5");
    edited = test::withIniValue(edited, "seIdle3", "1200");
    edited = test::withIniValue(edited, "seDemoFBMRedline", "9000");
    edited = test::withIniValue(edited, "Skidmarks", "2");
    ASSERT_NE(edited, test::readText(before));
    const fs::path file = folder / "edited.ini";
    test::writeText(file, edited);

    const ProgramResult written = cli(sim, {"write", "all", file.string()});
    ASSERT_EQ(written.exitCode, 0) << written.err;
    const fs::path after = folder / "after.ini";
    ASSERT_EQ(cli(sim, {"read", "all", "-o", after.string()}).exitCode, 0);
    EXPECT_EQ(test::readText(after), edited);

    // One page on its own: the engine section goes in and comes out unchanged.
    const ProgramResult engine = cli(sim, {"read", "engine"});
    ASSERT_EQ(engine.exitCode, 0);
    const fs::path engineFile = folder / "engine.ini";
    test::writeText(engineFile, test::withIniValue(engine.out, "seCylinders", "3"));
    ASSERT_EQ(cli(sim, {"write", "engine", engineFile.string()}).exitCode, 0);
    EXPECT_EQ(cli(sim, {"read", "engine"}).out, test::withIniValue(engine.out, "seCylinders", "3"));
}

// The test names come from each release's code.
INSTANTIATE_TEST_SUITE_P(Releases, EditorsCli, ::testing::Values(builtInRelease("6U"), builtInRelease("7D")),
                         [](const auto& info) { return info.param.code; });

// The player's car, its wheels and the gravity, straight from the simulator's memory.
std::vector<std::uint8_t> playerCarMemory(const SimProcess& sim, Release release, int slot) {
    // The link is restricted to the simulator's pid before discovery. The car's pointer entry sits
    // at the car list start plus 4 bytes per slot. Car, wheel and gravity bytes are joined into
    // one vector, so a single comparison covers all three.
    ProcfsProcessList processes;
    GameLink link(processes);
    link.restrictTo(static_cast<ProcessId>(sim.pid()));
    link.discover();
    const MemoryMap map = memoryMapFor(release);
    const PlayerPlace place{static_cast<std::int32_t>(*map.CarListStart) + 4 * slot,
                            static_cast<std::int32_t>(*map.WheelCarSlotOffset)};
    std::vector<std::uint8_t> out = link.memory().readBytes(playerCarField(map, place, MapEntry{0}), 0x1C00);
    const auto wheels = link.memory().readBytes(wheelField(map, place, 1, 0), 0x1C40);
    out.insert(out.end(), wheels.begin(), wheels.end());
    const auto pull = link.memory().readBytes(gravity(map), 4);
    out.insert(out.end(), pull.begin(), pull.end());
    return out;
}

// The ontrack file has to be read from a simulator on track; the inner scope ends that simulator
// before the idle one starts. Writing while idle must exit 1 with the exact message and leave the
// car memory byte for byte unchanged.
TEST(EditorsCliIdle, WriteOnTrackWhileIdleSaysWhyAndChangesNothing) {
    const fs::path file = fs::temp_directory_path() / ("gw-editors-idle-" + std::to_string(getpid()) + ".ini");
    {
        SimProcess onTrack({"--release", "7A", "--state", "track"});
        ASSERT_TRUE(onTrack.ready());
        const ProgramResult read = cli(onTrack, {"read", "ontrack", "-o", file.string()});
        ASSERT_EQ(read.exitCode, 0) << read.err;
        test::writeText(file, test::withIniValue(test::readText(file), "seGears", "2"));
    }
    SimProcess sim({"--release", "7A", "--state", "idle"});
    ASSERT_TRUE(sim.ready());
    const auto before = playerCarMemory(sim, builtInRelease("7A"), 3);
    ASSERT_FALSE(before.empty());

    const ProgramResult result = cli(sim, {"write", "ontrack", file.string()});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "gearwick-cli: You must be on track.\n");
    EXPECT_EQ(playerCarMemory(sim, builtInRelease("7A"), 3), before);

    // Reading the engine page while idle also fails, with nothing on stdout.
    const ProgramResult engine = cli(sim, {"read", "engine"});
    EXPECT_EQ(engine.exitCode, 1);
    EXPECT_EQ(engine.err, "gearwick-cli: You must be on track or in the garage.\n");
    EXPECT_TRUE(engine.out.empty());
    fs::remove(file);
}

// A file without the page's section loads nothing and writes nothing: the engine page would otherwise
// write cylinders, redline and idle of 0 into the game. With all, only the pages the file holds are
// written.
TEST(EditorsCliSections, AFileWithoutThePagesSectionWritesNothing) {
    const fs::path folder = fs::temp_directory_path() / ("gw-editors-sections-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    SimProcess sim({"--release", "7D", "--state", "track"});
    ASSERT_TRUE(sim.ready());
    const ProgramResult before = cli(sim, {"read", "all"});
    ASSERT_EQ(before.exitCode, 0) << before.err;
    const auto carBefore = playerCarMemory(sim, builtInRelease("7D"), 3);
    ASSERT_FALSE(carBefore.empty());

    const fs::path carTypes = folder / "types.gw7Dct";
    test::writeText(carTypes, "[CarType]\r\nveWeight0=0000000000000080FF3F\r\n");
    const ProgramResult engine = cli(sim, {"write", "engine", carTypes.string()});
    EXPECT_EQ(engine.exitCode, 1);
    EXPECT_EQ(engine.err, "gearwick-cli: \"" + carTypes.string() + "\" has no [Engine] section. No value was changed.\n");
    EXPECT_EQ(playerCarMemory(sim, builtInRelease("7D"), 3), carBefore);
    EXPECT_EQ(cli(sim, {"read", "all"}).out, before.out);

    // All, from a file that holds only the engine (its section named in other letter case).
    const ProgramResult engineText = cli(sim, {"read", "engine"});
    ASSERT_EQ(engineText.exitCode, 0);
    std::string edited = test::withIniValue(engineText.out, "seCylinders", "3");
    // Relies on the engine output starting with "[Engine]", which ReadsEveryPage checks. The
    // upper-case header still loads, so section names match regardless of letter case.
    edited.replace(0, std::string("[Engine]").size(), "[ENGINE]");
    const fs::path engineOnly = folder / "engine.gw7Dall";
    test::writeText(engineOnly, edited);
    const ProgramResult all = cli(sim, {"write", "all", engineOnly.string()});
    EXPECT_EQ(all.exitCode, 1);
    EXPECT_EQ(all.err, "gearwick-cli: warning: \"" + engineOnly.string() +
                           "\" has no [CarType], [OnTrack], [DemoEngine] or [DemoWheels] section. Those pages kept "
                           "their values; the others were loaded.\n");
    EXPECT_EQ(cli(sim, {"read", "all"}).out, test::withIniValue(before.out, "seCylinders", "3"));
    fs::remove_all(folder);
}

// An unknown page, a missing page, a missing file argument and -o without a path are usage errors,
// exit 2. A file that cannot be read is a failure, exit 1.
TEST(EditorsCliIdle, UsageErrors) {
    SimProcess sim({"--release", "6R", "--state", "garage"});
    ASSERT_TRUE(sim.ready());
    EXPECT_EQ(cli(sim, {"read", "wheels"}).exitCode, 2);
    EXPECT_EQ(cli(sim, {"read"}).exitCode, 2);
    EXPECT_EQ(cli(sim, {"write", "engine"}).exitCode, 2);
    EXPECT_EQ(cli(sim, {"read", "engine", "-o"}).exitCode, 2);
    // In the garage the engine page reads; a missing file to write is a failure, not a usage error.
    EXPECT_EQ(cli(sim, {"read", "engine"}).exitCode, 0);
    EXPECT_EQ(cli(sim, {"write", "engine", "/nonexistent/gw.ini"}).exitCode, 1);
}

}  // namespace
}  // namespace gw
