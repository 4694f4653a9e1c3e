// The Qt side of the dialogs, the demo simulator's start, restart and end, the hotkey pump, one program
// per user, and the desktop program itself ended by signals.
#include <QCoreApplication>
#include <QDir>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "support/child_process.h"
#include "ui/demo_simulator.h"
#include "ui/hotkey_pump.h"
#include "ui/qt_prompter.h"
#include "ui/single_instance.h"
#include "ui/ui_test_support.h"

namespace gw::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using gw::testing::ChildProcess;
using gw::testing::runProgram;

// Polls the condition until it holds or the deadline passes, and returns false only on timeout.
// Between polls it runs the Qt event loop, so signals, socket answers and child-process notices
// for objects on this thread are handled while the test waits. The condition is always checked at
// least once, and with the default 5 s and 20 ms sleeps it is tried roughly 250 times.
bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 5s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

// The state letter of /proc/<pid>/stat and the parent's pid; nothing once the process is gone.
struct ProcessStat {
    // '?' and 0 stay only if the fields after the name could not be read.
    char state = '?';
    pid_t parent = 0;
    std::string name;
};
// Reads the single line of /proc/<pid>/stat. The name is taken between the first '(' and the last
// ')' because a command name may itself hold brackets or spaces. Nothing comes back when the file
// cannot be read, as for a pid that no longer exists, or when the brackets are missing.
std::optional<ProcessStat> statOf(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(in, text)) return std::nullopt;
    const auto open = text.find('(');
    const auto close = text.rfind(')');
    if (open == std::string::npos || close == std::string::npos) return std::nullopt;
    ProcessStat stat;
    stat.name = text.substr(open + 1, close - open - 1);
    // Skips the closing bracket and the space after it, so the state letter and then the parent
    // pid are the first two fields read.
    std::istringstream rest(text.substr(close + 2));
    rest >> stat.state >> stat.parent;
    return stat;
}

// A process that has ended and waits only for its reaper counts as gone.
bool gone(pid_t pid) {
    const auto stat = statOf(pid);
    // A missing stat file also counts as gone, as does the dead state 'X' next to the zombie state
    // 'Z'.
    return !stat || stat->state == 'Z' || stat->state == 'X';
}

// The running lfs.exe started by `parent`, or 0.
pid_t simulatorOf(pid_t parent) {
    // Walks every entry of /proc and returns the first live match, so with several matching
    // children only one pid is reported.
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        // Only all-digit names are processes, which leaves out entries such as "self" before stol
        // could throw on them.
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const auto pid = static_cast<pid_t>(std::stol(name));
        const auto stat = statOf(pid);
        // The name must be exactly "lfs.exe" and the parent must match, so a simulator started by
        // another program is not picked up.
        if (stat && stat->parent == parent && stat->name == "lfs.exe" && !gone(pid)) return pid;
    }
    return 0;
}

