/*
 * Tests how the game's configuration file is set up for OutSim. planOutSimConfig rewrites or adds
 * the OutSim lines so they point at loopback on a given port. It also reports the changes and any
 * other program's target already set. writeOutSimConfig replaces the file whole and keeps a backup
 * of the text from before the first change. All tests work on text in memory, except the last,
 * which uses real files in a temporary folder for each process.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "game/outsim_config.h"
#include "platform/safe_file.h"

namespace gw {
namespace {

// CRLF line ends, zeroed OutSim values and lines of other settings around them.
constexpr std::string_view kStockCfg =
    "Game Version 0.7F\r\n"
    "OutSim Mode 0\r\n"
    "OutSim Delay 1\r\n"
    "OutSim IP 0.0.0.0\r\n"
    "OutSim Port 0\r\n"
    "OutSim ID 0\r\n"
    "OutSim Opts 0\r\n"
    "OutGauge Mode 0\r\n"
    "Skin Colour 3\r\n";

TEST(OutSimConfig, ChangesOnlyTheOutSimLinesInPlaceKeepingLineBreaks) {
    // Mode, IP, Port and Opts are rewritten where they stand; Delay, ID and the other lines stay
    // as they were, CRLF included.
    const OutSimConfigPlan plan = planOutSimConfig(kStockCfg, 29998);
    EXPECT_EQ(plan.content,
              "Game Version 0.7F\r\n"
              "OutSim Mode 1\r\n"
              "OutSim Delay 1\r\n"
              "OutSim IP 127.0.0.1\r\n"
              "OutSim Port 29998\r\n"
              "OutSim ID 0\r\n"
              "OutSim Opts 3d\r\n"
              "OutGauge Mode 0\r\n"
              "Skin Colour 3\r\n");
    // describeChanges lists each changed line as a - and + pair, ended by plain line feeds.
    EXPECT_EQ(describeChanges(plan),
              "- OutSim Mode 0\n+ OutSim Mode 1\n- OutSim IP 0.0.0.0\n+ OutSim IP 127.0.0.1\n"
              "- OutSim Port 0\n+ OutSim Port 29998\n- OutSim Opts 0\n+ OutSim Opts 3d\n");
    EXPECT_TRUE(plan.otherTarget.empty());
    // Done once, there is nothing more to do.
    EXPECT_TRUE(planOutSimConfig(plan.content, 29998).changes.empty());
    EXPECT_EQ(readOutSimLines(plan.content).opts, 0x3Du);
}

TEST(OutSimConfig, AddsMissingLinesAfterTheLastOutSimLineOrAtTheEnd) {
    // The absent Delay, IP, Port and Opts go right after OutSim Mode 1 and before B 2, using the
    // file's line feeds; OutSim ID is not added. With no OutSim line at all they go at the end
    // with CRLF, and the last line gains a line end.
    EXPECT_EQ(planOutSimConfig("A 1\nOutSim Mode 1\nB 2", 30000).content,
              "A 1\nOutSim Mode 1\nOutSim Delay 1\nOutSim IP 127.0.0.1\nOutSim Port 30000\nOutSim Opts 3d\nB 2");
    EXPECT_EQ(planOutSimConfig("A 1", 30000).content,
              "A 1\r\nOutSim Mode 1\r\nOutSim Delay 1\r\nOutSim IP 127.0.0.1\r\nOutSim Port 30000\r\nOutSim Opts 3d\r\n");
}

TEST(OutSimConfig, RecognisesAnotherProgramsOutSimAndKeepsItsBlocks) {
    struct Case {
        std::string_view cfg;
        std::string other;
    };
    for (const Case& c : {Case{"OutSim Mode 1\nOutSim IP 192.168.1.20\nOutSim Port 4123\nOutSim Opts ff\n", "192.168.1.20:4123"},
                          Case{"OutSim IP 127.0.0.1\nOutSim Port 4123\n", "127.0.0.1:4123"},
                          Case{"OutSim IP 10.0.0.2\nOutSim Port 29998\n", "10.0.0.2:29998"},
                          Case{"OutSim IP 127.0.0.1\nOutSim Port 29998\n", ""},
                          Case{"OutSim Port 0\n", ""}}) {
        const OutSimConfigPlan plan = planOutSimConfig(c.cfg, 29998);
        EXPECT_EQ(plan.otherTarget, c.other) << c.cfg;
    }
    // An existing Opts value is read as hex, so ff gives 0xFF.
    EXPECT_EQ(planOutSimConfig("OutSim Opts ff\n", 29998).opts, 0xFFu);
}

TEST(OutSimConfig, WritesWholeAndKeepsTheFirstBackup) {
    // One folder per process, cleared first, so runs at the same time or after a failed run start
    // empty.
    const auto folder = std::filesystem::temp_directory_path() / ("gw_outsim_cfg_" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const auto cfg = folder / kGameConfigFileName;
    { std::ofstream(cfg, std::ios::binary) << kStockCfg; }
    const auto read = [](const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    const OutSimConfigPlan plan = planOutSimConfig(kStockCfg, 29998);
    EXPECT_TRUE(writeOutSimConfig(cfg, std::string(kStockCfg), plan).written);
    EXPECT_EQ(read(cfg), plan.content);
    // The first write keeps the stock text as the backup.
    EXPECT_EQ(read(folder / kGameConfigBackupName), kStockCfg);
    EXPECT_EQ(readOutSimOpts(folder), 0x3Du);

    // A later change leaves the backup of the file before Gearwick's first change alone.
    const OutSimConfigPlan again = planOutSimConfig(plan.content, 30001);
    EXPECT_TRUE(writeOutSimConfig(cfg, plan.content, again).written);
    EXPECT_EQ(read(folder / kGameConfigBackupName), kStockCfg);

    // A backup that cannot be made stops the change.
    std::filesystem::remove(folder / kGameConfigBackupName);
    std::filesystem::create_directory(folder / kGameConfigBackupName);
    const OutSimConfigWrite refused = writeOutSimConfig(cfg, again.content, planOutSimConfig(again.content, 30002));
    EXPECT_FALSE(refused.written);
    EXPECT_NE(refused.error.find("backup"), std::string::npos);
    EXPECT_EQ(read(cfg), again.content);
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace gw
