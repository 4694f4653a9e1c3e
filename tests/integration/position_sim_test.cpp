// Teleport positions against gearwick-sim: a position saved from the car loads again (from the CLI and
// through a positions file with its lamps), and the car's position moves while it drives, comes back
// with a load and stands still while the car is frozen.
#include "app/app_model.h"
#include "files/positions_file.h"
#include "game/locations.h"
#include "hotkeys/teleport_slots.h"
#include "platform/linux/procfs_process_list.h"
#include "support/child_process.h"
#include "support/sim_process.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace gw {
namespace {

namespace fs = std::filesystem;
using testing::runProgram;
using testing::SimProcess;
using namespace std::chrono_literals;

// Swallows the messages that TeleportSlots would show in the game.
class NoMessages final : public GameMessenger {
public:
    void showGameMessage(std::string_view) override {}
};

// The simulator seen through the program's own application model.
class AttachedApp {
public:
    // processes is declared before app, so it is constructed before app is given it. restrictTo
    // keeps the model from attaching to other tests' simulators, and one supervisor tick runs
    // before any position read.
    explicit AttachedApp(const SimProcess& sim) : app(processes) {
        app.gameLink().restrictTo(static_cast<ProcessId>(sim.pid()));
        app.supervisorTick();
    }
    // Reads the car's position block at the location that carPosition works out from the map and
    // the current place. A failed read fails the test and returns the zeroed block.
    PositionBlock position() {
        PositionBlock block{};
        EXPECT_TRUE(app.memory().readInto(carPosition(app.map(), app.place()), block));
        return block;
    }

    ProcfsProcessList processes;
    AppModel app;
};

class PositionsOnSim : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("gw-positions-" + std::to_string(getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        // The freeze-car patch keeps the game's code in the data folder.
        setenv("XDG_DATA_HOME", folder.c_str(), 1);
    }
    void TearDown() override { fs::remove_all(folder); }

    testing::ProgramResult cli(const SimProcess& sim, std::vector<std::string> args) {
        args.push_back("--pid");
        args.push_back(sim.pidText());
        return runProgram(GW_CLI_PATH, args);
    }

    fs::path folder;
};

TEST_F(PositionsOnSim, ASavedSlotLoadsAgainFromTheCli) {
    // Both a 0.6 and a 0.7 release are tried, each with its own positions file name.
    for (const char* release : {"6T", "7D"}) {
        SimProcess sim({"--release", release, "--state", "track", "--drive", "dyno"});
        ASSERT_TRUE(sim.ready());
        const fs::path file = folder / (std::string("BL1.gw") + release + "cp");
        auto result = cli(sim, {"position", "save", "3", file.string()});
        ASSERT_EQ(result.exitCode, 0) << result.err;
        // A successful save prints nothing on stderr.
        EXPECT_EQ(result.err, "");
        result = cli(sim, {"position", "load", "3", file.string()});
        EXPECT_EQ(result.exitCode, 0) << release << ": " << result.err;
        EXPECT_EQ(result.out, "Loaded position 3\n");
    }
}

TEST_F(PositionsOnSim, AFailedSaveLeavesNoFile) {
    SimProcess sim({"--release", "7D", "--state", "garage"});
    ASSERT_TRUE(sim.ready());
    const fs::path file = folder / "BL1.gw7Dcp";
    const auto result = cli(sim, {"position", "save", "2", file.string()});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "gearwick-cli: You must be on track.\n");
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(PositionsOnSim, ASavedFileLoadsWithTheLampsOfTheFilledSlotsOn) {
    // The car drives on the dyno, and the 150 ms pauses let it move between the saves.
    SimProcess sim({"--release", "7D", "--state", "track", "--drive", "dyno", "--slot", "31"});
    ASSERT_TRUE(sim.ready());
    AttachedApp attached(sim);
    NoMessages messages;
    TeleportSlots saved(attached.app, messages);
    for (const int slot : {2, 5, 9}) {
        saved.savePositionSlot(slot);
        std::this_thread::sleep_for(150ms);
    }
    const fs::path file = folder / "BL1.gw7Dcp";
    // writePositionsFile returns an error only on failure, so an empty optional means the file was
    // written.
    ASSERT_FALSE(writePositionsFile(file, saved.slots()).has_value());

    TeleportSlots loaded(attached.app, messages);
    const PositionsFileRead read = readPositionsFile(file);
    ASSERT_TRUE(read.slots.has_value());
    loaded.loadSlots(*read.slots);
    // After loading, only the lamps of the three saved slots are lit.
    for (int n = 1; n <= 9; ++n) EXPECT_EQ(loaded.lit(n), n == 2 || n == 5 || n == 9) << "lamp " << n;
    // slots() counts from 0, so index 1 is slot 2 and index 4 is slot 5.
    EXPECT_NE(loaded.slots()[1], loaded.slots()[4]) << "the car moved between the saves";
}

TEST_F(PositionsOnSim, TheCarDrivesOnComesBackWithALoadAndStaysWhenFrozen) {
    SimProcess sim({"--release", "7D", "--state", "track", "--drive", "dyno"});
    ASSERT_TRUE(sim.ready());
    AttachedApp attached(sim);
    const fs::path file = folder / "BL1.gw7Dcp";
    ASSERT_EQ(cli(sim, {"position", "save", "1", file.string()}).exitCode, 0);
    // Index 0 of the file's slots is slot 1.
    const PositionBlock saved = readPositionsFile(file).slots.value()[0];
    std::this_thread::sleep_for(300ms);
    // After 300 ms of driving, the car has left the saved position.
    EXPECT_NE(attached.position(), saved);

    // Stopped, so nothing moves the car after the load puts it back.
    ASSERT_TRUE(sim.send("drive idle"));
    ASSERT_EQ(sim.readLine(), "ok drive idle");
    ASSERT_EQ(cli(sim, {"position", "load", "1", file.string()}).exitCode, 0);
    // The load writes back the saved block exactly.
    EXPECT_EQ(attached.position(), saved);

    // The car is frozen and then driving resumes. The position must still be the saved one after
    // 300 ms.
    const auto frozen = cli(sim, {"patch", "freeze-car", "on"});
    ASSERT_EQ(frozen.exitCode, 0) << frozen.err;
    ASSERT_TRUE(sim.send("drive dyno"));
    ASSERT_EQ(sim.readLine(), "ok drive dyno");
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(attached.position(), saved);
}

}  // namespace
}  // namespace gw
