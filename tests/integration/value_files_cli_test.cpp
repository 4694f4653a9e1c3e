// gearwick-cli's value files and options against gearwick-sim: pages that could not be read stay out of
// a file, a file's missing keys keep the game's values, whole numbers load in float fields, values out
// of a field's range and texts of no kind are refused, names are used as given, and output that cannot
// be written, options that cannot be kept and texts that cannot be shown are errors.
#include "files/temp_folder.h"
#include "support/child_process.h"
#include "support/sim_image.h"
#include "support/sim_process.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace gw {
namespace {

namespace fs = std::filesystem;
using testing::ProgramResult;
using testing::runProgram;
using testing::SimImage;
using testing::SimProcess;
using test::readText;
using test::writeText;

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class ValueFilesCli : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    }
    ProgramResult cli(const SimProcess& sim, std::vector<std::string> args) {
        args.insert(args.begin(), {"--pid", sim.pidText()});
        return runProgram(GW_CLI_PATH, args);
    }
    std::string path(const std::string& name) const { return (folder / name).string(); }

    test::TempFolder folder;
};

// Off track, `read all` used to save zeros for the engine and on-track pages; a later `write all` on
// track wrote them into the car.
TEST_F(ValueFilesCli, ReadAllLeavesOutThePagesItCouldNotRead) {
    SimProcess sim({"--release", "7D", "--state", "idle"});
    ASSERT_TRUE(sim.ready());
    const ProgramResult all = cli(sim, {"read", "all", "-o", path("all.gw")});
    EXPECT_EQ(all.exitCode, 1);
    EXPECT_TRUE(contains(all.err, "Engine and the on-track values were not read and left out")) << all.err;
    const std::string text = readText(folder / "all.gw");
    EXPECT_TRUE(contains(text, "[CarType]"));
    EXPECT_TRUE(contains(text, "[DemoEngine]"));
    EXPECT_TRUE(contains(text, "[DemoWheels]"));
    EXPECT_FALSE(contains(text, "[Engine]")) << text;
    EXPECT_FALSE(contains(text, "[OnTrack]")) << text;

    // Nothing read, no file.
    EXPECT_EQ(cli(sim, {"read", "engine", "-o", path("engine.gw")}).exitCode, 1);
    EXPECT_FALSE(fs::exists(folder / "engine.gw"));
}

// A whole number in a float field loads as that number, a missing key keeps the game's value (the CLI
// used to write 0 for it and tick cTurbo), and one line names the missing keys.
TEST_F(ValueFilesCli, MissingKeysKeepTheGamesValuesAndWholeNumbersLoad) {
    SimProcess sim({"--release", "7D", "--state", "track"});
    ASSERT_TRUE(sim.ready());
    const ProgramResult engine = cli(sim, {"read", "engine"});
    ASSERT_EQ(engine.exitCode, 0) << engine.err;
    writeText(folder / "part.gw", "[Engine]\r\nveTurboLag=2\r\nveTurboPressure=1e0\r\nseCylinders=6\r\n");
    const ProgramResult written = cli(sim, {"write", "engine", path("part.gw")});
    ASSERT_EQ(written.exitCode, 0) << written.err;
    EXPECT_TRUE(contains(written.err, "9 values were not in the file and kept their values: veDisplacement, "
                                      "veResistance, veInertia, seRedline, seIdle, seEngineHealth, cTurbo, "
                                      "cEngineFreeze and cbEngineType."))
        << written.err;
    std::string expected = test::withIniValue(engine.out, "veTurboLag", "00000000000000800040");
    expected = test::withIniValue(expected, "veTurboPressure", "0000000000000080FF3F");
    expected = test::withIniValue(expected, "seCylinders", "6");
    EXPECT_EQ(cli(sim, {"read", "engine"}).out, expected);
}

