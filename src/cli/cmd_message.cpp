// `gearwick-cli message`: shows a text inside the game, as the program's confirmations are shown.
#include "cli/command.h"
#include "graph/run_loop.h"
#include "hotkeys/in_game_messages.h"

#include <chrono>
#include <string>

namespace gw::cli {
namespace {

int runMessage(CommandContext& context) {
    if (context.args.size() != 1 || context.args[0].empty()) {
        context.err << "gearwick-cli: message: give the TEXT as one argument\n";
        return kExitUsage;
    }
    const std::string& text = context.args[0];
    const CodePage codePage = context.app.memory().codePage();
    // The game would cut a longer text, and show '?' for a character its code page lacks: the message
    // is refused instead.
    const auto refused = [&](std::size_t room) {
        const std::optional<std::string> refusal = gameMessageRefusal(text, codePage, room);
        if (refusal) context.err << "gearwick-cli: message: " << *refusal << "; nothing was shown.\n";
        return refusal.has_value();
    };
    if (refused(kInSimMessageTextLength)) return kExitFailed;
    // Without a game there is no InSim either: the chat shortcut's measure holds.
    if (!context.app.running() && refused(kGameMessageTextLength)) return kExitFailed;
    if (const int status = requireGameOrInSim(context); status != kExitOk) return status;
    InGameMessages& messages = context.application.messages();
    if (messages.throughInSim()) {
        // On the player's screen alone: no window, no key chord, no display needed.
        if (!context.app.inSim().sendLocalMessage(inSimMessageText(text, codePage))) {
            context.err << "gearwick-cli: message: the game's InSim took no message (" << context.app.inSim().lastProblem()
                        << "); nothing was shown.\n";
            return kExitFailed;
        }
        return kExitOk;
    }
    if (refused(kGameMessageTextLength)) return kExitFailed;
    if (const int status = requireGame(context); status != kExitOk) return status;
    const ProcessId pid = context.app.gameLink().pid();
    RunLoop& loop = context.loop;

    // The window drops a message silently; a script is told why.
    const std::optional<WindowId> window = messages.findGameWindow(pid);
    if (!window) {
        context.err << "The game's window was not found, so the message was not shown.\n";
        return kExitFailed;
    }
    if (!context.application.gameWindows().isForeground(*window)) {
        context.err << "The game's window is not in front, so the message was not shown.\n";
        return kExitFailed;
    }
    messages.showGameMessage(context.args[0]);
    // Stay for the shortcut to be cleared again.
    loop.runUntil([&loop] { return loop.pendingCount() == 0; },
                  loop.now() + std::chrono::duration_cast<std::chrono::nanoseconds>(kChatShortcutClearDelay * 5));
    return kExitOk;
}

const CommandRegistration registration{{
    "message",
    "TEXT",
    "Show TEXT inside the game.",
    "With the game's InSim connected (the game opened it with /insim PORT; --insim-port, 29999 by\n"
    "default) TEXT goes as an InSim local message (IS_MSL) after \"^3Gearwick:^2 \": on the player's\n"
    "screen only, with no window in front and no display needed; TEXT may then be 111 characters.\n"
    "Without InSim it writes \"/echo ^3Gearwick:^2 \" and TEXT into the game's Ctrl+F12 chat shortcut, sends Ctrl+F12 to\n"
    "the game and puts the player's shortcut back 100 ms later. The shortcut holds 63 bytes and the\n"
    "prefix takes 20 of them, so TEXT may be 43 characters of the game's code page (--code-page) at most.\n"
    "A longer TEXT, or one with a character the code page has no place for, is not shown: the reason goes\n"
    "to stderr and the exit code is 1. The game's window must be in front: otherwise nothing is shown,\n"
    "the reason goes to stderr and the exit code is 1.",
    runMessage,
    /*showsInGameMessages=*/true,
    /*startsGame=*/false,
    /*oneJournalEntry=*/true,
    /*waitsForGame=*/false,
    /*usesInSim=*/true,
}};

}  // namespace
}  // namespace gw::cli
