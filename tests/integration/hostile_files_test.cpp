// Every file Gearwick opens, replaced by what a careless or hostile hand may leave there: a symbolic link
// out of the folder, a FIFO, a folder, a sparse file of 1 GiB. No program may hang, follow a link out of
// its own folders, or read the huge file; each ends as the table says.
#include "files/temp_folder.h"
#include "support/child_process.h"
#include "support/sim_process.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace gw {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::runProgram;

enum class Kind : std::uint8_t { Link, Fifo, Folder, Huge };
constexpr std::array<Kind, 4> kKinds = {Kind::Link, Kind::Fifo, Kind::Folder, Kind::Huge};
constexpr std::array<const char*, 4> kKindNames = {"a symbolic link", "a FIFO", "a folder", "a 1 GiB file"};

// The programs' folders, private to the test.
struct Home {
    test::TempFolder root;
    fs::path data() const { return root / "data" / "Gearwick"; }
    fs::path config() const { return root / "config" / "Gearwick"; }
    fs::path runtime() const { return root / "run"; }
    fs::path own() const { return root / "files"; }
    // Outside every folder of Gearwick: what a planted link leads to.
    fs::path precious() const { return root / "precious.txt"; }
    fs::path missing() const { return root / "created-through-a-link"; }
};

void plant(Kind kind, const fs::path& path, const fs::path& linkTarget) {
    fs::create_directories(path.parent_path());
    switch (kind) {
        case Kind::Link:
            fs::create_symlink(linkTarget, path);
            break;
        case Kind::Fifo:
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
            break;
        case Kind::Folder:
            fs::create_directory(path);
            break;
        case Kind::Huge:
            // Sparse: it takes no room, but a program that reads it reads 1 GiB.
            test::writeText(path, "");
            fs::resize_file(path, std::uintmax_t{1} << 30);
            break;
    }
}

struct FileCase {
    const char* file;
    // Where the file is.
    std::function<fs::path(const Home&)> path;
    // The program and its arguments ("PID" stands for the simulator's pid, "FILE" for the path).
    std::string program;
    std::vector<std::string> args;
    // Exit code for each kind, in the order of kKinds.
    std::array<int, 4> exitCodes;
    // A file the user names may be a link to where the user wants it; Gearwick's own files may not.
    bool followsLinks = false;
    // A lock file: its link leads to nowhere, and nothing may be created there.
    bool lock = false;
};

std::vector<FileCase> fileCases() {
    std::vector<FileCase> cases = {
        {"the settings gearwick.ini", [](const Home& h) { return h.config() / "gearwick.ini"; }, GW_CLI_PATH,
         {"--pid", "PID", "status"}, {0, 0, 0, 0}, true},
        {"a user map in maps/", [](const Home& h) { return h.data() / "maps" / "9Z.gwmap"; }, GW_CLI_PATH,
         {"map", "list"}, {0, 0, 0, 0}, true},
        {"the map of map check", [](const Home& h) { return h.own() / "x.gwmap"; }, GW_CLI_PATH,
         {"--pid", "PID", "map", "check", "FILE"}, {1, 1, 1, 1}, true},
        {"the positions of position load", [](const Home& h) { return h.own() / "x.gw7Dcp"; }, GW_CLI_PATH,
         {"--pid", "PID", "position", "load", "1", "FILE"}, {1, 1, 1, 1}, true},
        {"the positions of position save", [](const Home& h) { return h.own() / "y.gw7Dcp"; }, GW_CLI_PATH,
         {"--pid", "PID", "position", "save", "1", "FILE"}, {1, 1, 1, 1}, true},
        {"the value file of write", [](const Home& h) { return h.own() / "x.gw7Dct"; }, GW_CLI_PATH,
         {"--pid", "PID", "write", "cartypes", "FILE"}, {1, 1, 1, 1}, true},
        {"the value file of read -o", [](const Home& h) { return h.own() / "y.gw7Dct"; }, GW_CLI_PATH,
         {"--pid", "PID", "read", "cartypes", "-o", "FILE"}, {1, 1, 1, 1}, true},
        {"game.log", [](const Home& h) { return h.data() / "game.log"; }, GW_CLI_PATH,
         {"launch", "--", "false"}, {1, 1, 1, 1}},
        {"freeze-car-code.txt", [](const Home& h) { return h.data() / "freeze-car-code.txt"; }, GW_CLI_PATH,
         {"--pid", "PID", "patch", "freeze-car", "on"}, {1, 1, 1, 0}},
        {"undo-journal.txt", [](const Home& h) { return h.data() / "undo-journal.txt"; }, GW_CLI_PATH,
         {"--pid", "PID", "patch", "slickmod", "on"}, {0, 0, 0, 0}},
        {"undo-journal.txt.lock", [](const Home& h) { return h.data() / "undo-journal.txt.lock"; }, GW_CLI_PATH,
         {"--pid", "PID", "patch", "slickmod", "on"}, {0, 0, 0, 0}, false, true},
#ifdef GW_GEARWICK_PATH
        {"a run CSV of --export-chart", [](const Home& h) { return h.own() / "run.csv"; }, GW_GEARWICK_PATH,
         {"--export-chart", "OUT", "FILE"}, {1, 1, 1, 1}, true},
#endif
    };
    return cases;
}

