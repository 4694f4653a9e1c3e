// gearwick-cli against the game's UDP streams: a dyno recorded from OutSim's drive data (sent by the
// test over the loopback as the game sends it), and outsim-config on a game folder's cfg.txt.
#include "game/outsim_config.h"
#include "platform/udp_socket.h"
#include "support/child_process.h"
#include "support/live_datagrams.h"
#include "support/sim_process.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace gw {
namespace {

namespace fs = std::filesystem;
using testing::runProgram;
using testing::SimProcess;

// Gives a torque curve that peaks at 200 at 5000 RPM: 2000 RPM gives 200 − 9,000,000/90,000 = 100,
// and 7000 RPM gives about 155.6. The recorded CSV is compared against it.
double curveTorque(double rpm) { return 200.0 - (rpm - 5000.0) * (rpm - 5000.0) / 90000.0; }

class LiveDataCli : public ::testing::Test {
protected:
    // Each test gets a folder named after the process and the test, so parallel runs share no
    // config, data or cfg.txt.
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("gw_live_" + std::to_string(::getpid()) + "_" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_ / "config" / "Gearwick");
        fs::create_directories(folder_ / "game");
        ::setenv("XDG_DATA_HOME", folder_.c_str(), 1);
        // The previous XDG_CONFIG_HOME is kept so that TearDown can put it back, while
        // XDG_DATA_HOME is simply unset there.
        oldConfig_ = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
        ::setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
        // A port free now, for the recorder to take.
        port_ = openUdpSocket(0).socket->port();
        // The config file points the recorder at the chosen port and the game folder at
        // folder_/game, which the outsim-config test writes into.
        std::ofstream(folder_ / "config" / "Gearwick" / "gearwick.ini")
            << "[outsim]\nPort=" << port_ << "\n[game]\nFolder=" << (folder_ / "game").string() << "\n";
    }
    void TearDown() override {
        ::unsetenv("XDG_DATA_HOME");
        if (oldConfig_.empty()) {
            ::unsetenv("XDG_CONFIG_HOME");
        } else {
            ::setenv("XDG_CONFIG_HOME", oldConfig_.c_str(), 1);
        }
        fs::remove_all(folder_);
    }
    static std::string read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Other tests' simulators run beside this one: only this process (no game) counts as the game.
    static std::string self() { return std::to_string(::getpid()); }

    fs::path folder_;
    std::string oldConfig_;
    std::uint16_t port_ = 0;
};

