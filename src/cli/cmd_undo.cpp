// `gearwick-cli undo`: puts back the bytes the newest journalled write replaced in the game, or shows
// the journal.
#include "cli/command.h"
#include "files/file_lock.h"

namespace gw::cli {
namespace {

int runUndo(CommandContext& context) {
    const bool list = takeFlag(context.args, "--list");
    const bool forget = takeFlag(context.args, "--forget");
    if (!context.args.empty() || (list && forget)) {
        context.err << "gearwick-cli: undo takes --list or --forget, or nothing\n";
        return kExitUsage;
    }
    if (context.journalFile.empty()) {
        context.err << "gearwick-cli: there is no data folder to keep the journal in\n";
        return kExitFailed;
    }
    // No other program journals or undoes between this one's reading the journal and saving it.
    const FileLock lock(lockFileOf(context.journalFile));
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
    if (forget) {
        if (entries->empty()) {
            context.err << "Nothing to forget.\n";
            return kExitFailed;
        }
        const std::string action = entries->back().action;
        entries->pop_back();
        if (!file.save(*entries, problem)) {
            context.err << problem << '\n';
            return kExitFailed;
        }
        context.out << "Forgot: " << action << ".\n";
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
    "[--list | --forget]",
    "Undo the newest write to the game, or list the journal of writes.",
    "Every command that writes to the game (write, patch, position load, watch) keeps the bytes it\n"
    "replaces in a journal in the data folder, one entry per command (watch: per thing it applies).\n"
    "undo puts back the bytes of the newest entry and removes it, when the game is the same run of LFS\n"
    "(same process, same start time) and every byte is still what Gearwick wrote. Otherwise it refuses\n"
    "and says why: LFS is not running, LFS has been restarted since (entries of earlier runs are then\n"
    "forgotten), or the game has changed a written value since.\n"
    "Only the bytes the write changed are checked and put back.\n"
    "--list shows the entries, newest first, and writes nothing.\n"
    "--forget removes the newest entry without touching the game (one that can no longer be undone\n"
    "because the game has changed a value, so the entries before it can be).\n"
    "\n"
    "Exit codes: 0 undone (or listed), 1 refused or nothing to undo, with the reason on stderr.",
    runUndo,
    /*showsInGameMessages=*/false,
    /*startsGame=*/false,
    /*oneJournalEntry=*/false,
}};

}  // namespace
}  // namespace gw::cli
