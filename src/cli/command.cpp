/*
 * Keeps the table of commands that each command file's static registration fills, finds a command
 * by name, turns the game link's state into an exit code and message, drives the InSim connection
 * until it settles, and takes shared options out of an argument list. The table is a
 * function-local static, so a registration in any file finds it built, and each registration
 * inserts in name order, so the list needs no later sort. Option and flag taking both stop at
 * "--", leaving what follows for a program the command starts.
 */
#include "cli/command.h"

#include "app/status_texts.h"
#include "cli/cli_prompter.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace gw::cli {
namespace {

// Built on first use: registrations run during static initialisation, in no fixed order across files.
std::vector<CommandSpec>& commandTable() {
    static std::vector<CommandSpec> table;
    return table;
}

}  // namespace

CommandRegistration::CommandRegistration(CommandSpec spec) {
    auto& table = commandTable();
    // Binary search on the name keeps the table sorted as registrations arrive in any order; a
    // second spec with an equal name lands before the first, so the linear findCommand returns the
    // newer one.
    const auto at = std::lower_bound(table.begin(), table.end(), spec.name,
                                     [](const CommandSpec& c, const std::string& name) { return c.name < name; });
    table.insert(at, std::move(spec));
}

const std::vector<CommandSpec>& registeredCommands() { return commandTable(); }

const CommandSpec* findCommand(std::string_view name) {
    for (const auto& command : commandTable())
        if (command.name == name) return &command;
    return nullptr;
}

int requireGame(CommandContext& context) {
    const AppModel& app = context.app;
    switch (app.gameState()) {
        case GameState::NotRunning:
            context.err << kNotRunningText << '\n';
            return kExitNoGame;
        // A game whose memory cannot be opened exits 4 like an unknown release, with the link's
        // open failure added when it has one.
        case GameState::MemoryClosed:
            context.err << kMemoryClosedText << '\n';
            if (!app.gameLink().openFailure().empty())
                context.err << "gearwick-cli: " << app.gameLink().openFailure() << '\n';
            return kExitUnknownRelease;
        case GameState::UnknownRelease:
            context.err << kUnknownReleaseText << '\n';
            return kExitUnknownRelease;
        case GameState::Attached:
            break;
    }
    return kExitOk;
}

int requireGameOrInSim(CommandContext& context) {
    // A game whose InSim reported its release passes here even when its memory release is not
    // known.
    if (context.app.running() && context.app.inSimRelease()) return kExitOk;
    return requireGame(context);
}

bool settleInSim(Application& application, double seconds) {
    using Clock = std::chrono::steady_clock;
    const auto deadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    AppModel& app = application.app();
    const InSimClient& inSim = app.inSim();
    for (;;) {
        app.pumpInSim();
        // Keeps pumping while a connect is under way or the game still owes answers; a connection
        // that failed or closed ends the loop at once, so the result is simply whether it is
        // connected.
        const bool waiting = inSim.connecting() || (inSim.connected() && !inSim.caughtUp());
        if (!waiting || Clock::now() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return inSim.connected();
}

std::optional<std::string> takeOption(std::vector<std::string>& args, std::string_view name, bool& missingValue) {
    const std::string withValue = std::string(name) + "=";
    for (auto it = args.begin(); it != args.end(); ++it) {
        if (*it == kEndOfOptions) break;
        // A prefix test: "--wait=5" gives "5". The value is copied before erase, which invalidates
        // the iterator.
        if (it->rfind(withValue, 0) == 0) {
            std::string value = it->substr(withValue.size());
            args.erase(it);
            return value;
        }
        if (*it == name) {
            // The option as the last argument: it is removed, missingValue is set for the caller
            // to report, and nothing is returned.
            if (std::next(it) == args.end()) {
                missingValue = true;
                args.erase(it);
                return std::nullopt;
            }
            std::string value = *std::next(it);
            // Option and value go together: {"--pid", "42", "status"} becomes {"status"} and gives
            // "42".
            args.erase(it, std::next(it, 2));
            return value;
        }
    }
    return std::nullopt;
}

bool takeFlag(std::vector<std::string>& args, std::string_view name) {
    const auto end = std::find(args.begin(), args.end(), kEndOfOptions);
    const auto it = std::find(args.begin(), end, name);
    if (it == end) return false;
    args.erase(it);
    return true;
}

}  // namespace gw::cli
