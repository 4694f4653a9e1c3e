// gearwick-sim's chaos: each kind takes hold while it is on (the CLI sees a different game) and the
// game's own memory is whole again once it is off; `exit` ends the simulator by itself.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "files/temp_folder.h"
#include "game/memory_map.h"
#include "game/release.h"
#include "support/child_process.h"
#include "support/sim_process.h"

namespace gw::test {
namespace {

using gw::testing::ProgramResult;
using gw::testing::runProgram;
using gw::testing::SimProcess;

// Where the simulator's heap and its chaos's read-only copies lie.
constexpr GameAddress kHeapBase = 0x10000000;
constexpr GameAddress kReadOnlyArea = 0x0C000000;

std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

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
            EXPECT_TRUE(status.out != saneStatus.out || read.exitCode != 0 || fileText(bent) != fileText(sane))
                << "the chaos changed nothing the CLI sees";
        }

        ASSERT_TRUE(sim.send("chaos off"));
        ASSERT_EQ(sim.readLine(), "ok chaos off");
        const std::string after = (folder / (kind + "-after.gw")).string();
        ASSERT_EQ(cli({"read", "all", "-o", after}).exitCode, 0);
        EXPECT_EQ(fileText(after), fileText(sane));
        EXPECT_EQ(cli({"status"}).out, saneStatus.out);
    }
    EXPECT_EQ(sim.quit(), 0);
}

// The player's car behind a read-only page: the write fails, and the CLI says so instead of exiting 0.
TEST(SimChaos, AWriteTheGameRefusesMakesTheCliFail) {
    const TempFolder folder;
    SimProcess sim({"--release", "7D", "--state", "track", "--slot", "3", "--seed", "21"});
    ASSERT_TRUE(sim.ready());
    const std::string engine = (folder / "engine.gw").string();
    ASSERT_EQ(runProgram(GW_CLI_PATH, {"--pid", sim.pidText(), "read", "engine", "-o", engine}).exitCode, 0);
    // A value the game does not hold yet, so the page has something to write.
    std::string values = fileText(engine);
    const auto at = values.find("seCylinders=4");
    ASSERT_NE(at, std::string::npos);
    values.replace(at, 13, "seCylinders=3");
    std::ofstream(engine, std::ios::binary) << values;

    const MemoryMap map = memoryMapFor(builtInRelease("7D"));
    const int memory = ::open(("/proc/" + sim.pidText() + "/mem").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(memory, 0);
    const auto u32At = [memory](GameAddress address) {
        std::uint32_t value = 0;
        return ::pread(memory, &value, sizeof value, address) == sizeof value ? value : 0U;
    };
    ASSERT_TRUE(sim.send("chaos readonly"));
    ASSERT_EQ(sim.readLine(), "ok chaos readonly");
    // Held still (the chaos changes every few hundred milliseconds) once the player's slot leads there.
    bool readOnly = false;
    for (int i = 0; i < 400 && !readOnly; ++i) {
        ::kill(sim.pid(), SIGSTOP);
        const GameAddress list = u32At(*map.CarListPointer);
        const GameAddress car = u32At(list + *map.CarListStart + 12);
        readOnly = list >= kHeapBase && car >= kReadOnlyArea && car < kReadOnlyArea + 0x80000;
        if (!readOnly) {
            ::kill(sim.pid(), SIGCONT);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    ::close(memory);
    ASSERT_TRUE(readOnly) << "the chaos never led the player's slot into a read-only page";
    const ProgramResult write = runProgram(GW_CLI_PATH, {"--pid", sim.pidText(), "write", "engine", engine});
    ::kill(sim.pid(), SIGCONT);
    EXPECT_EQ(write.exitCode, 1);
    EXPECT_TRUE(write.err.starts_with("Could not write ")) << write.err;
    EXPECT_NE(write.err.find("the engine to LFS.\n"), std::string::npos) << write.err;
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
