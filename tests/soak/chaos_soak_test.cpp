// A minute against a hostile game: gearwick-sim --chaos all (started again whenever it ends) while the
// window's model runs its timers and user actions over the real process list, and gearwick-cli
// commands run beside it. Nothing may crash, hang or throw, every number the window would show stays
// finite, and memory use stays flat.
//
// GW_SOAK_SECONDS changes the length of the run, GW_SOAK_SEED replays one (each simulator start takes
// the seed plus the number of starts before it).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <numeric>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/application.h"
#include "files/temp_folder.h"
#include "fields/float_field.h"
#include "game/release.h"
#include "graph/run_loop.h"
#include "hotkeys/hotkey_table.h"
#include "platform/fake/fake_game_windows.h"
#include "platform/fake/recording_prompter.h"
#include "support/child_process.h"
#include "support/sim_process.h"

#if defined(__SANITIZE_ADDRESS__)
// Set by either GCC's sanitizer macro or clang's __has_feature, so memoryInUse switches its
// measure for both compilers.
#define GW_SOAK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GW_SOAK_ASAN 1
#endif
#endif
#ifdef GW_SOAK_ASAN
// From the sanitizer runtime; declared here as not every compiler ships its header.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace gw::test {
namespace {

using namespace std::chrono_literals;
using gw::testing::SimProcess;
using SteadyTime = std::chrono::steady_clock;

// Mapped to the simulator's pid and made the foreground window on every simulator start.
constexpr WindowId kGameWindow = 7;
// A CLI that takes longer than this hangs (the sanitizer builds start slowly, a game under chaos answers
// at once).
constexpr auto kCliTimeLimit = 20s;
// Memory is sampled first at this point, so start-up allocations are not counted as growth.
constexpr auto kWarmUp = 10s;
// 2 MiB of growth from warm-up to the end; checked only for runs of at least 20 s.
constexpr std::int64_t kAllowedGrowth = 2 * 1024 * 1024;
// An action of the model that takes longer than this hangs.
constexpr auto kModelTimeLimit = 30s;

// Unset or empty gives the fallback. strtoull returns 0 for text with no digits, so a non-numeric
// GW_SOAK_SECONDS gives a 0-second run.
std::uint64_t numberFromEnvironment(const char* name, std::uint64_t fallback) {
    const char* text = std::getenv(name);
    return text != nullptr && *text != '\0' ? std::strtoull(text, nullptr, 10) : fallback;
}

// What the process holds: resident size, or under ASan (whose quarantine keeps freed memory resident)
// the bytes allocated and not yet freed.
std::int64_t memoryInUse() {
#ifdef GW_SOAK_ASAN
    return static_cast<std::int64_t>(__sanitizer_get_current_allocated_bytes());
#else
    // The second field of /proc/self/statm is resident pages; for example, 5000 pages × 4096 is
    // about 20 MB.
    std::ifstream statm("/proc/self/statm");
    std::int64_t size = 0;
    std::int64_t resident = 0;
    statm >> size >> resident;
    return resident * sysconf(_SC_PAGESIZE);
#endif
}

// Takes a copy so it can lower-case it. One leading sign is dropped, so "-NaN", "+inf" and
// "nan(0x1)" all count as not finite.
bool isNonFiniteWord(std::string word) {
    std::transform(word.begin(), word.end(), word.begin(), [](unsigned char c) { return std::tolower(c); });
    if (!word.empty() && (word.front() == '-' || word.front() == '+')) word.erase(0, 1);
    return word == "nan" || word == "inf" || word == "infinity" || word.starts_with("nan(");
}

// Program-made texts that carry numbers ("On track, 12", "Max power: 210 HP at 6000 RPM").
bool holdsNonFiniteNumber(const std::string& text) {
    std::istringstream words(text);
    for (std::string word; words >> word;) {
        while (!word.empty() && std::string_view(",.:;()").find(word.back()) != std::string_view::npos) word.pop_back();
        if (isNonFiniteWord(word)) return true;
    }
    return false;
}

// One gearwick-cli run beside the model, with its output in a file.
class CliRun {
public:
    CliRun(std::vector<std::string> args, const std::filesystem::path& output) : args_(std::move(args)) {
        // stdout and stderr share one truncated file. The parent closes its copy after spawning,
        // and a failed open leaves -1.
        const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        pid_ = gw::testing::detail::spawn(GW_CLI_PATH, args_, -1, out, out);
        if (out >= 0) ::close(out);
        started_ = SteadyTime::now();
    }
    CliRun(const CliRun&) = delete;
    CliRun& operator=(const CliRun&) = delete;
    // Kills and reaps a run still going, so a reset after a hang leaves neither a running process
    // nor a zombie.
    ~CliRun() {
        if (pid_ > 0 && !ended_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }

    bool started() const { return pid_ > 0; }
    const std::vector<std::string>& args() const { return args_; }
    // True once it has ended; `status` is waitpid's.
    bool ended() {
        // A run that never started counts as ended.
        if (ended_ || pid_ <= 0) return true;
        // A non-blocking poll; status_ is filled only once waitpid reaps the child.
        if (::waitpid(pid_, &status_, WNOHANG) == pid_) ended_ = true;
        return ended_;
    }
    int status() const { return status_; }
    // Measured from construction, so spawn time counts toward the 20 s limit.
    bool overdue() const { return SteadyTime::now() - started_ > kCliTimeLimit; }
    std::string commandLine() const {
        std::string line = "gearwick-cli";
        for (const auto& arg : args_) line += " " + arg;
        return line;
    }

private:
    std::vector<std::string> args_;
    pid_t pid_ = -1;
    int status_ = 0;
    bool ended_ = false;
    SteadyTime::time_point started_;
};

// Sets an environment variable for the life of the object (the CLI's data folder and settings).
class ScopedEnvironment {
public:
    // Keeps any old value so the destructor can restore it, or unsets the variable when there was
    // none.
    ScopedEnvironment(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnvironment() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// Ends the test with the name of the model's action that hangs, rather than leaving it to the
// test's time limit to find that something does.
class Watchdog {
public:
    // Wakes every second, or when notified. It aborts rather than failing the test, because the
    // thread that would report is the one stuck, and it prints the last action passed to entering.
    Watchdog()
        : thread_([this] {
              std::unique_lock lock(mutex_);
              while (!done_) {
                  wake_.wait_for(lock, 1s);
                  // done_ is checked again after waking, so a shutdown notice never triggers an
                  // abort.
                  if (!done_ && SteadyTime::now() - since_ > kModelTimeLimit) {
                      std::fprintf(stderr, "the model's action \"%s\" hangs\n", current_.c_str());
                      std::abort();
                  }
              }
          }) {}
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;
    // Sets done_ under the lock before notifying, so the thread exits at once instead of waiting
    // up to a second, and then joins it.
    ~Watchdog() {
        {
            const std::lock_guard lock(mutex_);
            done_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }

    // Restarts the 30 s clock under the action's name; guarded calls this before each action.
    void entering(const std::string& action) {
        const std::lock_guard lock(mutex_);
        current_ = action;
        since_ = SteadyTime::now();
    }

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    std::string current_ = "start";
    SteadyTime::time_point since_ = SteadyTime::now();
    bool done_ = false;
    // Declared last, so the mutex, clock and flag already exist when the thread starts.
    std::thread thread_;
};

class Soak {
public:
    // folder_ is the first member, so it exists before the two environment variables point into
    // it. windows_ keeps a raw pointer before Application takes ownership.
    Soak(std::uint64_t seed, std::chrono::seconds length)
        : seed_(seed), length_(length), random_(seed), dataHome_("XDG_DATA_HOME", (folder_ / "data").string()),
          configHome_("XDG_CONFIG_HOME", (folder_ / "config").string()) {
        auto windows = std::make_unique<FakeGameWindows>();
        windows_ = windows.get();
        model_ = std::make_unique<Application>(makeSystemProcessList(), prompter_, loop_,
                                               QuickSaveFolders{folder_.path(), folder_.path()}, std::move(windows),
                                               folder_ / "freeze-car-code.txt");
    }

    void run() {
        // Starts the simulator first, so the model is restricted to its pid before any box is
        // ticked.
        startSim();
        Application& m = *model_;
        TweakFields& t = m.fields().tweaks;
        // The boxes whose ticks run on their own: maintenance, assists, VTEC.
        for (CheckField* box : {&t.cRepairClutch, &t.cRepairStrutBars, &t.cRepairDampers, &t.cCleanTyres,
                                &t.cFreezeTyres, &t.cEnableABS, &t.cEnableTC, &t.cAutoPit, &t.cSteeringLock,
                                &t.cVTEC})
            box->setChecked(true);
        m.fields().graph.seGraphReadInterval.setValue(10);
        m.pageShown(PageId::Engine);
        m.fields().graph.cGraphReading.toggle();
        // Hotkey ids 1 to kHotkeyCount match the index + 1 that userAction's hotkey helper passes
        // to onHotkey.
        std::array<int, kHotkeyCount> ids{};
        std::iota(ids.begin(), ids.end(), 1);
        m.hotkeys().setIds(ids);

        const auto start = SteadyTime::now();
        const auto warm = start + kWarmUp;
        const auto end = start + length_;
        // Four repeating timers share the one loop, and each fires again only after its action
        // returns.
        every(250ms, [this] { supervisorTick(); });
        every(10ms, [this] {
            const CheckField& vtec = model_->fields().tweaks.cVTEC;
            if (vtec.checked() && vtec.enabled()) guarded("VTEC tick", [this] { model_->vtecTick(); });
        });
        every(120ms, [this] { userAction(); });
        every(50ms, [this] { watchChildren(); });
        every(1s, [this] { checkShown(); });
        bool warmedUp = false;
        // Stops when `length_` has passed. The second argument, a second later, bounds the loop if
        // the predicate is never reached. The warm-up sample is taken the first time the predicate
        // runs past kWarmUp.
        loop_.runUntil(
            [&] {
                if (!warmedUp && SteadyTime::now() >= warm) {
                    warmedUp = true;
                    memoryAfterWarmUp_ = memoryInUse();
                }
                return SteadyTime::now() >= end;
            },
            loop_.now() + length_ + 1s);
        checkShown();
        // Kills any running CLI through CliRun's destructor before the final memory sample is
        // taken.
        cli_.reset();
        memoryAtEnd_ = memoryInUse();
        if (sim_) sim_->kill();
        // One more supervisor tick after the game process is gone.
        model_->supervisorTick();
    }

    const std::vector<std::string>& failures() const { return failures_; }

    void printSummary() const {
        std::printf("soak seed %llu, %lld s: %llu supervisor ticks, longest chart %llu points, %llu user actions "
                    "(%llu page reads), %llu CLI runs (%llu ended with an error), %llu simulator starts; "
                    "memory after warm-up %.1f MiB, at the end %.1f MiB (%+lld bytes)\n",
                    static_cast<unsigned long long>(seed_), static_cast<long long>(length_.count()),
                    static_cast<unsigned long long>(ticks_), static_cast<unsigned long long>(samples_),
                    static_cast<unsigned long long>(actions_), static_cast<unsigned long long>(reads_),
                    static_cast<unsigned long long>(cliRuns_), static_cast<unsigned long long>(cliErrors_),
                    static_cast<unsigned long long>(simStarts_), static_cast<double>(memoryAfterWarmUp_) / 1048576.0,
                    static_cast<double>(memoryAtEnd_) / 1048576.0,
                    static_cast<long long>(memoryAtEnd_ - memoryAfterWarmUp_));
        // Keeps the four actions with the longest single run, longest first.
        std::vector<std::pair<std::string, Milliseconds>> slowest(slowest_.begin(), slowest_.end());
        std::sort(slowest.begin(), slowest.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
        slowest.resize(std::min<std::size_t>(slowest.size(), 4));
        std::printf("slowest:");
        for (const auto& [what, took] : slowest)
            std::printf(" %s %lld ms;", what.c_str(), static_cast<long long>(took.count()));
        std::printf("\n");
    }
    std::int64_t memoryGrowth() const { return memoryAtEnd_ - memoryAfterWarmUp_; }

private:
    // Each fault once: the same one found on every tick would bury the others.
    void fail(const std::string& what) {
        // Identical texts are kept once.
        if (std::find(failures_.begin(), failures_.end(), what) == failures_.end()) failures_.push_back(what);
    }

    void every(Milliseconds interval, std::function<void()> action) {
        auto repeat = std::make_shared<std::function<void()>>();
        *repeat = [this, interval, action = std::move(action), weak = std::weak_ptr(repeat)] {
            action();
            if (auto self = weak.lock()) loop_.after(interval, *self);
        };
        repeats_.push_back(repeat);
        loop_.after(interval, *repeat);
    }

    // Only runs that return normally update slowest_. An exception becomes a failure, and the loop
    // carries on.
    void guarded(const std::string& what, const std::function<void()>& action) {
        const auto start = SteadyTime::now();
        watchdog_.entering(what);
        try {
            action();
            const auto took = std::chrono::duration_cast<Milliseconds>(SteadyTime::now() - start);
            Milliseconds& slowest = slowest_[what];
            slowest = std::max(slowest, took);
        } catch (const std::exception& e) {
            fail(what + " threw: " + e.what());
        } catch (...) {
            fail(what + " threw");
        }
    }

    void startSim() {
        watchdog_.entering("starting the simulator");
        const auto& releases = builtInReleases().releases();
        // Releases rotate by start count and each start uses seed_ plus that count. With seed 100,
        // the second start uses release 1, seed 101 and the "accelerate" drive.
        const Release& release = releases[simStarts_ % releases.size()];
        const std::string seed = std::to_string(seed_ + simStarts_);
        const char* drive = simStarts_ % 2 == 0 ? "dyno" : "accelerate";
        sim_ = std::make_unique<SimProcess>(std::vector<std::string>{"--release", release.code, "--chaos", "all",
                                                                     "--seed", seed, "--drive", drive});
        // Counted before the readiness check, so a failed start still moves to the next release
        // and seed.
        ++simStarts_;
        if (!sim_->ready()) {
            fail("the simulator did not start (" + release.code + ", seed " + seed + ")");
            return;
        }
        const auto pid = static_cast<ProcessId>(sim_->pid());
        model_->app().gameLink().restrictTo(pid);
        windows_->windows.clear();
        windows_->windows[pid] = kGameWindow;
        windows_->foreground = kGameWindow;
        simSeed_ = seed;
    }

    // Runs every 50 ms: restarts an ended simulator and keeps at most one CLI running, starting
    // the next only once the last has been checked.
    void watchChildren() {
        if (sim_ && !sim_->running()) {
            // The chaos ends it with an exit; a signal is a crash.
            const int code = sim_->kill();
            // Exit code 0 is the chaos's own exit; anything else is reported with the seed that
            // replays it.
            if (code != 0) fail("the simulator died (exit code " + std::to_string(code) + ", seed " + simSeed_ + ")");
            startSim();
        }
        if (cli_) {
            if (!cli_->ended()) {
                if (cli_->overdue()) {
                    fail(cli_->commandLine() + " hangs");
                    // reset kills the hung run; the next call starts a new one.
                    cli_.reset();
                }
                // Leaves a running CLI alone and starts no other beside it.
                return;
            }
            checkCli();
            cli_.reset();
        }
        startCli();
    }

    void startCli() {
        if (!sim_ || !sim_->ready()) return;
        const std::string positions = (folder_ / "cli-positions.txt").string();
        const std::vector<std::vector<std::string>> commands = {
            {"status"},
            {"status", "--json"},
            {"read", "all", "-o", readFile().string()},
            {"read", "engine", "-o", readFile().string()},
            {"write", "engine", (folder_ / "engine.gwe").string()},
            {"patch"},
            {"patch", "slickmod", "on"},
            {"patch", "slickmod", "off"},
            {"patch", "freeze-car", "on"},
            {"patch", "freeze-car", "off"},
            {"position", "save", "2", positions},
            {"position", "load", "2", positions},
            {"message", "soak"},
        };
        // Round robin over the 13 commands; for example, run 14 takes index 1, "status --json".
        // "read engine" comes just before "write engine", so that write can find the engine.gwe
        // the read just copied.
        std::vector<std::string> args = commands[cliRuns_ % commands.size()];
        args.insert(args.begin(), {"--pid", sim_->pidText()});
        cli_ = std::make_unique<CliRun>(args, folder_ / "cli-output.txt");
        ++cliRuns_;
        if (!cli_->started()) fail("gearwick-cli did not start");
    }

    std::filesystem::path readFile() const { return folder_ / "read.gw"; }

    void checkCli() {
        // The checks run in order: sanitizer text first (its exit looks ordinary), then death by
        // signal, then a non-zero exit, which is only counted.
        const int status = cli_->status();
        // A sanitizer's report ends the program with an ordinary exit code.
        std::ifstream output(folder_ / "cli-output.txt");
        for (std::string line; std::getline(output, line);) {
            if (line.find("Sanitizer") != std::string::npos || line.find("runtime error:") != std::string::npos) {
                fail(cli_->commandLine() + ": " + line + " (simulator seed " + simSeed_ + ")");
                return;
            }
        }
        if (WIFSIGNALED(status)) {
            fail(cli_->commandLine() + " died of signal " + std::to_string(WTERMSIG(status)) + " (simulator seed " +
                 simSeed_ + ")");
            return;
        }
        if (WEXITSTATUS(status) != 0) {
            ++cliErrors_;
            return;
        }
        // A page read whole must hold numbers only.
        if (std::find(cli_->args().begin(), cli_->args().end(), "read") == cli_->args().end()) return;
        // Both "read" commands save to the same file, so only the run just finished is checked.
        std::ifstream file(readFile());
        for (std::string line; std::getline(file, line);) {
            const auto equals = line.find('=');
            // Everything after the first '=' is tested as one word: "seRpm=nan" fails and
            // "seRpm=1.5" passes.
            if (equals != std::string::npos && isNonFiniteWord(line.substr(equals + 1)))
                fail(cli_->commandLine() + " saved " + line);
        }
        // The next write puts a real engine page back.
        if (std::find(cli_->args().begin(), cli_->args().end(), "engine") != cli_->args().end())
            std::filesystem::copy_file(readFile(), folder_ / "engine.gwe",
                                       std::filesystem::copy_options::overwrite_existing);
    }

    // Runs every 250 ms.
    void supervisorTick() {
        ++ticks_;
        guarded("supervisor tick", [this] { model_->supervisorTick(); });
        // Leaving the track ends graph reading; the user switches it on again.
        CheckField& reading = model_->fields().graph.cGraphReading;
        // Toggled back on only while enabled, i.e. while the model offers graph reading.
        if (!reading.checked() && reading.enabled()) guarded("Graph reading box", [&reading] { reading.toggle(); });
        const StatusTexts status = model_->status();
        // The game's own texts (driver, car, track) may hold anything; the program's may not.
        for (const std::string* text : {&status.panels[static_cast<std::size_t>(StatusPanel::GameState)],
                                        &status.panels[static_cast<std::size_t>(StatusPanel::Player)], &status.note})
            if (holdsNonFiniteNumber(*text)) fail("the status bar shows \"" + *text + "\"");
        // What the window's message boxes and key presses collect would look like a leak.
        prompter_.clear();
        // Cleared every tick so collected prompts and key presses don't count as memory growth.
        windows_->sent.clear();
    }

    // Picks one of 24 actions with random_, which is seeded from seed_, so the same seed replays
    // the same order of choices.
    void userAction() {
        ++actions_;
        Application& m = *model_;
        TweakFields& t = m.fields().tweaks;
        // Fires every table entry whose action and slot match, passing its index + 1 as the id.
        const auto hotkey = [&m](HotkeyAction action, int slot) {
            for (std::size_t i = 0; i < kHotkeys.size(); ++i)
                if (kHotkeys[i].action == action && kHotkeys[i].slot == slot)
                    m.hotkeys().onHotkey(static_cast<int>(i) + 1);
        };
        const std::vector<std::pair<std::string, std::function<void()>>> actions = {
            {"Read car types", [&] { m.run(UiAction::ReadCarTypes); }},
            {"Read engine", [&] { m.run(UiAction::ReadEngine); }},
            {"Read on-track", [&] { m.run(UiAction::ReadOnTrack); }},
            {"Read demo engines", [&] { m.run(UiAction::ReadDemoEngines); }},
            {"Read demo wheels", [&] { m.run(UiAction::ReadDemoWheels); }},
            {"Write car types", [&] { m.run(UiAction::WriteCarTypes); }},
            {"Write engine", [&] { m.run(UiAction::WriteEngine); }},
            {"Write on-track", [&] { m.run(UiAction::WriteOnTrack); }},
            {"Write demo engines", [&] { m.run(UiAction::WriteDemoEngines); }},
            {"Write demo wheels", [&] { m.run(UiAction::WriteDemoWheels); }},
            {"Set maximum steering lock", [&] { m.run(UiAction::SetMaxSteeringLock); }},
            {"Slick tyres box", [&] { t.cSlickmod.toggle(); }},
            {"Freeze car box", [&] { t.cFreezeCar.toggle(); }},
            {"Ignition box", [&] { t.cIgnition.toggle(); }},
            {"Layout limit box", [&] { t.cLayoutEditorMaxObjects.toggle(); }},
            {"Pit speed box", [&] { t.cOverwritePit.toggle(); }},
            {"Drivetrain box", [&] { t.cDrivetrain.toggle(); }},
            {"Power overwrite box", [&] { m.fields().engine.cOverwritePower.toggle(); }},
            {"Teleport save", [&] { hotkey(HotkeyAction::SaveSlot, 1); }},
            {"Teleport load", [&] { hotkey(HotkeyAction::LoadSlot, 1); }},
            {"Warm tyres", [&] { hotkey(HotkeyAction::WarmTyres, 0); }},
            {"Repair", [&] { hotkey(HotkeyAction::Repair, 0); }},
            {"In-game message", [&] { m.messages().showGameMessage("Soak"); }},
            {"Page shown", [&] {
                 m.pageShown(static_cast<PageId>(std::uniform_int_distribution<int>(0, 4)(random_)));
             }},
        };
        std::uniform_int_distribution<std::size_t> pick(0, actions.size() - 1);
        const auto& [name, action] = actions[pick(random_)];
        // Counted by name prefix, so each of the five Read actions is counted.
        if (name.starts_with("Read")) ++reads_;
        guarded(name, action);
    }

    // Everything the window would show as a number.
    void checkShown() {
        // A number field fails if its value is not finite or its text spells NaN or infinity.
        for (FieldPage* page : model_->fields().pages())
            for (const Field* field : page->fields())
                if (const auto* number = field->as<FloatField>();
                    number != nullptr && (!std::isfinite(number->value()) || isNonFiniteWord(number->text())))
                    fail(field->name() + " shows " + number->text());
        const ChartModel& chart = model_->chart();
        for (const ChartSeries* series : {&chart.series1(), &chart.series2()}) {
            // samples_ keeps the longest either series has reached.
            samples_ = std::max<std::uint64_t>(samples_, series->size());
            for (const ChartPoint& point : series->points())
                if (!std::isfinite(point.x) || !std::isfinite(point.y))
                    fail("the chart holds a point that is no number");
        }
        for (const ChartText label : {ChartText::MaxTorqueLabel, ChartText::MaxPowerLabel})
            if (holdsNonFiniteNumber(chart.text(label))) fail("the chart shows \"" + chart.text(label) + "\"");
        const GraphSampler& sampler = model_->graph().sampler();
        const LiveValues& live = sampler.liveValues();
        // The sampler's live values must stay finite as well.
        for (const float value : {sampler.maximumSpeed(), sampler.speedDelta(), sampler.rpmDelta(), live.speed,
                                  live.torque, live.rpm, live.gearRatio})
            if (!std::isfinite(value)) fail("the graph holds a live value that is no number");
    }

    TempFolder folder_;
    std::uint64_t seed_;
    std::chrono::seconds length_;
    // Seeded once from seed_; it drives the action choices and the page numbers.
    std::mt19937_64 random_;
    ScopedEnvironment dataHome_;
    ScopedEnvironment configHome_;
    RecordingPrompter prompter_;
    RunLoop loop_;
    // Owned by model_.
    FakeGameWindows* windows_ = nullptr;
    // Declared after prompter_ and loop_, so it is destroyed before the objects it was given.
    std::unique_ptr<Application> model_;
    std::unique_ptr<SimProcess> sim_;
    std::string simSeed_;
    // At most one CLI run at a time.
    std::unique_ptr<CliRun> cli_;
    // Owns the repeating timers.
    std::vector<std::shared_ptr<std::function<void()>>> repeats_;
    std::vector<std::string> failures_;
    std::map<std::string, Milliseconds> slowest_;
    // Destroyed first of all members, so its thread ends before the model goes.
    Watchdog watchdog_;
    std::uint64_t ticks_ = 0;
    std::uint64_t samples_ = 0;
    std::uint64_t actions_ = 0;
    std::uint64_t reads_ = 0;
    std::uint64_t cliRuns_ = 0;
    std::uint64_t cliErrors_ = 0;
    std::uint64_t simStarts_ = 0;
    std::int64_t memoryAfterWarmUp_ = 0;
    std::int64_t memoryAtEnd_ = 0;
};

TEST(ChaosSoak, TheWindowsModelAndTheCliOutlastAHostileGame) {
    // Without GW_SOAK_SEED the seed comes from the clock, reduced modulo 1000000007.
    const auto now = static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    const std::uint64_t seed = numberFromEnvironment("GW_SOAK_SEED", now % 1000000007ULL);
    const auto length = std::chrono::seconds(numberFromEnvironment("GW_SOAK_SECONDS", 60));
    std::printf("soak seed %llu (GW_SOAK_SEED replays it)\n", static_cast<unsigned long long>(seed));
    // Flushed before the run, so the seed is on record even if the watchdog aborts.
    std::fflush(stdout);
    Soak soak(seed, length);
    soak.run();
    soak.printSummary();
    for (const std::string& failure : soak.failures()) ADD_FAILURE() << failure;
    // Shorter runs have too little time after warm-up for a growth figure to mean anything.
    if (length >= 2 * kWarmUp) {
        EXPECT_LT(soak.memoryGrowth(), kAllowedGrowth) << "memory use grows";
    }
}

}  // namespace
}  // namespace gw::test
