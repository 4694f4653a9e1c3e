// `gearwick-cli watch`: stays running and applies value files and patches each time it finds the game,
// at start and after every restart of the game, until Ctrl+C or SIGTERM ends it.
#include "app/setup_applier.h"
#include "cli/apply_options.h"
#include "cli/command.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <system_error>

#include "platform/data_folder.h"
#include "platform/safe_file.h"

namespace gw::cli {
namespace {

volatile std::sig_atomic_t stopRequested = 0;

extern "C" void requestStop(int) { stopRequested = 1; }

// How often the loop looks whether it was told to stop, between supervisor ticks.
constexpr std::chrono::milliseconds kStopCheck{100};

// `--log`: the watch's lines go to a file of its own in the cache folder, for a desktop's autostart,
// which has no shell to redirect them and no journal to keep them. The file never grows past the
// limit: it is moved aside to "watch.log.old" (replacing the one before) and a new one begun.
constexpr std::string_view kLogFileName = "watch.log";
constexpr std::uintmax_t kLogLimit = 1024U * 1024U;

class WatchLog {
public:
    explicit WatchLog(std::filesystem::path file) : file_(std::move(file)) {}
    const std::filesystem::path& file() const { return file_; }

    // Nothing when the file is open for appending; otherwise why not.
    std::optional<std::string> open() {
        if (const auto error = createFolder(file_.parent_path())) return *error;
        moveAsideWhenFull();
        // The program's own file: never through a link, never a FIFO that would hold the watch up.
        if (auto problem = notRegularFile(file_, Links::Refuse)) return *problem;
        stream_.open(file_, std::ios::app);
        if (!stream_) return std::generic_category().message(errno != 0 ? errno : EIO);
        return std::nullopt;
    }
    std::ostream& stream() { return stream_; }
    // After each line: a full file is moved aside and a new one begun.
    void lineWritten() {
        if (stream_.tellp() < static_cast<std::streamoff>(kLogLimit)) return;
        stream_.close();
        moveAsideWhenFull();
        if (notRegularFile(file_, Links::Refuse)) return;
        stream_.open(file_, std::ios::app);
    }

private:
    void moveAsideWhenFull() {
        std::error_code error;
        if (std::filesystem::file_size(file_, error) < kLogLimit || error) return;
        std::filesystem::path old = file_;
        old += ".old";
        std::filesystem::rename(file_, old, error);
    }