class HostileFiles : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(home_.runtime());
        fs::permissions(home_.runtime(), fs::perms::owner_all, fs::perm_options::replace);
        fs::create_directories(home_.own());
        ::setenv("XDG_DATA_HOME", (home_.root / "data").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home_.root / "config").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", home_.runtime().c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }

    Home home_;
};

TEST_F(HostileFiles, EveryFileGearwickOpensIsRefusedOrReplacedNeverFollowedOrWaitedOn) {
    for (const FileCase& c : fileCases()) {
        for (std::size_t k = 0; k < kKinds.size(); ++k) {
            const Kind kind = kKinds[k];
            SCOPED_TRACE(std::string(c.file) + " as " + kKindNames[k]);
            // A game of its own: a car frozen by one case would be frozen for the next.
            testing::SimProcess game({"--release", "7D", "--state", "track"});
            ASSERT_TRUE(game.ready());
            test::writeText(home_.precious(), "precious\n");
            const fs::path path = c.path(home_);
            // What an earlier command left (the journal of its writes, its file).
            std::error_code ignored;
            for (const fs::path& folder : {home_.data(), home_.own()}) {
                fs::remove_all(folder, ignored);
                fs::create_directories(folder);
            }
            fs::remove(home_.missing(), ignored);
            plant(kind, path, c.lock ? home_.missing() : home_.precious());

            std::vector<std::string> args;
            for (const std::string& arg : c.args)
                args.push_back(arg == "PID" ? game.pidText() : arg == "FILE" ? path.string()
                                                           : arg == "OUT"    ? (home_.own() / "out.png").string()
                                                                             : arg);
            const auto started = std::chrono::steady_clock::now();
            const auto result = runProgram(c.program, args, 20s);
            EXPECT_EQ(result.exitCode, c.exitCodes[k]) << result.out << result.err;
            if (kind == Kind::Huge) {
                EXPECT_LT(std::chrono::steady_clock::now() - started, 10s) << "the huge file was read";
            }
            if (result.exitCode != 0) {
                EXPECT_FALSE(result.err.empty()) << "a refusal says why";
            }
            if (!c.followsLinks) {
                EXPECT_EQ(test::readText(home_.precious()), "precious\n") << "written through the link";
                EXPECT_FALSE(fs::exists(home_.missing())) << "created through the link";
            }
            fs::remove_all(path, ignored);
        }
    }
}

#ifdef GW_GEARWICK_PATH
// Sends `signal` and gives the program `timeout` to end; its exit code, or -2 when it was still running
// (it is then killed).
int endsWithin(testing::ChildProcess& program, int signal, std::chrono::milliseconds timeout) {
    ::kill(program.pid(), signal);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (program.running()) {
        if (std::chrono::steady_clock::now() > deadline) {
            program.kill(SIGKILL);
            return -2;
        }
        std::this_thread::sleep_for(20ms);
    }
    return program.wait();
}

// The window's one-program lock: a damaged lock must not keep the window from starting, whatever stands
// by its name, and the window ends on SIGTERM.
TEST_F(HostileFiles, ADamagedOneProgramLockDoesNotKeepTheWindowFromStarting) {
    const fs::path lock = home_.runtime() / "gearwick.lock";
    const auto empty = [](const fs::path& path) { test::writeText(path, ""); };
    const auto garbage = [](const fs::path& path) { test::writeText(path, "\x01\x02 not a lock\n"); };
    const std::vector<std::pair<const char*, std::function<void(const fs::path&)>>> damages = {
        {"empty", empty},
        {"garbage", garbage},
        {"a folder", [](const fs::path& path) { fs::create_directory(path); }},
        {"a FIFO", [](const fs::path& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
        {"a link to nowhere", [this](const fs::path& path) { fs::create_symlink(home_.missing(), path); }},
    };
    for (const auto& [name, damage] : damages) {
        SCOPED_TRACE(name);
        std::error_code ignored;
        fs::remove_all(lock, ignored);
        fs::remove(home_.runtime() / "gearwick.socket", ignored);
        damage(lock);
        testing::ChildProcess window(GW_GEARWICK_PATH, {});
        bool listening = false;
        for (int i = 0; i < 300 && !listening; ++i) {
            std::this_thread::sleep_for(50ms);
            listening = fs::exists(home_.runtime() / "gearwick.socket");
        }
        EXPECT_TRUE(listening) << "the window did not start as the first Gearwick";
        EXPECT_EQ(endsWithin(window, SIGTERM, 10s), 0);
        EXPECT_FALSE(fs::exists(home_.missing()));
    }
}

TEST_F(HostileFiles, TheAlreadyRunningBoxEndsOnSigterm) {
    // A lock held by a program that never answers: the second start shows "already running ... does
    // not answer", and a box must not outlive a SIGTERM.
    const int holder = ::open((home_.runtime() / "gearwick.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    testing::ChildProcess second(GW_GEARWICK_PATH, {});
    // Its three seconds of asking, then the box.
    std::this_thread::sleep_for(4500ms);
    ASSERT_TRUE(second.running()) << "no box was shown";
    EXPECT_NE(endsWithin(second, SIGTERM, 5s), -2) << "the box ignored SIGTERM";
    ::close(holder);
}
#endif

}  // namespace
}  // namespace gw
