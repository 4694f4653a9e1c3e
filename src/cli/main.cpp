// gearwick-cli: the application model without a window, for scripts. Parses the options every command
// shares, attaches to the game like the supervisor tick (waiting for it when asked), and runs one command.
#include "app/application.h"
#include "app/game_settings.h"
#include "cli/cli_prompter.h"
#include "cli/command.h"
#include "files/file_lock.h"
#include "game/release.h"
#include "graph/run_loop.h"
#include "platform/data_folder.h"
#include "platform/game_window.h"
#include "platform/standard_stream.h"
#include "platform/program_text.h"
#include "tweaks/freeze_car_code.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <streambuf>
#include <chrono>
#include <iostream>
#include <sstream>
#include <thread>

namespace gw::cli {
namespace {

// A week: longer than any script means to wait for a game, and far inside what the clock can count.
constexpr double kLongestWaitSeconds = 604800;

struct SharedOptions {
    bool help = false;
    double waitSeconds = 0;
    bool waitGiven = false;
    std::optional<ProcessId> pid;
    std::optional<CodePage> codePage;
    std::optional<std::uint16_t> inSimPort;
};

// How long a command that uses InSim waits for the game's answer after finding the game.
constexpr double kInSimSettleSeconds = 2;

void writeUsage(std::ostream& out) {
    out << "Usage: gearwick-cli [OPTIONS] COMMAND [ARGUMENTS]\n"
           "       gearwick-cli help [COMMAND]\n"
           "\n"
           "Reads and changes a running Live for Speed game from the command line: the releases whose maps it\n"
           "ships (0.6R to 0.7D) and any whose map file is in the data folder's maps folder.\n"
           "\n"
           "Commands:\n";
    std::size_t width = 0;
    for (const auto& command : registeredCommands()) width = std::max(width, command.name.size());
    for (const auto& command : registeredCommands())
        out << "  " << command.name << std::string(width - command.name.size() + 2, ' ') << command.summary << '\n';
    out << "\n"
           "Options of every command:\n"
           "  --wait SECONDS  wait up to SECONDS (at most 604800) for a running game with a known release\n"
           "                  before acting\n"
           "  --pid PID       take only the process PID as the game (when several copies run)\n"
           "  --code-page CP  the Windows code page of the game's texts (names, plates, messages):\n"
           "                  874 or 1250 to 1258; default [game] CodePage of gearwick.ini, else 1252\n"
           "  --insim-port PORT  the game's InSim port (the game opens it with /insim PORT) for the\n"
           "                  commands that use InSim (status, message, launch, record); 0 never\n"
           "                  connects; default [insim] Port of gearwick.ini, else 29999\n"
           "  --help          show the help of the command\n"
           "\n"
           "Exit codes: 0 done, 1 the command failed, 2 wrong command line, 3 the game is not running,\n"
           "4 the game's release is unknown (or its memory cannot be opened).\n"
           "\n"
           "`gearwick-cli help COMMAND` describes one command.\n"
           "`gearwick-cli --version` prints the version.\n";
}

void writeCommandHelp(const CommandSpec& command, std::ostream& out) {
    out << "Usage: gearwick-cli " << command.name;
    if (!command.arguments.empty()) out << ' ' << command.arguments;
    out << " [--wait SECONDS] [--pid PID] [--code-page CP] [--insim-port PORT]\n\n"
        << command.summary << "\n\n"
        << command.description << '\n';
}

// The help texts as a terminal or a man page shows them: no line wider than 80 columns.
void printUsage(std::ostream& out) {
    std::ostringstream text;
    writeUsage(text);
    out << wrapForTerminal(text.str(), helpColumns());
}

void printCommandHelp(const CommandSpec& command, std::ostream& out) {
    std::ostringstream text;
    writeCommandHelp(command, text);
    out << wrapForTerminal(text.str(), helpColumns());
}

// Standard error with one prefix on every line, whoever wrote it (a command, the prompter, the game
// link), so a script's log tells which program spoke. A line that already carries it keeps one.
class PrefixedLines : public std::streambuf {
public:
    PrefixedLines(std::streambuf& target, std::string prefix) : target_(target), prefix_(std::move(prefix)) {}

protected:
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        line_.push_back(traits_type::to_char_type(c));
        if (line_.back() == '\n') return emit() ? c : traits_type::eof();
        return c;
    }
    int sync() override { return emit() && target_.pubsync() == 0 ? 0 : -1; }

private:
    bool emit() {
        if (line_.empty()) return true;
        if (atLineStart_ && line_.compare(0, prefix_.size(), prefix_) != 0 &&
            prefix_.compare(0, line_.size(), line_) != 0) {
            if (target_.sputn(prefix_.data(), static_cast<std::streamsize>(prefix_.size())) !=
                static_cast<std::streamsize>(prefix_.size()))
                return false;
        }
        const auto size = static_cast<std::streamsize>(line_.size());
        const bool written = target_.sputn(line_.data(), size) == size;
        atLineStart_ = line_.back() == '\n';
        line_.clear();
        return written;
    }