TEST_F(LiveDataCli, DynoRecordedFromOutSimDriveDataFollowsTheTorqueCurve) {
    SimProcess sim({"--release", "7D", "--drive", "idle"});
    ASSERT_TRUE(sim.ready());
    std::atomic<bool> done{false};
    // This thread plays the game's side, sending OutSim datagrams from its own socket to the
    // recorder's port.
    std::thread game([&] {
        UdpOpenResult sender = openUdpSocket(0);
        // Once the recorder holds the port, a pull from 2000 to 7000 RPM, then the brake.
        while (!done && openUdpSocket(port_).socket) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // Opening port_ succeeds only while the recorder has not bound it, so the wait above lets
        // the pull start once the recorder is listening.
        for (int step = 0; step <= 400 && !done; ++step) {
            // Steps 0 to 400 take the engine from 2000 to 7000 RPM in steps of 12.5 RPM about 5 ms
            // apart. Engine speed is given in rad/s (RPM ÷ 9.5493), and torque comes from
            // curveTorque.
            const float rpm = 2000.0f + 12.5f * static_cast<float>(step);
            testing::StreamCar car{.speed = 10.0f + 0.1f * static_cast<float>(step),
                                   .engineSpeed = rpm / 9.5493f,
                                   .torque = static_cast<float>(curveTorque(rpm))};
            sender.socket->sendTo(port_, testing::outSimDatagram(kGearwickOutSimOpts, car));
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // After the pull, datagrams with full brake and no throttle repeat until the CLI has
        // returned, and these are what stop the chart.
        while (!done) {
            sender.socket->sendTo(port_, testing::outSimDatagram(kGearwickOutSimOpts, {.speed = 40.0f, .throttle = 0.0f, .brake = 1.0f}));
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    const fs::path csv = folder_ / "dyno.csv";
    const auto result = runProgram(GW_CLI_PATH, {"--pid", sim.pidText(), "record", "--preset", "dyno", "--source",
                                                 "outsim", "--timeout", "30", "-o", csv.string()});
    // done is set only after the CLI returns, so the thread keeps braking for as long as recording
    // may still be running.
    done = true;
    game.join();
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.err.find("Recording from OutSim on UDP port " + std::to_string(port_)), std::string::npos)
        << result.err;
    EXPECT_EQ(result.out.substr(0, result.out.find('\n')), "Charting stopped (brakes).");

    std::ifstream in(csv);
    std::string header;
    std::getline(in, header);
    EXPECT_EQ(header, "rpm,torque_nm,power_kw");
    std::size_t rows = 0;
    for (std::string line; std::getline(in, line); ++rows) {
        double rpm = 0, torque = 0, power = 0;
        ASSERT_EQ(std::sscanf(line.c_str(), "%lf,%lf,%lf", &rpm, &torque, &power), 3) << line;
        // Each row must match curveTorque within 1%, and its power must agree with torque × RPM /
        // 9548.8 (kW from N·m and RPM) within 1%.
        EXPECT_NEAR(torque, curveTorque(rpm), curveTorque(rpm) * 0.01) << line;
        EXPECT_NEAR(power, torque * rpm / 9548.8, power * 0.01) << line;
    }
    // More than 100 of the 401 pull steps must become rows.
    EXPECT_GT(rows, 100u);
}

TEST_F(LiveDataCli, OutSimConfigShowsThenWritesAndLeavesAnotherProgramsOutSimAlone) {
    const fs::path cfg = folder_ / "game" / "cfg.txt";
    const std::string stock = "Game Version 0.7F\r\nOutSim Mode 0\r\nOutSim Port 0\r\nOutSim Opts 0\r\nView 1\r\n";
    std::ofstream(cfg, std::ios::binary) << stock;

    // Without --write the plan is only shown as a diff, and cfg.txt is left byte for byte as it
    // was.
    const auto shown = runProgram(GW_CLI_PATH, {"--pid", self(), "outsim-config"});
    ASSERT_EQ(shown.exitCode, 0) << shown.err;
    EXPECT_NE(shown.out.find("- OutSim Port 0\n+ OutSim Port " + std::to_string(port_)), std::string::npos) << shown.out;
    EXPECT_EQ(read(cfg), stock);

    const auto written = runProgram(GW_CLI_PATH, {"--pid", self(), "outsim-config", "--write"});
    ASSERT_EQ(written.exitCode, 0) << written.err;
    // --write leaves exactly what planOutSimConfig produces for this port, and it backs up the
    // previous content under kGameConfigBackupName.
    EXPECT_EQ(read(cfg), planOutSimConfig(stock, port_).content);
    EXPECT_EQ(read(folder_ / "game" / kGameConfigBackupName), stock);

    const std::string rig = "OutSim Mode 1\nOutSim IP 192.168.1.20\nOutSim Port 4123\n";
    std::ofstream(cfg, std::ios::binary | std::ios::trunc) << rig;
    // When OutSim already goes to another address, the write is refused with exit code 1 and
    // nothing changes, and --take-over overrides this.
    const auto refused = runProgram(GW_CLI_PATH, {"--pid", self(), "outsim-config", "--write"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("OutSim goes to 192.168.1.20:4123; nothing was written"), std::string::npos) << refused.err;
    EXPECT_EQ(read(cfg), rig);
    EXPECT_EQ(runProgram(GW_CLI_PATH, {"--pid", self(), "outsim-config", "--write", "--take-over"}).exitCode, 0);
    EXPECT_EQ(read(cfg), planOutSimConfig(rig, port_).content);

    // While the game runs, cfg.txt is its own.
    std::ofstream(cfg, std::ios::binary | std::ios::trunc) << stock;
    SimProcess sim({"--release", "7D", "--drive", "idle"});
    ASSERT_TRUE(sim.ready());
    // With a simulator running under the given pid, --write is refused and the stock cfg.txt
    // written just before stays unchanged.
    const auto running = runProgram(GW_CLI_PATH, {"--pid", sim.pidText(), "outsim-config", "--write"});
    EXPECT_EQ(running.exitCode, 1);
    EXPECT_NE(running.err.find("the game is running"), std::string::npos) << running.err;
    EXPECT_EQ(read(cfg), stock);
}

}  // namespace
}  // namespace gw