// A value of no kind, or an integer beyond its field's range, is refused with the key named, and the
// game keeps every byte.
TEST_F(ValueFilesCli, UnreadableValuesAreRefusedAndWriteNothing) {
    SimProcess sim({"--release", "7D", "--state", "track"});
    ASSERT_TRUE(sim.ready());
    const struct {
        const char* line;
        const char* expected;
    } cases[] = {
        {"veTurboLag=abc", "the value \"abc\" of the key \"veTurboLag\" in the section [Engine] is not a valid "
                           "floating point value"},
        {"veTurboLag=", "of the key \"veTurboLag\" in the section [Engine] is not a valid floating point value"},
        {"veTurboLag=0000000000000080FF3F00000000", "is not a valid floating point value"},
        {"seRedline=-1", "the value \"-1\" of the key \"seRedline\" in the section [Engine] is not a valid "
                         "integer value from 0 to 99000"},
        {"seRedline=", "of the key \"seRedline\" in the section [Engine] is not a valid integer value"},
        {"cTurbo=", "of the key \"cTurbo\" in the section [Engine] is not a valid boolean value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        writeText(folder / "bad.gw", std::string("[Engine]\r\n") + c.line + "\r\nseCylinders=6\r\n");
        const SimImage before = SimImage::of(sim.pid());
        const ProgramResult result = cli(sim, {"write", "engine", path("bad.gw")});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_TRUE(contains(result.err, c.expected)) << result.err;
        EXPECT_EQ(before.differences(SimImage::of(sim.pid())), "");
    }
}

TEST_F(ValueFilesCli, NamesAreUsedAsGivenAndOnlyValueFilesAreMergedInto) {
    SimProcess sim({"--release", "7D", "--state", "track"});
    ASSERT_TRUE(sim.ready());
    // No ".ini" is added, reading or writing.
    ASSERT_EQ(cli(sim, {"read", "cartypes", "-o", path("types")}).exitCode, 0);
    EXPECT_TRUE(fs::exists(folder / "types"));
    EXPECT_FALSE(fs::exists(folder / "types.ini"));
    EXPECT_EQ(cli(sim, {"write", "cartypes", path("types")}).exitCode, 0);
    // "-" is standard output.
    const ProgramResult out = cli(sim, {"read", "cartypes", "-o", "-"});
    EXPECT_EQ(out.exitCode, 0);
    EXPECT_EQ(out.out, readText(folder / "types"));
    EXPECT_FALSE(fs::exists(fs::current_path() / "-"));
    EXPECT_FALSE(fs::exists(fs::current_path() / "-.ini"));
    const ProgramResult defaults = cli(sim, {"defaults", "demo-wheels", "-o", "-"});
    EXPECT_EQ(defaults.exitCode, 0);
    EXPECT_EQ(defaults.out.rfind("[DemoWheels]", 0), 0u);

    // A positions file, a picture and a text of another kind are no value files to merge into.
    ASSERT_EQ(cli(sim, {"position", "save", "1", path("BL1.gw7Dcp")}).exitCode, 0);
    writeText(folder / "picture.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    writeText(folder / "passwd", "root:x:0:0:root:/root:/bin/bash\n");
    writeText(folder / "notes.gw", "; my car\r\n[Engine]\r\nseRedline=7000\r\n");
    for (const char* name : {"BL1.gw7Dcp", "picture.png", "passwd"}) {
        SCOPED_TRACE(name);
        const std::string before = readText(folder / name);
        const ProgramResult result = cli(sim, {"read", "cartypes", "-o", path(name)});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_TRUE(contains(result.err, "so it is no value file to save into")) << result.err;
        EXPECT_EQ(readText(folder / name), before);
    }
    ASSERT_EQ(cli(sim, {"read", "cartypes", "-o", path("notes.gw")}).exitCode, 0);
    const std::string merged = readText(folder / "notes.gw");
    EXPECT_EQ(merged.rfind("; my car\r\n[Engine]\r\nseRedline=7000\r\n", 0), 0u) << merged.substr(0, 80);
    EXPECT_TRUE(contains(merged, "[CarType]\r\nveWeight1="));
}

// The 0.7 table holds CC, idle, torque and power only: the other car-type keys used to come out as 0
// without a game, or as the game's present values with one.
TEST_F(ValueFilesCli, DefaultsHoldOnlyFactoryValues) {
    SimProcess sim({"--release", "7D", "--state", "track"});
    ASSERT_TRUE(sim.ready());
    const ProgramResult types = cli(sim, {"defaults", "cartypes"});
    ASSERT_EQ(types.exitCode, 0) << types.err;
    EXPECT_TRUE(contains(types.out, "veTorque0=")) << types.out;
    EXPECT_TRUE(contains(types.out, "seIdle0=1000"));
    for (const char* key : {"veWeight0=", "veResistance5=", "veInertia11=", "veTurbo0=", "seGearsMin0=", "cbDrivetrain0="})
        EXPECT_FALSE(contains(types.out, key)) << key;

    SimProcess old({"--release", "6R", "--state", "track"});
    ASSERT_TRUE(old.ready());
    const ProgramResult old06 = cli(old, {"defaults", "cartypes"});
    ASSERT_EQ(old06.exitCode, 0) << old06.err;
    EXPECT_TRUE(contains(old06.out, "veWeight0=0098999999999999FC3F")) << old06.out;
}

// "Freeze car!" with no data folder to keep the game's code in: no later call could unfreeze the car,
// so the call refuses (it used to freeze it and exit 0).
TEST_F(ValueFilesCli, FreezingWithoutADataFolderIsRefused) {
    SimProcess sim({"--release", "7D", "--state", "track"});
    ASSERT_TRUE(sim.ready());
    writeText(folder / "file", "");
    setenv("XDG_DATA_HOME", (folder / "file" / "data").c_str(), 1);
    const SimImage before = SimImage::of(sim.pid());
    const ProgramResult result = cli(sim, {"patch", "freeze-car", "on"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(contains(result.err, "The car was not frozen")) << result.err;
    EXPECT_EQ(before.differences(SimImage::of(sim.pid())), "");
    EXPECT_TRUE(contains(cli(sim, {"patch"}).out, "freeze-car: off"));
}

// Output that cannot be written is a failure with the reason: a backup to a full disk is no backup.
TEST_F(ValueFilesCli, OutputThatCannotBeWrittenIsAFailure) {
    const std::string command = std::string("exec '") + GW_CLI_PATH + "' --pid 999999999 defaults cartypes > /dev/full";
    const ProgramResult full = runProgram("/bin/sh", {"-c", command});
    EXPECT_EQ(full.exitCode, 1);
    EXPECT_TRUE(contains(full.err, "cannot write standard output: No space left on device")) << full.err;
    const ProgramResult help = runProgram("/bin/sh", {"-c", std::string("exec '") + GW_CLI_PATH + "' help > /dev/full"});
    EXPECT_EQ(help.exitCode, 1);
}

TEST_F(ValueFilesCli, OptionsThatCannotBeKeptAreRefused) {
    for (const char* wait : {"inf", "nan", "1e300", "-1", "soon"}) {
        SCOPED_TRACE(wait);
        const ProgramResult result = runProgram(GW_CLI_PATH, {"--wait", wait, "status"});
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_TRUE(contains(result.err, "--wait needs a number of seconds from 0 to 604800")) << result.err;
    }
    ProgramResult result = runProgram(GW_CLI_PATH, {"--pid", "999999999", "status"});
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_TRUE(contains(result.err, "gearwick-cli: process 999999999 does not exist")) << result.err;
    result = runProgram(GW_CLI_PATH, {"--pid", std::to_string(::getpid()), "status"});
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_TRUE(contains(result.err, "is not lfs.exe")) << result.err;
    // watch used to wait for ever for a process that does not exist.
    writeText(folder / "w.gw", "[Engine]\r\nseRedline=7000\r\n");
    result = runProgram(GW_CLI_PATH, {"--pid", "999999999", "watch", "--apply", path("w.gw")}, std::chrono::seconds(20));
    EXPECT_EQ(result.exitCode, 3);
    // The command line is checked before the game: wrong is exit 2 with or without one.
    for (const std::vector<std::string>& patch : {std::vector<std::string>{"patch", "warp", "on"},
                                                 {"patch", "pit-speed", "5"}, {"patch", "drivetrain", "sideways"},
                                                 {"patch", "abs", "maybe"}}) {
        std::vector<std::string> args = {"--pid", "999999999"};
        args.insert(args.end(), patch.begin(), patch.end());
        EXPECT_EQ(runProgram(GW_CLI_PATH, args).exitCode, 2) << patch[1];
    }
}

TEST_F(ValueFilesCli, TwoGamesAreNamedOnce) {
    SimProcess first({"--release", "7D", "--state", "track"});
    SimProcess second({"--release", "6R", "--state", "track"});
    ASSERT_TRUE(first.ready() && second.ready());
    const ProgramResult result = runProgram(GW_CLI_PATH, {"status"});
    // Games of other tests may run beside these two.
    EXPECT_TRUE(contains(result.err, " games found, using pid ")) << result.err;
    EXPECT_TRUE(contains(result.err, "; choose with --pid\n")) << result.err;
    EXPECT_FALSE(contains(cli(first, {"status"}).err, "games found"));
}

TEST_F(ValueFilesCli, MessagesThatCannotBeShownWholeAreRefused) {
    const std::string fits(43, 'x');
    ProgramResult result = runProgram(GW_CLI_PATH, {"--pid", "999999999", "message", fits + "y"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(contains(result.err, "the text is 44 characters long; 43 fit")) << result.err;
    result = runProgram(GW_CLI_PATH, {"--pid", "999999999", "message", "snow \xE2\x98\x83"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(contains(result.err, "\"\xE2\x98\x83\" has no place in Windows-1252")) << result.err;
    // One that fits goes on to look for the game.
    EXPECT_EQ(runProgram(GW_CLI_PATH, {"--pid", "999999999", "message", fits}).exitCode, 3);
    // The help is wrapped to the terminal: the words may stand on two lines.
    std::string help = runProgram(GW_CLI_PATH, {"help", "message"}).out;
    std::replace(help.begin(), help.end(), '\n', ' ');
    EXPECT_TRUE(contains(help, "43 characters")) << help;
}

// Well-formed UTF-8, each sequence whole.
bool validUtf8(const std::string& text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        i += length;
    }
    return true;
}

// A map file whose name and lines are in another encoding is quoted in the JSON as valid UTF-8.
TEST_F(ValueFilesCli, JsonIsUtf8WhateverTheMapFilesHold) {
    const fs::path maps = folder / "data" / "Gearwick" / "maps";
    fs::create_directories(maps);
    writeText(maps / "caf\xE9.gwmap", "[Release]\nCode=Z\xE9\nbroken line \xFF\xFE\n");
    for (const std::vector<std::string>& args : {std::vector<std::string>{"map", "list", "--json"},
                                                std::vector<std::string>{"--pid", "999999999", "status", "--json"}}) {
        const ProgramResult result = runProgram(GW_CLI_PATH, args);
        SCOPED_TRACE(args[args.size() - 2]);
        EXPECT_TRUE(contains(result.out, "\xEF\xBF\xBD")) << result.out;
        EXPECT_TRUE(validUtf8(result.out)) << result.out;
    }
    // status names the refused file by its parts, under a key a script can address.
    const ProgramResult status = runProgram(GW_CLI_PATH, {"--pid", "999999999", "status", "--json"});
    EXPECT_TRUE(contains(status.out, "\"refused_maps\":[{\"file\":\"")) << status.out;
    EXPECT_TRUE(contains(status.out, "\"line\":2,\"key\":\"Code\",\"reason\":\"\\\"Z\xEF\xBF\xBD\\\" is not a code"))
        << status.out;
    EXPECT_FALSE(contains(status.out, "refused maps")) << status.out;
}

}  // namespace
}  // namespace gw