    std::filesystem::path file_;
    std::ofstream stream_;
};

// A desktop entry runs its command without a shell, so "~/" in a file name is expanded here.
std::filesystem::path expandHome(const std::filesystem::path& file) {
    const std::string text = file.generic_string();
    if (text.rfind("~/", 0) != 0) return file;
    const std::optional<std::string> home = systemEnvironment()("HOME");
    if (!home || home->empty()) return file;
    return std::filesystem::path(*home) / text.substr(2);
}

int runWatch(CommandContext& context) {
    const bool launch = takeFlag(context.args, "--launch");
    const bool toLog = takeFlag(context.args, "--log");
    std::optional<ApplyOptions> options = takeApplyOptions(context, "watch");
    if (!options) return kExitUsage;
    for (std::filesystem::path& file : options->files) file = expandHome(file);
    const std::vector<std::filesystem::path>& files = options->files;
    const std::vector<PatchSwitch>& patches = options->patches;
    if (launch != !options->command.empty()) {
        context.err << "gearwick-cli: watch: --launch goes with the game command after --, as in: gearwick-cli "
                       "watch --launch --apply FILE -- wine 'C:\\LFS\\LFS.exe'\n";
        return kExitUsage;
    }
    if (!context.args.empty()) {
        context.err << "gearwick-cli: watch: unknown argument \"" << context.args.front() << "\"\n";
        return kExitUsage;
    }
    if (files.empty() && patches.empty()) {
        context.err << "gearwick-cli: watch needs at least one --apply FILE or --patch NAME=on|off\n";
        return kExitUsage;
    }

    std::optional<WatchLog> log;
    if (toLog) {
        log.emplace(cacheFolderPath(systemEnvironment()) / kLogFileName);
        if (const auto error = log->open()) {
            context.err << "gearwick-cli: watch: cannot write the log " << log->file().string() << ": " << *error << '\n';
            return kExitFailed;
        }
    }
    std::ostream& out = log ? log->stream() : context.out;
    // Each line at once: a script or a log reading the pipe sees it when it happens.
    const auto say = [&](const std::string& line) {
        out << line << std::endl;
        if (log) log->lineWritten();
    };

    stopRequested = 0;
    std::signal(SIGINT, requestStop);
    std::signal(SIGTERM, requestStop);

    Application& application = context.application;
    SetupApplier applier(application, [&](const ApplierReport& report) { say(report.stamp + ": " + report.text); });
    applier.setFiles(files);
    applier.setPatches(patches);
    say(localTimeText() + " watching for LFS (" + std::to_string(files.size()) +
        (files.size() == 1 ? " file, " : " files, ") + std::to_string(patches.size()) +
        (patches.size() == 1 ? " patch" : " patches") + "); Ctrl+C ends.");

    if (launch) {
        const GameStart start = application.starter().start(options->command, {});
        if (!start.pid) {
            context.err << "gearwick-cli: " << start.error << '\n';
            return kExitFailed;
        }
        say(localTimeText() + " " + startedText(start));
    }

    // While the command it started runs, another game found meanwhile (one the player left open) is
    // not the one the files are for; once the command has ended, any game that starts is.
    bool startedGameOnly = launch;
    const auto applyToThisGame = [&] {
        if (!startedGameOnly || application.app().gameLink().attachedIsStarted()) applier.tick();
    };
    RunLoop& loop = context.loop;
    applyToThisGame();
    auto nextTick = loop.now() + kSupervisorInterval;
    while (stopRequested == 0) {
        loop.runUntil([] { return stopRequested != 0; }, std::min(nextTick, loop.now() + kStopCheck));
        if (stopRequested != 0 || loop.now() < nextTick) continue;
        nextTick += kSupervisorInterval;
        application.supervisorTick();
        if (const auto ended = application.takeCommandEnded()) {
            say(localTimeText() + " " + commandEndedText(*ended, application.starter().logFile()));
            startedGameOnly = false;
        }
        applyToThisGame();
    }
    say(localTimeText() + " stopped.");
    return kExitOk;
}

const CommandRegistration registration{{
    "watch",
    "--apply FILE [--apply FILE ...] [--patch NAME=on|off ...] [--log] [--launch -- COMMAND [ARG ...]]",
    "Apply value files and patches each time the game starts, until stopped.",
    "Runs until Ctrl+C or SIGTERM. Each time it finds LFS with a known release (at start, and again\n"
    "after the game restarts) it loads each FILE into the pages whose sections the file holds and writes\n"
    "each page when it can: the car types and demo cars at once, the engine page on track or in the\n"
    "garage, the on-track page on track (it waits for that). The pages of the player's car are written\n"
    "again when the player's car changes; nothing is written twice into one run of the game for the same\n"
    "car. A file that cannot be loaded is reported once and skipped.\n"
    "--patch NAME=on|off switches a patch as its box in the window does, once per run of the game:\n"
    "slickmod, ignition, layout-objects, abs, tc (kept on every tick, as in the window), power-overwrite.\n"
    "Prints one line for each thing it does, with the time, the game's pid and release. Each thing it\n"
    "writes is an entry of the undo journal (see gearwick-cli undo).\n"
    "With --pid it waits for that one process only, so it does not follow a restarted game; a PID that\n"
    "does not exist or is not lfs.exe ends it at once with exit code 3.\n"
    "--log writes the lines to watch.log in $XDG_CACHE_HOME/Gearwick (~/.cache/Gearwick) instead of\n"
    "standard output; past 1 MiB the file becomes watch.log.old and a new one begins. A FILE starting\n"
    "with ~/ is taken in the home folder, for a desktop's autostart entry, which runs no shell.\n"
    "--launch -- COMMAND [ARG ...] also starts the game with COMMAND first, as gearwick-cli launch does\n"
    "(no shell; its output goes to game.log in the data folder), and says when the command ends before\n"
    "the game shows up. Until that command ends it applies to the game it started only, not to another\n"
    "one left running; after that, to any game that starts.\n"
    "\n"
    "Exit codes: 0 stopped by a signal, 1 the log cannot be written, 2 wrong command line, 3 --pid names\n"
    "no game.",
    runWatch,
    /*showsInGameMessages=*/false,
    /*startsGame=*/false,
    /*oneJournalEntry=*/false,
    /*waitsForGame=*/true,
}};

}  // namespace
}  // namespace gw::cli
