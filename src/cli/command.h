// The commands of gearwick-cli. Each command lives in its own file cmd_<name>.cpp and adds itself with
// one static `CommandRegistration`; the program parses the options every command shares (--wait, --pid,
// --help), builds the one application object the window uses too, runs its supervisor tick, and hands
// the rest of the command line to the command, which is a short function over that object.
#pragma once

#include "app/application.h"
#include "graph/run_loop.h"
#include "platform/prompter.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace gw::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitNoGame = 3;
inline constexpr int kExitUnknownRelease = 4;

class CliPrompter;

struct CommandContext {
    Application& application;
    // The application's game link, supervisor state and status texts.
    AppModel& app;
    // The command's own arguments, with the shared options taken out.
    std::vector<std::string> args;
    std::ostream& out;
    std::ostream& err;
    CliPrompter& prompter;
    // The application's scheduler: a command that waits for delayed steps runs it.
    RunLoop& loop;
    // --wait, when it was given (for a command that starts the game and so waits on its own).
    std::optional<double> waitSeconds = std::nullopt;
    // The undo journal of the command line in the data folder; empty when there is no data folder.
    std::filesystem::path journalFile = {};
};

struct CommandSpec {
    std::string name;
    // The arguments as the usage line shows them, e.g. "[--file FILE]"; empty for none.
    std::string arguments;
    // One line for the command list.
    std::string summary;
    // The text of `gearwick-cli help NAME`: what the command does, its arguments and exit codes.
    std::string description;
    std::function<int(CommandContext&)> run;
    // True for a command that shows texts inside the game: the application looks for the game's window.
    // Every other command keeps its in-game messages to itself, as a script has no one watching the game.
    bool showsInGameMessages = false;
    // The command starts the game itself: nothing is attached before it runs.
    bool startsGame = false;
    // False for a command that makes its own journal entries (one per thing it applies) or none; every
    // other command's writes to the game are one journal entry, named by its command line.
    bool oneJournalEntry = true;
    // The command waits for the game to come: given --pid of a process that is not the game, it ends
    // at once (exit 3) rather than wait for nothing.
    bool waitsForGame = false;
    // The command talks to the game through its InSim too (the release and player on any release,
    // messages): it connects on the InSim port and waits a moment for the game's answer.
    bool usesInSim = false;
};

// Adds a command to the program. Define one at namespace scope in the command's file.
struct CommandRegistration {
    explicit CommandRegistration(CommandSpec spec);
};

// Every command, sorted by name.
const std::vector<CommandSpec>& registeredCommands();
const CommandSpec* findCommand(std::string_view name);

// For commands that act on the game: 0 when a game with a known release is attached; otherwise prints
// why on `err` ("LFS is NOT running!", "Unknown LFS version!", or "LFS found, but its memory cannot be
// opened." with the reason) and gives exit code 3 or 4.
int requireGame(CommandContext& context);

// For commands that only need the game's InSim: 0 when a game is attached (memory known) or InSim
// answers for it; otherwise the same as requireGame.
int requireGameOrInSim(CommandContext& context);

// Drives the InSim connection for up to `seconds` until the game has answered everything asked on
// connecting, or no connect is under way any more; true when it is connected then.
bool settleInSim(Application& application, double seconds);

// Options end here; what follows belongs to a command that the command runs ("launch -- wine x.exe").
inline constexpr std::string_view kEndOfOptions = "--";

// Takes "--name VALUE" (or "--name=VALUE") out of `args`, before "--" only. Nothing when absent; `missingValue` is set when
// the option is there without a value.
std::optional<std::string> takeOption(std::vector<std::string>& args, std::string_view name, bool& missingValue);
// Takes the flag "--name" out of `args`, before "--" only; true when it was there.
bool takeFlag(std::vector<std::string>& args, std::string_view name);

}  // namespace gw::cli
