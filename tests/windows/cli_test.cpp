// gearwick-cli.exe against the Windows simulator, under Wine when cross-built: the same commands and the
// same output as the Linux integration tests (the Windows console's CR LF line ends aside).
#include "game/game_memory.h"
#include "game/locations.h"
#include "game/memory_map.h"
#include "game/release.h"
#include "platform/process_list.h"
#include "windows/win_process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace gw {
namespace {

namespace fs = std::filesystem;
using testing::programPath;
using testing::ProgramResult;
using testing::SimProcess;
using Bytes = std::vector<std::uint8_t>;

std::string withoutCarriageReturns(std::string text) {
    std::erase(text, '\r');
    return text;
}

ProgramResult cli(const SimProcess& sim, std::vector<std::string> args) {
    args.push_back("--pid");
    args.push_back(sim.pidText());
    ProgramResult result = testing::runProgram(programPath("gearwick-cli.exe"), args);
    result.out = withoutCarriageReturns(result.out);
    result.err = withoutCarriageReturns(result.err);
    return result;
}

std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void spit(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string withValue(std::string text, const std::string& key, const std::string& value) {
    const std::string head = "\n" + key + "=";
    const auto at = text.find(head);
    if (at == std::string::npos) return text;
    const auto end = text.find_first_of("\r\n", at + head.size());
    return text.replace(at + head.size(), end - at - head.size(), value);
}

std::string code(Release release) { return release.code; }

// A folder of this test for files and for the program's data folder.
class CliUnderWindows : public ::testing::TestWithParam<Release> {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("gw-windows-cli-" + std::to_string(GetCurrentProcessId()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        SetEnvironmentVariableW(L"LOCALAPPDATA", folder.wstring().c_str());
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    fs::path folder;
};

TEST_P(CliUnderWindows, StatusPrintsTheStatusBarFacts) {
    SimProcess sim({"--release", code(GetParam()), "--state", "track", "--slot", "3", "--name", "Éva", "--plate",
                    "GW-01", "--car", "XR GT", "--code", "XRG", "--track", "BL1"});
    ASSERT_TRUE(sim.ready());
    const ProgramResult result = cli(sim, {"status"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "LFS " + code(GetParam()) + " is running.\npid: " + sim.pidText() +
                              "\nname: Éva\nplate: GW-01\ncar: XR GT\ncode: XRG\ntrack: BL1\nplayer: On track, 12\n");
}

TEST_P(CliUnderWindows, WriteThenReadGivesTheFileBack) {
    SimProcess sim({"--release", code(GetParam()), "--state", "track"});
    ASSERT_TRUE(sim.ready());
    const fs::path before = folder / "before.ini";
    const ProgramResult read = cli(sim, {"read", "all", "-o", before.string()});
    ASSERT_EQ(read.exitCode, 0) << read.err;
    for (const char* section : {"[CarType]", "[Engine]", "[OnTrack]", "[DemoEngine]", "[DemoWheels]"})
        EXPECT_NE(slurp(before).find(section), std::string::npos) << section;

    std::string edited = slurp(before);
    edited = withValue(edited, "seRedline", "7500");
    edited = withValue(edited, "seGears", "5");
    edited = withValue(edited, "seDemoFBMRedline", "9000");
    edited = withValue(edited, "Skidmarks", "2");
    ASSERT_NE(edited, slurp(before));
    const fs::path file = folder / "edited.ini";
    spit(file, edited);
    const ProgramResult written = cli(sim, {"write", "all", file.string()});
    ASSERT_EQ(written.exitCode, 0) << written.err;
    const fs::path after = folder / "after.ini";
    ASSERT_EQ(cli(sim, {"read", "all", "-o", after.string()}).exitCode, 0);
    EXPECT_EQ(slurp(after), edited);
}

// Every code site the patch command touches, read straight from the simulator.
std::vector<Bytes> codeSites(const SimProcess& sim, Release release) {
    const MemoryMap map = memoryMapFor(release);
    const auto processes = makeSystemProcessList();
    const auto attached = processes->attach(*processes->find(sim.pid()));
    const GameMemory memory(attached->memory());
    std::vector<Bytes> out;
    const std::pair<MapEntry, std::size_t> sites[] = {
        {map.SlickModSite, 2},   {map.LayoutObjectLimitSite1, 2}, {map.LayoutObjectLimitSite2, 2},
        {map.IgnitionSite, 1},   {map.PitSpeedJumpSite, 1},       {map.DrivetrainPatchSite, 6},
        {map.FreezeCarSite1, 6}, {map.FreezeCarSite2, 6},         {map.FreezeCarSite3, 6},
        {map.PowerPatchSite, map.PowerPatchOnBytes.size()}};
    for (const auto& [site, size] : sites) out.push_back(memory.readBytes(absoluteEntry(site), size));
    return out;
}

TEST_P(CliUnderWindows, PatchOnThenOffLeavesTheCodeAsItWas) {
    SimProcess sim({"--release", code(GetParam()), "--state", "track"});
    ASSERT_TRUE(sim.ready());
    const std::vector<Bytes> before = codeSites(sim, GetParam());
    const std::string allOff = "slickmod: off\nignition: off\nlayout-objects: off\npower-overwrite: off\nfreeze-car: off\n";
    EXPECT_EQ(cli(sim, {"patch"}).out, allOff);
    const char* names[] = {"slickmod", "ignition", "layout-objects", "power-overwrite", "freeze-car"};
    for (const char* name : names) EXPECT_EQ(cli(sim, {"patch", name, "on"}).exitCode, 0) << name;
    EXPECT_EQ(cli(sim, {"patch"}).out, "slickmod: on\nignition: on\nlayout-objects: on\npower-overwrite: on\nfreeze-car: on\n");
    EXPECT_NE(codeSites(sim, GetParam()), before);
    for (const char* name : names) EXPECT_EQ(cli(sim, {"patch", name, "off"}).exitCode, 0) << name;
    EXPECT_EQ(codeSites(sim, GetParam()), before);
    EXPECT_EQ(cli(sim, {"patch"}).out, allOff);
}

TEST_P(CliUnderWindows, PositionGoesThroughAFileAndBack) {
    SimProcess sim({"--release", code(GetParam()), "--state", "track", "--slot", "2"});
    ASSERT_TRUE(sim.ready());
    const fs::path file = folder / ("BL1.gw" + code(GetParam()) + "cp");
    ProgramResult result = cli(sim, {"position", "save", "4", file.string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "Saved position 4\n");
    EXPECT_EQ(fs::file_size(file), 432U);

    std::string bytes = slurp(file);
    std::string block(48, '\0');
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i + 1);
    bytes.replace(4 * 48, 48, block);
    spit(file, bytes);
    result = cli(sim, {"position", "load", "5", file.string()});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "Loaded position 5\n");
    ASSERT_EQ(cli(sim, {"position", "save", "6", file.string()}).exitCode, 0);
    EXPECT_EQ(slurp(file).substr(5 * 48, 48), block);
}

INSTANTIATE_TEST_SUITE_P(Releases, CliUnderWindows, ::testing::Values(builtInRelease("6V"), builtInRelease("7D")),
                         [](const auto& info) { return code(info.param); });

TEST(CliMessageUnderWindows, ShowsTheTextInTheGameWindow) {
    SimProcess sim({"--release", "7A", "--window"});
    ASSERT_TRUE(sim.ready());
    // A character beyond ASCII: the command line reaches the program as UTF-8.
    const ProgramResult result = cli(sim, {"message", "hello Éva"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(sim.readLine(), "chat /echo ^3Gearwick:^2 hello Éva");
}

}  // namespace
}  // namespace gw
