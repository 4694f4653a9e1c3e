// `gearwick-cli launch -- COMMAND [ARG ...]`: starts the game as a process of gearwick-cli's own, waits
// until the game link has the game that command brought up, and prints its status as `status` does.
#include "app/game_starter.h"
#include "cli/apply_options.h"
#include "cli/command.h"
#include "cli/json_output.h"
#include "platform/data_folder.h"
#include "platform/game_command_example.h"
#include "platform/utf8_path.h"

#include <chrono>
#include <cstdint>
#include <iostream>
#include <sstream>
#include <thread>

namespace gw::cli {
namespace {

// A first start of a Wine prefix takes a while; the game itself comes up in seconds.
constexpr double kDefaultWaitSeconds = 60;

std::string secondsText(double seconds) {
    std::string text = std::to_string(seconds);
    text.erase(text.find_last_not_of('0') + 1);
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}

// With --apply or --patch: writes them into the game as `watch` does, until nothing waits for the
// player's place any more or the time is up.
int applySetups(CommandContext& context, const ApplyOptions& options, double waitSeconds) {
    bool failed = false;
    SetupApplier applier(context.application, [&](const ApplierReport& report) {
        failed = failed || report.failure;
        context.out << report.stamp << ": " << report.text << std::endl;
    });
    applier.setFiles(options.files);
    applier.setPatches(options.patches);
    using Clock = std::chrono::steady_clock;
    const auto deadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(waitSeconds));
    applier.tick();
    while (applier.waiting() && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::min<Clock::duration>(kSupervisorInterval, deadline - Clock::now()));
        context.application.supervisorTick();
        applier.tick();
    }
    if (applier.waiting()) {
        context.err << "gearwick-cli: some pages were still waiting for the player after " << secondsText(waitSeconds)
                    << " seconds; gearwick-cli watch --launch waits as long as it runs\n";
        return kExitFailed;
    }
    return failed ? kExitFailed : kExitOk;
}

int runLaunch(CommandContext& context) {
    const bool json = takeFlag(context.args, "--json");
    const std::optional<ApplyOptions> options = takeApplyOptions(context, "launch");
    if (!options) return kExitUsage;
    if (json && (!options->files.empty() || !options->patches.empty())) {
        // The lines of what was applied would follow the object, and a script could read neither.
        context.err << "gearwick-cli: launch: --json does not go with --apply or --patch\n";
        return kExitUsage;
    }
    std::vector<std::string> words = options->command;
    if (!context.args.empty()) {
        context.err << "gearwick-cli: launch has no option \"" << context.args.front()
                    << "\"; the game command follows --\n";
        return kExitUsage;
    }
    if (words.empty()) {
        context.err << "gearwick-cli: launch needs the game command after --, as in: gearwick-cli launch -- "
                    << exampleGameCommand() << '\n';
        return kExitUsage;
    }

    AppModel& app = context.app;
    GameStarter& starter = context.application.starter();
    if (starter.logFile().empty())
        context.err << "gearwick-cli: " << dataFolder().error << "; the game's output is not kept\n";
    const GameStart start = starter.start(words, {});
    if (!start.pid) {
        context.err << "gearwick-cli: " << start.error << '\n';
        return kExitFailed;
    }
    if (!start.logProblem.empty())
        context.err << "gearwick-cli: the game's output is not kept: " << start.logProblem << '\n';

    using Clock = std::chrono::steady_clock;
    const double waitSeconds = context.waitSeconds.value_or(kDefaultWaitSeconds);
    const auto deadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(waitSeconds));
    for (;;) {
        const std::uint64_t attachment = app.gameLink().attachment();
        context.application.supervisorTick();
        // The on-track test of a tick discovers the game again, and may move over to the started game
        // after the tick has read the texts of another one: only a tick that kept its game counts. An
        // unknown release may only be a game still loading; a closed memory stays closed.
        if (app.gameLink().attachment() == attachment && app.gameLink().attachedIsStarted() &&
            (app.gameState() == GameState::Attached || app.gameState() == GameState::MemoryClosed))
            break;
        // A release no map knows is known once the game's InSim has told it.
        if (app.gameLink().attachment() == attachment && app.gameLink().attachedIsStarted() &&
            app.gameState() == GameState::UnknownRelease && settleInSim(context.application, 1) && app.inSimRelease()) {
            context.application.supervisorTick();
            break;
        }
        if (const auto ended = context.application.takeCommandEnded()) {
            context.err << "gearwick-cli: " << commandEndedText(*ended, start.log) << '\n';
            return kExitFailed;
        }
        if (Clock::now() >= deadline) break;
        std::this_thread::sleep_for(std::min<Clock::duration>(kSupervisorInterval, deadline - Clock::now()));
    }
    const auto commandPid = static_cast<std::int64_t>(*start.pid);
    if (!app.gameLink().attachedIsStarted()) {
        context.err << "gearwick-cli: LFS did not show up within " << secondsText(waitSeconds)
                    << " seconds of starting the command; it goes on running";
        if (!start.log.empty()) context.err << ", its output is in " << utf8FromPath(start.log);
        context.err << '\n';
        if (json) context.out << JsonObject().add("command_pid", commandPid).add("running", false).text() << '\n';
        return kExitNoGame;
    }

    // The status below says what the game's InSim says too, once it has answered.
    if (app.running() && settleInSim(context.application, 2)) context.application.supervisorTick();
    const CommandSpec* status = findCommand("status");
    std::ostringstream statusOut;
    std::vector<std::string> statusArgs;
    if (json) statusArgs.emplace_back("--json");
    CommandContext statusContext{context.application, app, std::move(statusArgs),
                                 json ? static_cast<std::ostream&>(statusOut) : context.out,
                                 context.err, context.prompter, context.loop};
    const int shown = status != nullptr ? status->run(statusContext) : kExitOk;
    if (json) {
        // The status object, opened by the pid of the command that was started (a wrapper's, such as
        // wine's, when the game is its child): "pid" is the game's own.
        std::string object = statusOut.str();
        const std::string first = "\"command_pid\":" + std::to_string(commandPid);
        if (object.starts_with("{}")) object.insert(1, first);
        else if (object.starts_with("{")) object.insert(1, first + ",");
        context.out << object;
    }
    if (shown != kExitOk || (options->files.empty() && options->patches.empty())) return shown;
    return applySetups(context, *options, waitSeconds);
}