// Settings, data and the one-program lock of the programs a test starts go to a folder of the test.
class ProgramHome {
public:
    // Gives every test a fresh home so settings, data and the single-instance socket of one run
    // never meet those of another run or of the user.
    ProgramHome() {
        char pattern[] = "/tmp/gw_home_XXXXXX";
        root_ = mkdtemp(pattern);
        fs::create_directories(runtime());
        // Mode 0700 on the runtime folder, because Qt expects XDG_RUNTIME_DIR to be private to its
        // owner.
        fs::permissions(runtime(), fs::perms::owner_all, fs::perm_options::replace);
        // Each variable's earlier value, or its absence, is saved before it is overwritten, so the
        // destructor can put it back. Child programs inherit these variables and so use the test's
        // folders.
        for (const auto& [name, value] : {std::pair{"XDG_CONFIG_HOME", root_ / "config"},
                                          std::pair{"XDG_DATA_HOME", root_ / "data"},
                                          std::pair{"XDG_RUNTIME_DIR", runtime()}}) {
            const char* before = std::getenv(name);
            saved_.emplace_back(name, before ? std::optional<std::string>(before) : std::nullopt);
            setenv(name, value.c_str(), 1);
        }
        // Set only when absent, and never saved, so it stays set after the object is destroyed.
        if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    // Undoes the environment changes; a variable that had no value before is removed rather than
    // set to empty. remove_all takes an error_code so a failure cannot throw out of the
    // destructor.
    ~ProgramHome() {
        for (const auto& [name, value] : saved_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    fs::path runtime() const { return root_ / "run"; }
    fs::path settingsFile() const { return root_ / "config" / "Gearwick" / "gearwick.ini"; }
    const fs::path& root() const { return root_; }

private:
    fs::path root_;
    // Variable name and its value from before the constructor, nullopt if it was unset.
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// `gearwick --demo` up to the point where its simulator runs.
struct DemoProgram {
    // Waits up to 15 s for an lfs.exe child of the window. If none appears, simulator stays 0,
    // which the tests check with ASSERT_NE before going on.
    DemoProgram() : window(GW_GEARWICK_PATH, {"--demo"}) {
        eventually([this] { return (simulator = simulatorOf(window.pid())) != 0; }, 15s);
    }
    ChildProcess window;
    pid_t simulator = 0;
};

// Runs once for each signal number given by the instantiation below.
class DemoEndedBySignal : public ::testing::TestWithParam<int> {};

// A termination signal must end the window as closing it does: exit code 0, settings written to
// the test's home, and the simulator child ended within 2 s.
TEST_P(DemoEndedBySignal, ClosesTheWindowAndTheSimulator) {
    ProgramHome home;
    DemoProgram demo;
    ASSERT_NE(demo.simulator, 0) << "the demo started no simulator";
    ::kill(demo.window.pid(), GetParam());
    EXPECT_EQ(demo.window.wait(), 0) << "ended as closing the window ends it";
    EXPECT_TRUE(fs::exists(home.settingsFile())) << "the settings were stored";
    EXPECT_TRUE(eventually([&] { return gone(demo.simulator); }, 2s));
}

INSTANTIATE_TEST_SUITE_P(TermIntHup, DemoEndedBySignal, ::testing::Values(SIGTERM, SIGINT, SIGHUP));

// The window must replace a simulator that died. When the window itself is killed with SIGKILL,
// which it cannot catch, the simulator must still end.
TEST(DemoProgram, AnEndedSimulatorComesBackAndAKilledWindowTakesItAlong) {
    ProgramHome home;
    DemoProgram demo;
    ASSERT_NE(demo.simulator, 0);
    ::kill(demo.simulator, SIGKILL);
    // The signal takes a moment: until then the first simulator still counts as running.
    ASSERT_TRUE(eventually([&] { return gone(demo.simulator); }, 2s));
    // Filled in by the polling lambda, so after success it holds the replacement's pid.
    pid_t second = 0;
    ASSERT_TRUE(eventually([&] { return (second = simulatorOf(demo.window.pid())) != 0; }, 5s))
        << "no new simulator after the first one was killed";
    EXPECT_NE(second, demo.simulator);

    demo.window.kill(SIGKILL);
    EXPECT_TRUE(eventually([&] { return gone(second); }, 2s)) << "the simulator outlived the window";
    // A window killed by SIGKILL never reaches its closing steps, so no settings file is written.
    EXPECT_FALSE(fs::exists(home.settingsFile()));
}

// Once the first program's socket exists in the runtime folder, a second ordinary start must hand
// over and exit with code 0 while the first keeps running. A --screenshot run must still go ahead
// and write its picture.
TEST(SecondStart, RaisesTheFirstAndEndsButAPictureRunIsNotRefused) {
    ProgramHome home;
    ChildProcess first(GW_GEARWICK_PATH, {});
    ASSERT_TRUE(eventually([&] { return fs::exists(home.runtime() / "gearwick.socket"); }, 15s));

    const auto second = runProgram(GW_GEARWICK_PATH, {"--demo"}, 20s);
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_NE(second.err.find("Gearwick is already running; its window has been brought to the front."),
              std::string::npos)
        << second.err;
    EXPECT_TRUE(first.running());

    // Inside the test's home, so ProgramHome removes the picture with the rest.
    const fs::path picture = home.root() / "window.png";
    const auto screenshot =
        runProgram(GW_GEARWICK_PATH, {"--screenshot", picture.string(), "--screenshot-delay", "100"}, 30s);
    EXPECT_EQ(screenshot.exitCode, 0) << screenshot.err;
    EXPECT_TRUE(fs::exists(picture));
    EXPECT_TRUE(first.running());
}

// A unique temporary folder for one SingleInstance's socket, removed with everything in it when
// the object goes out of scope.
class InstanceFolder {
public:
    InstanceFolder() {
        char pattern[] = "/tmp/gw_instance_XXXXXX";
        path_ = QString::fromLocal8Bit(mkdtemp(pattern));
    }
    ~InstanceFolder() { QDir(path_).removeRecursively(); }
    const QString& path() const { return path_; }

private:
    QString path_;
};

// A later start runs its claim on another thread while this one answers on the window's thread.
SingleInstance::Claim claimBeside(const QString& folder, const QString& token) {
    // The claim runs on a second thread while this thread keeps processing events through
    // eventually, so the first instance, whose objects live here, can answer. Capturing by
    // reference holds because get() is called before this function returns.
    auto later = std::async(std::launch::async, [&] { return SingleInstance(folder).claim(token); });
    eventually([&] { return later.wait_for(0s) == std::future_status::ready; }, 10s);
    return later.get();
}

// The first claim owns the folder. Each later claim is handed over, and the first instance raises
// activationRequested with the later start's token. An empty token is handed over too.
TEST(SingleInstance, ALaterStartIsHandedToTheFirstWithItsToken) {
    application();
    InstanceFolder folder;
    SingleInstance first(folder.path());
    ASSERT_EQ(first.claim({}), SingleInstance::Claim::First);
    // Set up after the first claim, so only signals caused by the later claims are counted.
    QSignalSpy asked(&first, &SingleInstance::activationRequested);

    EXPECT_EQ(claimBeside(folder.path(), "token-7"), SingleInstance::Claim::HandedOver);
    ASSERT_TRUE(eventually([&] { return asked.count() == 1; }));
    EXPECT_EQ(asked.at(0).at(0).toString(), "token-7");
    EXPECT_EQ(claimBeside(folder.path(), {}), SingleInstance::Claim::HandedOver);
}

TEST(SingleInstance, ASocketLeftByACrashDoesNotStopTheNextStart) {
    application();
    InstanceFolder folder;
    // Bound and closed without being removed, as a killed program leaves it.
    const std::string path = QDir(folder.path()).filePath("gearwick.socket").toStdString();
    // Binding creates the socket file, and closing without unlink leaves it behind with nobody
    // listening.
    const int stale = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // At most size-1 bytes are copied into the zero-initialised address, so the path always ends
    // in a terminating zero.
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    close(stale);

    SingleInstance next(folder.path());
    EXPECT_EQ(next.claim({}), SingleInstance::Claim::First);
    // The new first instance must listen under the same file name, so the socket left behind by
    // the crash was replaced.
    EXPECT_EQ(claimBeside(folder.path(), {}), SingleInstance::Claim::HandedOver) << "it answers on the old name";
}

// The second claim runs on the only thread that could process the first instance's events. The
// first can therefore never answer, and a claim with a limit of 300 must report NoAnswer instead
// of waiting on.
TEST(SingleInstance, AFirstThatDoesNotAnswerIsNoHandOver) {
    application();
    InstanceFolder folder;
    SingleInstance first(folder.path());
    ASSERT_EQ(first.claim({}), SingleInstance::Claim::First);
    // This thread is busy claiming, so the first one never gets to answer.
    EXPECT_EQ(SingleInstance(folder.path()).claim({}, 300), SingleInstance::Claim::NoAnswer);
}

// A caller that keeps writing without ever ending its line must be disconnected by the first
// instance. Chunks of 64 KiB are sent until a send fails with anything other than EAGAIN, or until
// more than 64 << 20 = 67108864 bytes went through, which counts as not being cut off.
TEST(SingleInstance, ACallerThatSendsAnEndlessLineIsCutOff) {
    application();
    InstanceFolder folder;
    SingleInstance first(folder.path());
    ASSERT_EQ(first.claim({}), SingleInstance::Claim::First);
    const int caller = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    QDir(folder.path()).filePath("gearwick.socket").toStdString().copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(::connect(caller, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const std::string chunk(65536, 'a');
    std::size_t sent = 0;
    bool cutOff = false;
    eventually(
        [&] {
            // MSG_NOSIGNAL turns a write to a closed peer into an EPIPE error instead of a SIGPIPE
            // that would end the test process.
            const ssize_t written = send(caller, chunk.data(), chunk.size(), MSG_NOSIGNAL);
            if (written > 0) sent += static_cast<std::size_t>(written);
            // EAGAIN only means the socket buffer is full, so the loop keeps polling and lets the
            // first instance read.
            cutOff = written < 0 && errno != EAGAIN;
            return cutOff || sent > (std::size_t{64} << 20);
        },
        20s);
    close(caller);
    EXPECT_TRUE(cutOff) << sent << " bytes of one line were taken";
}

// A "name|pattern" pair becomes "name (pattern)", and ';' between patterns becomes a space. A name
// without a pattern gives no filter, and an empty string gives an empty list.
TEST(QtPrompterFilters, PairsBecomeQtNameFilters) {
    EXPECT_EQ(nameFiltersOf("Gearwick 7D CarType file|*.gw7Dct|Gearwick 7D All settings file|*.gw7Dall"),
              (QStringList{"Gearwick 7D CarType file (*.gw7Dct)", "Gearwick 7D All settings file (*.gw7Dall)"}));
    EXPECT_EQ(nameFiltersOf("Pictures|*.bmp;*.png"), QStringList{"Pictures (*.bmp *.png)"});
    EXPECT_EQ(nameFiltersOf("Dangling name"), QStringList{});
    EXPECT_EQ(nameFiltersOf(""), QStringList{});
}

TEST(QtPrompterFilters, ANameThatShowsItsPatternShowsItOnce) {
    // The chart's "Save image" filter names its pattern itself.
    EXPECT_EQ(nameFiltersOf("Bitmaps (*.bmp)|*.bmp|PNG images (*.png)|*.png|CSV (*.csv)|*.csv"),
              (QStringList{"Bitmaps (*.bmp)", "PNG images (*.png)", "CSV (*.csv)"}));
    // The pattern part is what filters, even where the name says otherwise.
    EXPECT_EQ(nameFiltersOf("Pictures (*.bmp)|*.bmp;*.png"), QStringList{"Pictures (*.bmp *.png)"});
    // Brackets without a wildcard belong to the name.
    EXPECT_EQ(nameFiltersOf("Values (old)|*.ini"), QStringList{"Values (old) (*.ini)"});
}

// Given either the simulator's own folder or its "ui" subfolder, the search must arrive at the
// same canonical path.
TEST(DemoSimulator, FindsTheSimulatorBesideOrAboveTheProgram) {
    const QFileInfo sim(QString::fromLatin1(GW_SIM_PATH));
    EXPECT_EQ(findSimulator(sim.absolutePath()), sim.canonicalFilePath());
    EXPECT_EQ(findSimulator(sim.absolutePath() + "/ui"), sim.canonicalFilePath());
}

TEST(DemoSimulator, StartsOnTrackAndEndsWithTheWindow) {
    application();
    DemoSimulator simulator;
    const auto pid = simulator.start(QString::fromLatin1(GW_SIM_PATH), demoArguments());
    ASSERT_TRUE(pid.has_value()) << simulator.error().toStdString();
    EXPECT_TRUE(simulator.running());
    // Signal 0 sends nothing and only checks that a process with this pid exists.
    EXPECT_EQ(::kill(static_cast<pid_t>(*pid), 0), 0);
    simulator.stop();
    EXPECT_FALSE(simulator.running());
}

// restartIfEnded does nothing while the simulator runs. After the simulator was killed it starts a
// new process with another pid, and after stop() it stays idle, so a deliberate stop is never
// undone.
TEST(DemoSimulator, AnEndedSimulatorIsStartedAgainUntilStopped) {
    application();
    DemoSimulator simulator;
    const auto first = simulator.start(QString::fromLatin1(GW_SIM_PATH), demoArguments());
    ASSERT_TRUE(first.has_value()) << simulator.error().toStdString();
    EXPECT_FALSE(simulator.restartIfEnded().attempted);

    ::kill(static_cast<pid_t>(*first), SIGKILL);
    ASSERT_TRUE(eventually([&] { return !simulator.running(); }));
    const DemoSimulator::Restart restart = simulator.restartIfEnded();
    EXPECT_TRUE(restart.attempted);
    ASSERT_TRUE(restart.pid.has_value()) << simulator.error().toStdString();
    EXPECT_NE(*restart.pid, *first);
    EXPECT_TRUE(simulator.running());

    simulator.stop();
    EXPECT_FALSE(simulator.restartIfEnded().attempted);
    EXPECT_FALSE(simulator.running());
}

// A program that runs but never reports ready is given up after the limit of 300: no pid, not
// running, and an error text set. A path that does not exist also yields no pid.
TEST(DemoSimulator, AProgramThatNeverSaysReadyIsGivenUp) {
    application();
    DemoSimulator simulator;
    EXPECT_FALSE(simulator.start("/bin/sleep", {{"30"}}, 300).has_value());
    EXPECT_FALSE(simulator.running());
    EXPECT_FALSE(simulator.error().isEmpty());
    EXPECT_FALSE(simulator.start("/nonexistent/gearwick-sim", {{}}, 300).has_value());
}

// Presses announced through a pipe, as a real backend's descriptor would.
class PipeHotkeys : public GlobalHotkeys {
public:
    // Non-blocking, so deliverPending returns at once when no byte is waiting.
    PipeHotkeys() { EXPECT_EQ(pipe2(ends_, O_NONBLOCK), 0); }
    ~PipeHotkeys() override {
        close(ends_[0]);
        close(ends_[1]);
    }
    HotkeyRegistration registerHotkeys(std::span<const HotkeyBinding>, PressHandler) override { return {}; }
    void unregisterAll() override {}
    HotkeyRegistration registration() const override { return {}; }
    void pauseSingleKeys(bool) override {}
    // The read end becomes readable once press() writes, which is what the pump watches.
    std::optional<int> eventDescriptor() const override { return ends_[0]; }
    // Counts one press per byte read. Presses that have piled up are taken one per call.
    void deliverPending() override {
        char byte = 0;
        if (read(ends_[0], &byte, 1) == 1) ++delivered;
    }
    void press() { ASSERT_EQ(write(ends_[1], "k", 1), 1); }
    int delivered = 0;

private:
    int ends_[2] = {-1, -1};
};

// The pump is passed only the backend and nullptr. A byte in the pipe must lead to deliverPending
// on this thread within 2000 ms; QTRY_COMPARE_WITH_TIMEOUT processes events while it waits.
TEST(HotkeyPump, PressesReachTheHandlerOnTheWindowsThread) {
    application();
    PipeHotkeys hotkeys;
    HotkeyPump pump(hotkeys, nullptr);
    hotkeys.press();
    QTRY_COMPARE_WITH_TIMEOUT(hotkeys.delivered, 1, 2000);
}

}  // namespace
}  // namespace gw::test
