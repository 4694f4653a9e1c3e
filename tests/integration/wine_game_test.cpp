// The Linux gearwick-cli against the Windows simulator running under Wine: the setup of every player on
// Linux. The game is then a Wine process whose /proc/<pid>/comm is the .exe name, whose argv[0] is its
// Windows path and whose executable is the Wine loader. Skipped when Wine or the Windows build
// (cmake --preset windows) is missing.
#include "platform/linux/procfs_process_list.h"
#include "support/child_process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace gw {
namespace {

namespace fs = std::filesystem;
using testing::ChildProcess;
using testing::ProgramResult;
using testing::runProgram;

// The Wine loader itself rather than the `wine` script, when Debian's wine64 package put it there.
std::string wineLoader() {
    for (const char* path : {"/usr/lib/wine/wine64", "/usr/lib/x86_64-linux-gnu/wine/wine64"})
        if (::access(path, X_OK) == 0) return path;
    if (const char* folders = std::getenv("PATH")) {
        std::stringstream list(folders);
        for (std::string folder; std::getline(list, folder, ':');)
            if (const fs::path wine = fs::path(folder) / "wine"; ::access(wine.c_str(), X_OK) == 0) return wine;
    }
    return {};
}

class LinuxCliWithWineGame : public ::testing::Test {
protected:
    void SetUp() override {
        const fs::path windowsBuild = GW_WINDOWS_BUILD;
        const fs::path game = windowsBuild / "src" / "lfs.exe";
        const std::string wine = wineLoader();
        if (wine.empty()) GTEST_SKIP() << "Wine is not installed";
        if (!fs::exists(game)) GTEST_SKIP() << game << " is missing: build the windows preset first";
        // The prefix the Windows tests use, made once by scripts/setup.sh.
        setenv("WINEPREFIX", (windowsBuild / "wineprefix").c_str(), 1);
        setenv("WINEDEBUG", "-all", 1);
        setenv("WINEDLLOVERRIDES", "mscoree,mshtml=", 1);
        sim = std::make_unique<ChildProcess>(wine, std::vector<std::string>{game.string(), "--release", "7D",
                                                                             "--state", "track", "--name", "Driver"});
        ASSERT_TRUE(sim->started());
        // Wine's first start in a prefix is slow.
        const auto ready = sim->readLine(std::chrono::seconds(90));
        ASSERT_TRUE(ready && ready->rfind("ready ", 0) == 0) << ready.value_or("no ready line");
    }

    // Wine's process ids are its own; Linux sees the game as the loader's process, which is our child.
    ProgramResult cli(std::vector<std::string> args) const {
        args.push_back("--pid");
        args.push_back(std::to_string(sim->pid()));
        return runProgram(GW_CLI_PATH, args);
    }

    std::unique_ptr<ChildProcess> sim;
};

TEST_F(LinuxCliWithWineGame, StatusFindsTheGameRecognisesItsReleaseAndPrintsThePlayer) {
    // What discovery sees of a Wine process: the .exe name as its short name, a Windows path as argv[0].
    ProcfsProcessList processes;
    const auto entry = processes.find(static_cast<ProcessId>(sim->pid()));
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->name, "lfs.exe");
    EXPECT_TRUE(processNameMatches(*entry, "LFS.EXE")) << entry->argv0;

    const ProgramResult result = cli({"status"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "LFS 7D is running.\npid: " + std::to_string(sim->pid()) +
                              "\nname: Driver\nplate: GW-01\ncar: XR GT\ncode: XRG\ntrack: BL1\nplayer: On track, 12\n");
}

TEST_F(LinuxCliWithWineGame, TheEnginePageGoesInAndComesBack) {
    const ProgramResult engine = cli({"read", "engine"});
    ASSERT_EQ(engine.exitCode, 0) << engine.err;
    const std::string key = "\nseCylinders=";
    const auto at = engine.out.find(key);
    ASSERT_NE(at, std::string::npos) << engine.out;
    std::string edited = engine.out;
    const auto end = edited.find_first_of("\r\n", at + key.size());
    edited.replace(at + key.size(), end - at - key.size(), "3");
    ASSERT_NE(edited, engine.out);

    const fs::path file = fs::temp_directory_path() / ("gw-wine-engine-" + std::to_string(getpid()) + ".ini");
    std::ofstream(file, std::ios::binary) << edited;
    const ProgramResult written = cli({"write", "engine", file.string()});
    fs::remove(file);
    ASSERT_EQ(written.exitCode, 0) << written.err;
    EXPECT_EQ(cli({"read", "engine"}).out, edited);
}

}  // namespace
}  // namespace gw