    std::streambuf& target_;
    std::string prefix_;
    std::string line_;
    bool atLineStart_ = true;
};

template <typename Number>
bool parseNumber(const std::string& text, Number& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// Takes the shared options out of `args`; false (with the reason on `err`) on a bad value.
bool takeSharedOptions(std::vector<std::string>& args, SharedOptions& options, std::ostream& err) {
    options.help = takeFlag(args, "--help") || takeFlag(args, "-h");
    bool missing = false;
    if (const auto wait = takeOption(args, "--wait", missing)) {
        // inf, nan and 1e300 parse as numbers, but no clock can wait them out: they used to wait not at all.
        if (!parseNumber(*wait, options.waitSeconds) || !(options.waitSeconds >= 0) ||
            options.waitSeconds > kLongestWaitSeconds) {
            err << "gearwick-cli: --wait needs a number of seconds from 0 to " << kLongestWaitSeconds << ", not \""
                << *wait << "\"\n";
            return false;
        }
        options.waitGiven = true;
    }
    if (const auto pid = takeOption(args, "--pid", missing)) {
        ProcessId value = 0;
        if (!parseNumber(*pid, value) || value == 0) {
            err << "gearwick-cli: --pid needs a process id, not \"" << *pid << "\"\n";
            return false;
        }
        options.pid = value;
    }
    if (const auto codePage = takeOption(args, "--code-page", missing)) {
        options.codePage = parseCodePage(*codePage);
        if (!options.codePage) {
            err << "gearwick-cli: --code-page needs a Windows code page (874, 1250 to 1258), not \"" << *codePage
                << "\"\n";
            return false;
        }
    }
    if (const auto port = takeOption(args, "--insim-port", missing)) {
        options.inSimPort = parseInSimPort(*port);
        if (!options.inSimPort) {
            err << "gearwick-cli: --insim-port needs a port from 0 to 65535, not \"" << *port << "\"\n";
            return false;
        }
    }
    if (missing) {
        err << "gearwick-cli: --wait, --pid, --code-page and --insim-port need a value\n";
        return false;
    }
    return true;
}

// The --code-page option, else the one the desktop program keeps in the settings file, else Windows-1252.
CodePage chooseCodePage(const SharedOptions& options, std::ostream& err) {
    if (options.codePage) return *options.codePage;
    const std::filesystem::path file = settingsFilePath(systemEnvironment());
    IniFile ini;
    if (const auto error = ini.open(file)) {
        err << "gearwick-cli: " << displayPath(error->path) << ": " << error->reason << '\n';
        return kDefaultCodePage;
    }
    std::string problem;
    if (const auto codePage = readGameCodePage(ini, &problem)) return *codePage;
    if (!problem.empty())
        err << "gearwick-cli: " << displayPath(file) << ": " << problem << "; the game's texts are taken as "
            << codePageTitle(kDefaultCodePage) << '\n';
    return kDefaultCodePage;
}

// The --insim-port option, else [insim] Port of the settings file, else 29999.
std::uint16_t chooseInSimPort(const SharedOptions& options, std::ostream& err) {
    if (options.inSimPort) return *options.inSimPort;
    const std::filesystem::path file = settingsFilePath(systemEnvironment());
    IniFile ini;
    if (ini.open(file)) return kDefaultInSimPort;
    std::string problem;
    const std::uint16_t port = readInSimPort(ini, &problem);
    if (!problem.empty()) err << "gearwick-cli: " << displayPath(file) << ": " << problem << "; 29999 is taken\n";
    return port;
}

// One supervisor tick, then more at the supervisor's pace until a game with a known release is
// attached (or one whose InSim told its release) or the time is up. A command that uses InSim then
// gives the game a moment to answer, and the status texts are taken again with what it said.
void attach(Application& application, double waitSeconds, bool usesInSim) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                             std::chrono::duration<double>(waitSeconds));
    AppModel& app = application.app();
    const auto known = [&] {
        if (!app.running()) return false;
        if (app.release()) return true;
        return usesInSim && settleInSim(application, kInSimSettleSeconds) && app.inSimRelease().has_value();
    };
    application.supervisorTick();
    while (!known() && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::min<Clock::duration>(kSupervisorInterval, deadline - Clock::now()));
        application.supervisorTick();
    }
    if (usesInSim && app.running() && app.release()) settleInSim(application, kInSimSettleSeconds);
    if (app.inSim().connected()) application.supervisorTick();
}

