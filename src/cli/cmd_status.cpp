// `gearwick-cli status`: the game state as the status bar shows it, one fact per line.
#include "app/status_texts.h"
#include "cli/command.h"

namespace gw::cli {
namespace {

int printStatus(CommandContext& context);

int runStatus(CommandContext& context) {
    if (!context.args.empty()) {
        context.err << "gearwick-cli: status takes no arguments\n";
        return kExitUsage;
    }
    const int code = printStatus(context);
    for (const auto& text : context.app.refusedMapTexts()) context.out << text << '\n';
    return code;
}

int printStatus(CommandContext& context) {
    const AppModel& app = context.app;
    switch (app.gameState()) {
        case GameState::NotRunning:
            context.out << kNotRunningText << '\n';
            return kExitNoGame;
        case GameState::MemoryClosed:
            context.out << kMemoryClosedText << '\n' << "pid: " << app.gameLink().pid() << '\n';
            if (!app.gameLink().openFailure().empty())
                context.err << "gearwick-cli: " << app.gameLink().openFailure() << '\n';
            return kExitUnknownRelease;
        case GameState::UnknownRelease:
            context.out << kUnknownReleaseText << '\n' << "pid: " << app.gameLink().pid() << '\n';
            return kExitUnknownRelease;
        case GameState::Attached:
            break;
    }
    const GameStrings& strings = app.strings();
    context.out << app.panelText(StatusPanel::GameState) << '\n'
                << "pid: " << app.gameLink().pid() << '\n'
                << "name: " << strings.Name << '\n'
                << "plate: " << strings.CarPlate << '\n'
                << "car: " << strings.Car << '\n'
                << "code: " << strings.CarCode << '\n'
                << "track: " << strings.Track << '\n'
                << "player: " << app.panelText(StatusPanel::Player) << '\n';
    return kExitOk;
}

const CommandRegistration registration{{
    "status",
    "",
    "Show whether the game runs, its release, the player and where the player is.",
    "Attaches to the game like one supervisor tick and prints, one per line: the game state\n"
    "(\"LFS 7D is running.\"), pid, name, plate, car, code, track and player (\"In garage\",\n"
    "\"On track, \" and the slot's byte offset, or \"Idle\").\n"
    "Without a game it prints \"LFS is NOT running!\" and exits 3. With a release it does not know it\n"
    "prints \"Unknown LFS version!\" and the pid and exits 4. With a game whose memory it may not open it\n"
    "prints \"LFS found, but its memory cannot be opened.\" and the pid, says on stderr why and how to\n"
    "allow it, and exits 4.\n"
    "Each map file of the data folder's maps folder that was refused adds a line \"Map file refused: \"\n"
    "with the file, line, key and reason.",
    runStatus,
}};

}  // namespace
}  // namespace gw::cli
