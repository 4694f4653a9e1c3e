// `gearwick-cli status`: the game state as the status bar shows it, one fact per line.
#include "app/status_texts.h"
#include "cli/command.h"

namespace gw::cli {
namespace {

int runStatus(CommandContext& context) {
    if (!context.args.empty()) {
        context.err << "gearwick-cli: status takes no arguments\n";
        return kExitUsage;
    }
    const AppModel& app = context.app;
    if (!app.running()) {
        context.out << kNotRunningText << '\n';
        return kExitNoGame;
    }
    if (!app.release()) {
        context.out << kUnknownReleaseText << '\n' << "pid: " << app.gameLink().pid() << '\n';
        if (!app.gameLink().openFailure().empty())
            context.err << "gearwick-cli: " << app.gameLink().openFailure() << '\n';
        return kExitUnknownRelease;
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
    "Without a game it prints \"LFS is NOT running!\" and exits 3. With a release it does not know,\n"
    "or a game whose memory it may not open, it prints \"Unknown LFS version!\" and the pid and exits 4;\n"
    "in the second case stderr says why and how to allow it.",
    runStatus,
}};

}  // namespace
}  // namespace gw::cli