// Standard output that keeps the reason of its first failed write: on a full disk a backup would
// otherwise be an empty file beside exit code 0, and by the end of the command errno tells nothing.
// Standard error goes through one too, so a console shows its text as it shows standard output's.
class CheckedOutput : public std::streambuf {
public:
    explicit CheckedOutput(int fd) : stream_(fd) { setp(buffer_.data(), buffer_.data() + buffer_.size()); }
    ~CheckedOutput() override { sync(); }
    CheckedOutput(const CheckedOutput&) = delete;
    CheckedOutput& operator=(const CheckedOutput&) = delete;

    // The errno of the first write that failed; 0 while every write went through.
    int error() const { return error_; }

protected:
    int_type overflow(int_type c) override {
        if (!flush()) return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }
    int sync() override { return flush() ? 0 : -1; }

private:
    bool flush() {
        if (error_ == 0 && pptr() > pbase())
            error_ = stream_.write(std::string_view(pbase(), static_cast<std::size_t>(pptr() - pbase())));
        setp(buffer_.data(), buffer_.data() + buffer_.size());
        return error_ == 0;
    }

    StandardStream stream_;
    int error_ = 0;
    std::array<char, 8192> buffer_{};
};

int runCommand(int argc, char** argv);

int run(int argc, char** argv) {
    CheckedOutput output(1);
    std::streambuf* const standard = std::cout.rdbuf(&output);
    CheckedOutput errorOutput(2);
    // Every line on standard error is the program's, whatever part of it wrote the line.
    PrefixedLines errors(errorOutput, "gearwick-cli: ");
    std::streambuf* const standardError = std::cerr.rdbuf(&errors);
    int status = runCommand(argc, argv);
    std::cout.flush();
    std::cerr.flush();
    std::cerr.rdbuf(standardError);
    std::cout.rdbuf(standard);
    if (output.error() != 0) {
        std::cerr << "gearwick-cli: cannot write standard output: " << std::strerror(output.error()) << '\n';
        status = kExitFailed;
    }
    return status;
}

