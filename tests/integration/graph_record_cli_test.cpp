// gearwick-cli record against gearwick-sim: a dyno pull recorded to CSV, stopped by the redline, with
// the peaks of the simulator's torque curve; and the recorder's timeout and command-line errors.
#include "game/game_link.h"
#include "game/locations.h"
#include "game/memory_map.h"
#include "game/release.h"
#include "platform/linux/procfs_process_list.h"
#include "tweaks/freeze_car_code.h"
#include "support/child_process.h"
#include "support/sim_process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace gw {
namespace {

namespace fs = std::filesystem;
using testing::runProgram;
using testing::SimProcess;

// The simulator's torque curve (its drive model documents it): one peak of 200 Nm at 5000 RPM.
double simTorque(double rpm) { return 200.0 - (rpm - 5000.0) * (rpm - 5000.0) / 90000.0; }

// Gives each test its own empty folder and points XDG_DATA_HOME at it for the CLI runs the test
// starts. TearDown undoes both.
class RecordCli : public ::testing::Test {
protected:
    void SetUp() override {
        // The pid and test name keep the folders of parallel runs and of other tests apart, e.g.
        // /tmp/gw_record_1234_JsonGivesThePeaksAsNumbers.
        folder_ = fs::temp_directory_path() / ("gw_record_" + std::to_string(::getpid()) + "_" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears whatever an earlier run with the same pid and name left.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        // The recorder keeps what it learns of the game's code in the data folder: here, not the user's.
        ::setenv("XDG_DATA_HOME", folder_.c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("XDG_DATA_HOME");
        fs::remove_all(folder_);
    }

    // Reads the first line into header, then splits each further line on commas into doubles. An
    // empty cell between commas becomes NaN, so "3000,,60" gives {3000, NaN, 60}. A cell that is
    // not a number makes std::stod throw.
    static std::vector<std::vector<double>> readRows(const fs::path& path, std::string& header) {
        std::ifstream in(path);
        std::getline(in, header);
        std::vector<std::vector<double>> rows;
        for (std::string line; std::getline(in, line);) {
            std::vector<double> row;
            std::stringstream cells(line);
            for (std::string cell; std::getline(cells, cell, ',');) row.push_back(cell.empty() ? NAN : std::stod(cell));
            rows.push_back(row);
        }
        return rows;
    }

    fs::path folder_;
};

TEST_F(RecordCli, DynoPullStopsOnTheRedlineWithTheCurvesPeaks) {
    // The car starts idle so the dyno pull begins only on the command sent below.
    SimProcess sim({"--release", "7D", "--drive", "idle"});
    ASSERT_TRUE(sim.ready());
    // The pull starts a second after the mode does, so the recorder sees all of it.
    ASSERT_TRUE(sim.send("drive dyno"));
    // The simulator answers each command with a line. Waiting for it means dyno mode is on before
    // the recorder starts.
    ASSERT_EQ(sim.readLine(), std::optional<std::string>("ok drive dyno"));

    const fs::path csv = folder_ / "dyno.csv";
    const auto result = runProgram(GW_CLI_PATH, {"--pid", sim.pidText(), "record", "--preset", "dyno", "--timeout",
                                                 "30", "-o", csv.string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;

    // The whole stdout must match. Power is torque times rpm over 9548.8, and torque times rpm
    // from simTorque peaks where 3·rpm² − 20000·rpm + 7000000 = 0. That is about 6296 RPM, with
    // about 181.3 Nm and 119.6 kW, printed as 120 kW or 160 bhp. The 200 Nm peak prints as 148
    // lbft.
    const std::regex expected(
        "Charting stopped \\(RPMs\\)\\.\n"
        "Max HP: 120 kW \\(160 bhp\\) @ (\\d+) RPM\n"
        "Max Tq: 200 Nm \\(148 lbft\\) @ (\\d+) RPM\n");
    std::smatch match;
    ASSERT_TRUE(std::regex_match(result.out, match, expected)) << result.out;
    // Power peaks near 6296 RPM and torque at 5000; a sample lands every 12.5 RPM or so.
    EXPECT_NEAR(std::stod(match[1]), 6296.0, 40.0);
    EXPECT_NEAR(std::stod(match[2]), 5000.0, 40.0);

    std::string header;
    const auto rows = readRows(csv, header);
    EXPECT_EQ(header, "rpm,torque_nm,power_kw");
    // More than 100 rows, starting below 2100 RPM, show the recorder caught the pull from its
    // start.
    ASSERT_GT(rows.size(), 100u);
    EXPECT_LT(rows.front()[0], 2100.0);
    // Stopped at the first sample past 7000 - 100.
    EXPECT_GT(rows.back()[0], 6900.0);
    // The upper bound of 6960 fails a recorder that keeps sampling well past that point.
    EXPECT_LT(rows.back()[0], 6960.0);
    // Every row needs three numeric cells, and rpm must not fall from one row to the next. Torque
    // follows the curve within 1 Nm, e.g. 3500 RPM gives 200 − 1500²/90000 = 175 Nm. Power matches
    // torque within 0.01 kW, e.g. 175 Nm at 3500 RPM gives 64.14 kW.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        ASSERT_EQ(rows[i].size(), 3u) << i;
        if (i > 0) {
            EXPECT_GE(rows[i][0], rows[i - 1][0]) << i;
        }
        EXPECT_NEAR(rows[i][1], simTorque(rows[i][0]), 1.0) << i;
        EXPECT_NEAR(rows[i][2], rows[i][1] * rows[i][0] / 9548.8, 0.01) << i;
    }

    // The dyno froze the car while it recorded (learning the game's own code on the way) and left it
    // as it was.
    EXPECT_TRUE(fs::exists(folder_ / "Gearwick" / kFreezeCarCodeFileName));
    // A separate link reads the game after the recorder ended. The site must not hold 0x90, the
    // byte the signal test below waits for while the car is frozen.
    ProcfsProcessList processes;
    GameLink link(processes);
    link.restrictTo(static_cast<ProcessId>(sim.pid()));
    ASSERT_TRUE(link.discover());
    const MemoryMap map = memoryMapFor(builtInRelease("7D"));
    EXPECT_NE(link.memory().readByte(absoluteEntry(map.FreezeCarSite1)), 0x90);
}

// The same pull as above. Here --json turns stdout into one JSON line with the stop reason, the
// point count and both peaks to one decimal.
TEST_F(RecordCli, JsonGivesThePeaksAsNumbers) {
    SimProcess sim({"--release", "7D", "--drive", "idle"});
    ASSERT_TRUE(sim.ready());
    ASSERT_TRUE(sim.send("drive dyno"));
    ASSERT_EQ(sim.readLine(), std::optional<std::string>("ok drive dyno"));
    const fs::path csv = folder_ / "dyno.csv";
    const auto result = runProgram(GW_CLI_PATH, {"--pid", sim.pidText(), "record", "--preset", "dyno", "--timeout",
                                                 "30", "--json", "-o", csv.string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::regex expected(
        "\\{\"stopped\":\"RPMs\",\"points\":\\d+,"
        "\"peak_torque\":\\{\"value\":(\\d+\\.\\d),\"unit\":\"Nm\",\"rpm\":(\\d+)\\},"
        "\"peak_power\":\\{\"value\":(\\d+\\.\\d),\"unit\":\"kW\",\"rpm\":(\\d+)\\}\\}\n");
    std::smatch match;
    ASSERT_TRUE(std::regex_match(result.out, match, expected)) << result.out;
    // Expects 200 Nm at 5000 RPM and about 120 kW at about 6296 RPM, the same peaks worked out for
    // the text output.
    EXPECT_NEAR(std::stod(match[1]), 200.0, 1.0);
    EXPECT_NEAR(std::stod(match[2]), 5000.0, 40.0);
    EXPECT_NEAR(std::stod(match[3]), 120.0, 1.0);
    EXPECT_NEAR(std::stod(match[4]), 6296.0, 40.0);
}

TEST_F(RecordCli, ImperialTimeoutAndErrors) {
    // The car stays idle throughout, so no preset that waits for a moving car ever begins.
    SimProcess sim({"--release", "6V", "--drive", "idle"});
    ASSERT_TRUE(sim.ready());
    const fs::path csv = folder_ / "rpm.csv";
    // The car stands still: the rpm preset never starts, so nothing is recorded and no file written.
    auto result = runProgram(GW_CLI_PATH, {"--pid", sim.pidText(), "record", "--preset", "rpm", "--timeout", "0.3",
                                           "--imperial", "-o", csv.string()});
    // A run that ended with nothing recorded exits 1, with the stop reason on stdout and the
    // explanation on stderr.
    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_EQ(result.out, "Charting stopped (timeout).\n");
    EXPECT_NE(result.err.find("nothing was recorded"), std::string::npos) << result.err;
    EXPECT_FALSE(fs::exists(csv));

    // Without -o the command line is rejected with exit 2.
    result = runProgram(GW_CLI_PATH, {"--pid", sim.pidText(), "record", "--preset", "dyno"});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.err.find("-o FILE.csv is required"), std::string::npos) << result.err;
    // The drag preset also ends with exit 2.
    result = runProgram(GW_CLI_PATH, {"--pid", sim.pidText(), "record", "--preset", "drag", "-o", csv.string()});
    EXPECT_EQ(result.exitCode, 2);

    ASSERT_TRUE(sim.send("state garage"));
    // Waiting for the reply makes sure the state changed before the recorder looks.
    ASSERT_TRUE(sim.readLine().has_value());
    result = runProgram(GW_CLI_PATH, {"--pid", sim.pidText(), "record", "--preset", "race", "-o", csv.string()});
    // Off track, the race preset stops at once with exit 1, without waiting for a timeout.
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "Charting stopped (not on track).\n");

    // The output folder does not exist, yet the error is the one for an empty run: with nothing
    // recorded, no write is tried.
    result = runProgram(GW_CLI_PATH, {"--pid", sim.pidText(), "record", "--preset", "race", "--timeout", "0.1", "-o",
                                      (folder_ / "missing" / "x.csv").string()});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("nothing was recorded"), std::string::npos) << result.err;
}

TEST_F(RecordCli, ASignalEndsTheRecordingInGoodOrderAndNothingRecordedReplacesNoFile) {
    SimProcess sim({"--release", "7D", "--drive", "idle"});
    ASSERT_TRUE(sim.ready());
    const fs::path csv = folder_ / "run.csv";
    // A run the user already has. The recorder must leave it byte for byte unless it has rows to
    // put in its place.
    const std::string good = "rpm,torque_nm,power_kw\n3000,190,60\n";
    std::ofstream(csv, std::ios::binary) << good;
    // Reads the whole file back in binary, so the content compares exactly.
    const auto content = [&csv] {
        std::ifstream in(csv, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };

    // Nothing recorded: the file the user has stays as it is.
    auto result = runProgram(GW_CLI_PATH, {"--pid", sim.pidText(), "record", "--preset", "rpm", "--timeout", "0.3",
                                           "-o", csv.string()});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "Charting stopped (timeout).\n");
    EXPECT_NE(result.err.find("nothing was recorded"), std::string::npos) << result.err;
    EXPECT_EQ(content(), good);

    // SIGTERM in the middle of a pull: the car unfrozen as it was found, what was recorded written.
    ASSERT_TRUE(sim.send("drive dyno"));
    ASSERT_EQ(sim.readLine(), std::optional<std::string>("ok drive dyno"));
    // Started in the background so the test can watch the game's memory and signal the recorder
    // mid-pull.
    testing::ChildProcess record(GW_CLI_PATH, {"--pid", sim.pidText(), "record", "--preset", "dyno", "--timeout", "30",
                                               "-o", csv.string()});
    ASSERT_TRUE(record.started());
    // The test's own link reads the freeze site while the recorder works.
    ProcfsProcessList processes;
    GameLink link(processes);
    link.restrictTo(static_cast<ProcessId>(sim.pid()));
    ASSERT_TRUE(link.discover());
    const MemoryMap map = memoryMapFor(builtInRelease("7D"));
    const GameLocation site = absoluteEntry(map.FreezeCarSite1);
    // Polls every 20 ms for up to 10 s until the freeze byte appears, since the recorder attaches
    // and freezes at its own pace.
    const auto frozenBy = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (link.memory().readByte(site) != 0x90 && std::chrono::steady_clock::now() < frozenBy) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_EQ(link.memory().readByte(site), 0x90) << "the dyno freezes the car while it records";
    // Two seconds of pull give enough time for more than the 20 rows checked below.
    std::this_thread::sleep_for(std::chrono::milliseconds(2000));
    // 143 is 128 plus SIGTERM's 15.
    EXPECT_EQ(record.kill(SIGTERM), 143);
    EXPECT_EQ(record.readLine(std::chrono::milliseconds(1000)), std::optional<std::string>("Charting stopped (SIGTERM)."));
    // Ending on the signal must restore the site before the recorder exits.
    EXPECT_NE(link.memory().readByte(site), 0x90);
    std::string header;
    // The partial pull replaced the file written at the start of the test.
    const auto rows = readRows(csv, header);
    EXPECT_EQ(header, "rpm,torque_nm,power_kw");
    EXPECT_GT(rows.size(), 20u);

    // Mid-pull again: a run that cannot be written says why.
    result = runProgram(GW_CLI_PATH, {"--pid", sim.pidText(), "record", "--preset", "rpm", "--timeout", "1", "-o",
                                      (folder_ / "missing" / "x.csv").string()});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("cannot write"), std::string::npos) << result.err;

    // Ctrl+C before anything was recorded: exit 130, and the run just written stays.
    const std::string written = content();
    ASSERT_TRUE(sim.send("drive idle"));
    ASSERT_TRUE(sim.readLine().has_value());
    testing::ChildProcess idle(GW_CLI_PATH, {"--pid", sim.pidText(), "record", "--preset", "rpm", "--timeout", "30",
                                             "-o", csv.string()});
    // 700 ms gives the recorder time to start, while the idle car gives it nothing to record.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    // 130 is 128 plus SIGINT's 2.
    EXPECT_EQ(idle.kill(SIGINT), 130);
    EXPECT_EQ(idle.readLine(std::chrono::milliseconds(1000)), std::optional<std::string>("Charting stopped (SIGINT)."));
    EXPECT_EQ(content(), written);
}

}  // namespace
}  // namespace gw
