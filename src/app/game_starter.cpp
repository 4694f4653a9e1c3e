#include "app/game_starter.h"

#include "platform/command_line.h"
#include "platform/safe_file.h"

#include <chrono>
#include <ctime>
#include <optional>
#include <system_error>

namespace gw {
namespace {

std::string displayedPath(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::string timeOfDay() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    char text[32] = {};
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

// The log of a start in the making: it takes the last log's place only once the command has started, so
// a start that fails keeps the last log, and a link or FIFO planted as game.log is replaced, not
// written through or waited on.
std::filesystem::path pendingLogOf(const std::filesystem::path& log) {
    std::filesystem::path pending = log;
    pending += ".new";
    return pending;
}

// The first lines of the log say what ran where, so a log read later explains itself. Nothing on
// success, else why not.
std::optional<std::string> writeLogHeader(const std::filesystem::path& log, const std::vector<std::string>& words,
                                          const std::filesystem::path& folder) {
    // One left by a start that crashed; removing a link removes the link only.
    std::error_code ignored;
    std::filesystem::remove(log, ignored);
    const OpenedFile file = createNewFile(log);
    if (!file.file.valid()) return file.error;
    std::string header = "Gearwick started the game command at " + timeOfDay() + ":\n" + joinCommandLine(words) + '\n';
    if (!folder.empty()) header += "in the folder " + displayedPath(folder) + '\n';
    header += '\n';
    return writeAll(file.file, header);
}

}  // namespace

GameStarter::GameStarter(GameLink& link, std::filesystem::path logFile, std::unique_ptr<ProcessLauncher> launcher)
    : link_(link), logFile_(std::move(logFile)), launcher_(launcher ? std::move(launcher) : makeSystemLauncher()) {}

std::vector<std::string> withInSimArgument(std::vector<std::string> words, std::uint16_t port) {
    if (port == 0 || words.empty()) return words;
    for (std::size_t i = 1; i < words.size(); ++i) {
        std::string start = words[i].substr(0, 6);
        for (char& c : start) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        if (start == "/insim") return words;
    }
    words.push_back("/insim=" + std::to_string(port));
    return words;
}

GameStart GameStarter::start(const std::vector<std::string>& given, const std::filesystem::path& folder) {
    GameStart start;
    const std::vector<std::string> words = withInSimArgument(given, inSimPort_);
    start.words = words;
    if (words.empty() || words.front().empty()) {
        start.error = "There is no game command to start.";
        return start;
    }
    std::filesystem::path pending;
    if (!logFile_.empty()) {
        pending = pendingLogOf(logFile_);
        if (const auto problem = writeLogHeader(pending, words, folder)) {
            // The game matters more than its output: it starts all the same, and the user is told.
            start.logProblem = "cannot write " + displayedPath(pending) + ": " + *problem;
            pending.clear();
        }
    }
    const LaunchResult launched = launcher_->launch({words, folder, pending});
    if (!launched.pid) {
        std::error_code ignored;
        if (!pending.empty()) std::filesystem::remove(pending, ignored);
        start.error = "LFS could not be started: " + launched.error;
        return start;
    }
    if (!pending.empty()) {
        // The started command keeps writing to the file under its new name.
        std::error_code renamed;
        std::filesystem::rename(pending, logFile_, renamed);
        start.log = renamed ? pending : logFile_;
    }
    start.pid = launched.pid;
    command_ = launched.pid;
    gameFound_ = false;
    link_.watchStartedCommand(launched.pid);
    return start;
}

GameStart GameStarter::start(const GameCommand& command) {
    const SplitCommand split = splitCommandLine(command.commandLine);
    if (!split.error.empty()) {
        GameStart start;
        start.error = "LFS could not be started: " + split.error;
        return start;
    }
    return start(split.words, command.folder);
}

std::optional<EndedProcess> GameStarter::commandEndedWithoutGame(bool startedGameFound) {
    if (startedGameFound && link_.attachedIsStarted()) gameFound_ = true;
    std::optional<EndedProcess> last;
    for (EndedProcess& ended : launcher_->collectEnded()) {
        if (!command_ || ended.pid != *command_) continue;
        command_.reset();
        link_.watchStartedCommand(std::nullopt);
        if (!gameFound_) last = std::move(ended);
    }
    return last;
}

std::string startedText(const GameStart& start) {
    std::string text = "LFS is starting: " + joinCommandLine(start.words) + ".";
    if (!start.log.empty()) text += " Its output goes to " + displayedPath(start.log) + ".";
    if (!start.logProblem.empty()) text += " Its output is not kept: " + start.logProblem + ".";
    return text;
}

std::string commandEndedText(const EndedProcess& ended, const std::filesystem::path& log) {
    std::string text = "The game command ended (" + ended.how + ") before LFS was found.";
    if (!log.empty()) text += " Its output is in " + displayedPath(log) + ".";
    return text;
}

}  // namespace gw
