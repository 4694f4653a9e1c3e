// `gearwick-cli undo`: puts back the bytes the newest journalled write replaced in the game, or shows
// the journal.
#include "cli/command.h"

namespace gw::cli {
namespace {

int runUndo(CommandContext& context) {
    const bool list = takeFlag(context.args, "--list");
    if (!context.args.empty()) {
        context.err << "gearwick-cli: undo takes no arguments besides --list\n";
        return kExitUsage;
    }
    if (context.journalFile.empty()) {
        context.err << "gearwick-cli: there is no data folder to keep the journal in\n";
        return kExitFailed;
    }
    const JournalFile file(context.journalFile);
    std::string problem;
    std::optional<std::deque<JournalEntry>> entries = file.load(problem);
    if (!entries) {
        context.err << problem << '\n';
        return kExitFailed;
    }
    Application& application = context.application;
    if (list) {
        context.out << journalListing(*entries, application.gameRun());
        return kExitOk;
    }
    const std::size_t before = entries->size();
    WriteJournal& journal = application.journal();
    journal.setEntries(std::move(*entries));
    const UndoResult result = application.undoLastWrite();
    (result.undone() ? context.out : context.err) << result.text << '\n';
    if (journal.entries().size() != before && !file.save(journal.entries(), problem)) {
        context.err << problem << '\n';
        return kExitFailed;
    }
    return result.undone() ? kExitOk : kExitFailed;
}

const CommandRegistration registration{{
    "undo",
    "[--list]",
    "Undo the newest write to the game, or list the journal of writes.",
    "Every command that writes to the game (write, patch, position load, watch) keeps the bytes it\n"
    "replaces in a journal in the data folder, one entry per command (watch: per thing it applies).\n"
    "undo puts back the bytes of the newest entry and removes it, when the game is the same run of LFS\n"
    "(same process, same start time) and every byte is still what Gearwick wrote. Otherwise it refuses\n"
    "and says why: LFS is not running, LFS has been restarted since (entries of earlier runs are then\n"
    "forgotten), or the game has changed a written value since.\n"
    "--list shows the entries, newest first, and writes nothing.\n"
    "\n"
    "Exit codes: 0 undone (or listed), 1 refused or nothing to undo, with the reason on stderr.",
    runUndo,
    false,
    false,
}};

}  // namespace
}  // namespace gw::cli
