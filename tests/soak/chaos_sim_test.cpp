// gearwick-sim's chaos: each kind takes hold while it is on (the CLI sees a different game) and the
// game's own memory is whole again once it is off; `exit` ends the simulator by itself.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "files/temp_folder.h"
#include "game/memory_map.h"
#include "game/release.h"
#include "sim/chaos.h"
#include "support/child_process.h"
#include "support/sim_process.h"

namespace gw::test {
namespace {

using gw::testing::ProgramResult;
using gw::testing::runProgram;
using gw::testing::SimProcess;

using gw::sim::kChaosReadOnlyArea;
using gw::sim::kChaosReadOnlySize;
using gw::sim::kHeapBase;
using gw::test::readText;

TEST(SimChaos, EveryKindBendsTheGameAndOffPutsItBack) {
    const TempFolder folder;
    SimProcess sim({"--release", "7D", "--state", "track", "--seed", "7"});
    ASSERT_TRUE(sim.ready());
    const auto cli = [&](std::vector<std::string> args) {
        args.insert(args.begin(), {"--pid", sim.pidText()});
        return runProgram(GW_CLI_PATH, args);
    };
    const std::string sane = (folder / "sane.gw").string();
    ASSERT_EQ(cli({"read", "all", "-o", sane}).exitCode, 0);
    const ProgramResult saneStatus = cli({"status"});
    ASSERT_EQ(saneStatus.exitCode, 0) << saneStatus.err;

    for (const std::string kind : {"unmapped", "readonly", "loop", "garbage", "unterminated", "version", "nan"}) {
        SCOPED_TRACE(kind);
        ASSERT_TRUE(sim.send("chaos " + kind));
        ASSERT_EQ(sim.readLine(), "ok chaos " + kind);
        const std::string bent = (folder / (kind + ".gw")).string();
        const ProgramResult read = cli({"read", "all", "-o", bent});
        const ProgramResult status = cli({"status"});
        EXPECT_GE(read.exitCode, 0) << "the CLI died";
        EXPECT_GE(status.exitCode, 0) << "the CLI died";
        // Read-only copies read as the real thing; only a write tells them apart (below).
        if (kind != "readonly") {
            EXPECT_TRUE(status.out != saneStatus.out || read.exitCode != 0 || readText(bent) != readText(sane))
                << "the chaos changed nothing the CLI sees";
        }

        ASSERT_TRUE(sim.send("chaos off"));
        ASSERT_EQ(sim.readLine(), "ok chaos off");
        const std::string after = (folder / (kind + "-after.gw")).string();
        ASSERT_EQ(cli({"read", "all", "-o", after}).exitCode, 0);
        EXPECT_EQ(readText(after), readText(sane));
        EXPECT_EQ(cli({"status"}).out, saneStatus.out);
    }
    EXPECT_EQ(sim.quit(), 0);
}

// The player's car behind a read-only page: the write fails, and the CLI says so instead of exiting 0.
// The simulator's memory as another process reads it.
class SimPeek {
public:
    explicit SimPeek(const SimProcess& sim)
        : fd_(::open(("/proc/" + sim.pidText() + "/mem").c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~SimPeek() {
        if (fd_ >= 0) ::close(fd_);
    }
    SimPeek(const SimPeek&) = delete;
    SimPeek& operator=(const SimPeek&) = delete;
    bool readable(GameAddress address) const {
        std::uint32_t value = 0;
        return ::pread(fd_, &value, sizeof value, address) == sizeof value;
    }
    std::uint32_t u32At(GameAddress address) const {
        std::uint32_t value = 0;
        return ::pread(fd_, &value, sizeof value, address) == sizeof value ? value : 0U;
    }

private:
    int fd_;
};

// Stops the simulator (SIGSTOP) at a moment its memory is as `wanted` says, trying for about eight
// seconds (the chaos changes every few hundred milliseconds). The caller sends SIGCONT when done.
bool stopWhen(const SimProcess& sim, const std::function<bool(const SimPeek&)>& wanted) {
    const SimPeek game(sim);
    for (int i = 0; i < 400; ++i) {
        ::kill(sim.pid(), SIGSTOP);
        if (wanted(game)) return true;
        ::kill(sim.pid(), SIGCONT);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

TEST(SimChaos, AWriteTheGameRefusesMakesTheCliFail) {
    const TempFolder folder;
    SimProcess sim({"--release", "7D", "--state", "track", "--slot", "3", "--seed", "21"});
    ASSERT_TRUE(sim.ready());
    const std::string engine = (folder / "engine.gw").string();
    ASSERT_EQ(runProgram(GW_CLI_PATH, {"--pid", sim.pidText(), "read", "engine", "-o", engine}).exitCode, 0);
    // A value the game does not hold yet, so the page has something to write.
    std::string values = readText(engine);
    const auto at = values.find("seCylinders=4");
    ASSERT_NE(at, std::string::npos);
    values.replace(at, 13, "seCylinders=3");
    std::ofstream(engine, std::ios::binary) << values;

    const MemoryMap map = memoryMapFor(builtInRelease("7D"));
    ASSERT_TRUE(sim.send("chaos readonly"));
    ASSERT_EQ(sim.readLine(), "ok chaos readonly");
    const bool readOnly = stopWhen(sim, [&](const SimPeek& game) {
        const GameAddress list = game.u32At(*map.CarListPointer);
        const GameAddress car = game.u32At(list + *map.CarListStart + 12);
        return list >= kHeapBase && car >= kChaosReadOnlyArea && car < kChaosReadOnlyArea + kChaosReadOnlySize;
    });
    ASSERT_TRUE(readOnly) << "the chaos never led the player's slot into a read-only page";
    const ProgramResult write = runProgram(GW_CLI_PATH, {"--pid", sim.pidText(), "write", "engine", engine});
    ::kill(sim.pid(), SIGCONT);
    EXPECT_EQ(write.exitCode, 1);
    EXPECT_TRUE(write.err.starts_with("gearwick-cli: Could not write ")) << write.err;
    // A read-only copy of the car is none of the game's cars: the write is refused before it is tried.
    EXPECT_NE(write.err.find("the engine to LFS: 0x"), std::string::npos) << write.err;
    EXPECT_NE(write.err.find(" is no car of the game: it does not lie in the game's writable memory.\n"),
              std::string::npos)
        << write.err;
}

TEST(SimChaos, AReadThatFindsNoCarSavesNothing) {
    const TempFolder folder;
    SimProcess sim({"--release", "7D", "--state", "track", "--slot", "3", "--seed", "21"});
    ASSERT_TRUE(sim.ready());
    const MemoryMap map = memoryMapFor(builtInRelease("7D"));
    ASSERT_TRUE(sim.send("chaos unmapped"));
    ASSERT_EQ(sim.readLine(), "ok chaos unmapped");
    // The player's car, and the first slot's the program falls back on without it, lead nowhere.
    const bool noCar = stopWhen(sim, [&](const SimPeek& game) {
        const GameAddress list = game.u32At(*map.CarListPointer);
        return list >= kHeapBase && !game.readable(game.u32At(list + *map.CarListStart)) &&
               !game.readable(game.u32At(list + *map.CarListStart + 12));
    });
    ASSERT_TRUE(noCar) << "the chaos never led both slots into unmapped memory";
    const std::string file = (folder / "engine.gw").string();
    const ProgramResult read = runProgram(GW_CLI_PATH, {"--pid", sim.pidText(), "read", "engine", "-o", file});
    ::kill(sim.pid(), SIGCONT);
    EXPECT_EQ(read.exitCode, 1);
    EXPECT_NE(read.err.find("values from LFS; nothing was saved."), std::string::npos) << read.err;
    EXPECT_FALSE(std::filesystem::exists(file)) << "a file of zeros would wipe the engine when written back";
}

TEST(SimChaos, ExitEndsTheSimulatorSoonWithoutASignal) {
    SimProcess sim({"--chaos", "exit", "--seed", "3"});
    ASSERT_TRUE(sim.ready());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (sim.running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_FALSE(sim.running()) << "still running after 10 s";
    EXPECT_EQ(sim.kill(), 0);
}

TEST(SimChaos, UnknownKindsAreRefused) {
    for (const std::string kind : {"", "dizzy", "loop,", "off"}) {
        const ProgramResult result = runProgram(GW_SIM_PATH, {"--chaos", kind});
        EXPECT_EQ(result.exitCode, 2) << kind;
        EXPECT_NE(result.err.find("unknown chaos"), std::string::npos) << result.err;
    }
}

}  // namespace
}  // namespace gw::test