const CommandRegistration registration{{
    "launch",
    "[--json] [--apply FILE ...] [--patch NAME=on|off ...] -- COMMAND [ARG ...]",
    "Start the game with COMMAND, wait for it and show its status.",
    "Starts COMMAND with its arguments exactly as given (no shell reads them) in the current folder,\n"
    "as a process of gearwick-cli's own in a session of its own: it goes on running when gearwick-cli\n"
    "ends or is killed, and on Linux its memory opens under kernel.yama.ptrace_scope 1 without sysctl\n"
    "or setcap. Its output goes to game.log in Gearwick's data folder, never to the terminal.\n"
    "Then waits (up to --wait SECONDS, 60 by default) for the game that COMMAND brings up, taking it\n"
    "over any other running lfs.exe, and prints its status as `status` does, with the same exit codes.\n"
    "Example: gearwick-cli launch -- " + std::string(exampleGameCommand()) + "\n"
    "The game opens InSim: /insim=PORT (--insim-port, [insim] Port of gearwick.ini, else 29999) is\n"
    "added after COMMAND's arguments, unless one of them is an /insim argument already or the port is 0.\n"
    "--apply FILE and --patch NAME=on|off then write value files and switch patches as gearwick-cli\n"
    "watch does, one line for each thing done, waiting (up to --wait SECONDS again) for pages that need\n"
    "the player on track or in the garage; exit 1 when something could not be written or still waited.\n"
    "--json prints the status as status --json does, with \"command_pid\" first: the pid of COMMAND\n"
    "(\"pid\" is the game's, which differs when COMMAND is a wrapper that starts the game); when\n"
    "the game did not show up it prints {\"command_pid\":N,\"running\":false}. It does not go with\n"
    "--apply or --patch.\n"
    "Exits 1 when COMMAND cannot be started (with the reason) or ends before the game is found, 2 on a\n"
    "wrong command line (--pid does not go with launch), 3 when the game did not show up in time.",
    runLaunch,
    /*showsInGameMessages=*/false,
    /*startsGame=*/true,
}};

}  // namespace
}  // namespace gw::cli