int runCommand(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && args.front() == "--version") {
        std::cout << "gearwick-cli " << kGearwickVersion << '\n';
        return kExitOk;
    }
    SharedOptions options;
    if (!takeSharedOptions(args, options, std::cerr)) return kExitUsage;

    if (args.empty() || args.front() == "help") {
        if (args.size() > 1) {
            if (const auto* command = findCommand(args[1])) {
                printCommandHelp(*command, std::cout);
                return kExitOk;
            }
            std::cerr << "gearwick-cli: no command \"" << args[1] << "\"\n";
            return kExitUsage;
        }
        printUsage(args.empty() && !options.help ? std::cerr : std::cout);
        return args.empty() && !options.help ? kExitUsage : kExitOk;
    }
    const CommandSpec* command = findCommand(args.front());
    if (command == nullptr) {
        std::cerr << "gearwick-cli: no command \"" << args.front() << "\"; see gearwick-cli --help\n";
        return kExitUsage;
    }
    if (options.help) {
        printCommandHelp(*command, std::cout);
        return kExitOk;
    }
    args.erase(args.begin());
    if (command->startsGame && options.pid) {
        std::cerr << "gearwick-cli: " << command->name << " takes the game it starts; --pid does not go with it\n";
        return kExitUsage;
    }

    // The freeze-car site's own bytes are kept in the data folder, so a later call can unfreeze.
    const FolderResult data = dataFolder();
    const std::filesystem::path freezeCarFile =
        data.error.empty() ? data.folder / kFreezeCarCodeFileName : std::filesystem::path();
    CliPrompter prompter(std::cerr);
    RunLoop loop;
    Application application(makeSystemProcessList(), prompter, loop, QuickSaveFolders{executableFolder(), data.folder},
                            command->showsInGameMessages ? nullptr : std::make_unique<NoGameWindows>(),
                            freezeCarFile);
    // A script sees no boxes: a command writes only what it was asked to, and one that only looks
    // writes nothing.
    application.setKeepBoxesApplied(false);
    AppModel& app = application.app();
    if (options.pid) app.gameLink().restrictTo(options.pid);
    app.gameLink().setCodePage(chooseCodePage(options, std::cerr));
    if (command->usesInSim || command->startsGame) application.setInSimPort(chooseInSimPort(options, std::cerr));
    if (!command->startsGame) {
        attach(application, options.waitSeconds, command->usesInSim);
        const std::unique_ptr<ProcessList> processes = makeSystemProcessList();
        if (options.pid && !app.running()) {
            // Said plainly, rather than only "LFS is NOT running!" while another copy may well run.
            const std::optional<ProcessEntry> entry = processes->find(*options.pid);
            std::cerr << "gearwick-cli: process " << *options.pid
                      << (entry ? " is not " + std::string(kGameExecutable) : std::string(" does not exist")) << '\n';
            // A command that waits for its game would wait for a process that cannot become it.
            if (command->waitsForGame) return kExitNoGame;
        } else if (!options.pid && app.running()) {
            const std::size_t games = processes->findAll(kGameExecutable).size();
            if (games > 1) {
                std::cerr << "gearwick-cli: " << games << " games found, using pid " << app.gameLink().pid()
                          << "; choose with --pid\n";
            }
        }
    }

    // Each write is journalled in the data folder at once, so a later call (or one beside a running
    // watch) can undo it.
    const std::filesystem::path journalFile = data.error.empty() ? data.folder / kJournalFileName : std::filesystem::path();
    // The journal's lock is taken before the first byte of an action goes into the game and held until
    // its entry is in the file: a program that holds it and does not let go (one stopped with Ctrl+Z)
    // keeps this one from writing, rather than from journalling what it has written.
    std::optional<FileLock> journalLock;
    application.journal().setGate(
        [&]() -> std::optional<std::string> {
            if (journalFile.empty()) return std::nullopt;
            journalLock.emplace(lockFileOf(journalFile), kJournalLockTimeout);
            if (!journalLock->busy()) return std::nullopt;
            std::string text = journalLock->busyText() + ", so nothing was written to the game";
            journalLock.reset();
            return text;
        },
        [&] { journalLock.reset(); });
    application.journal().setEntryListener([&](const JournalEntry& entry) {
        std::string problem;
        if (journalFile.empty()) {
            problem = "this write cannot be undone: " + data.error;
        } else {
            // An action whose writes changed nothing took no lock before them; its entry needs one too.
            std::optional<FileLock> ownLock;
            if (!journalLock) ownLock.emplace(lockFileOf(journalFile), kJournalLockTimeout);
            if (ownLock && ownLock->busy())
                problem = ownLock->busyText() + "; this entry of the journal is not kept";
            else
                JournalFile(journalFile).append(entry, problem);
        }
        if (!problem.empty()) std::cerr << "gearwick-cli: " << problem << '\n';
    });

    std::string label = "gearwick-cli " + command->name;
    for (const std::string& arg : args) label += " " + arg;
    CommandContext context{application, app, std::move(args), std::cout, std::cerr, prompter, loop};
    if (options.waitGiven) context.waitSeconds = options.waitSeconds;
    context.journalFile = journalFile;
    const WriteCounts before = app.memory().writeCounts();
    int status = kExitOk;
    {
        std::optional<RecordedAction> recorded;
        if (command->oneJournalEntry) recorded.emplace(app.memory(), label);
        status = command->run(context);
    }
    // A command that has told of its failure has named the refusal too; one that thinks it succeeded
    // must not exit 0 when the program refused its writes.
    if (command->oneJournalEntry && status == kExitOk && (app.memory().writeCounts() - before).refused > 0) {
        std::cerr << "gearwick-cli: not written: " << app.memory().lastRefusal() << '\n';
        status = kExitFailed;
    }
    return status;
}

}  // namespace
}  // namespace gw::cli

int main(int argc, char** argv) { return gw::cli::run(argc, argv); }
