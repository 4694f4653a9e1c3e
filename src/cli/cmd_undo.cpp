// `gearwick-cli undo`: puts back the bytes the newest journalled write replaced in the game, or shows
// the journal.
#include "cli/command.h"
#include "cli/json_output.h"
#include "files/file_lock.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace gw::cli {
namespace {

// The journal for scripts: the entries newest first, each with the facts of its listing line.
std::string journalJson(const std::deque<JournalEntry>& entries, const std::optional<GameRun>& running,
                        const std::function<bool(const GameRun&)>& alive) {
    // Walks the deque from back to front, so the newest entry comes first and gets number 1. With
    // entries A, B, C stored oldest first, C is number 1 and A is number 3.
    std::string array = "[";
    std::int64_t number = 1;
    for (auto it = entries.rbegin(); it != entries.rend(); ++it, ++number) {
        if (array.size() > 1) array += ',';
        JsonObject entry;
        // add returns the object, so several keys can be chained in one statement.
        entry.add("number", number).add("time", it->time).add("action", it->action);
        if (it->release.empty()) entry.addNull("release");
        else entry.add("release", it->release);
        entry.add("pid", static_cast<std::int64_t>(it->game.pid));
        entry.add("bytes_changed", static_cast<std::int64_t>(it->bytesChanged()));
        std::string_view game = "unknown";
        // "unknown" when no game is found now. Otherwise "running" when the entry's run equals the
        // current one, "another" when its run is still alive, and "ended" otherwise.
        if (running) game = *running == it->game ? "running" : alive(it->game) ? "another" : "ended";
        entry.add("game", game);
        entry.add("undoable", it->complete);
        array += entry.text();
    }
    // The array is wrapped in an object under "entries", so the output is a single JSON object.
    return JsonObject().addRaw("entries", array + "]").text();
}

int runUndo(CommandContext& context) {
    const bool list = takeFlag(context.args, "--list");
    const bool forget = takeFlag(context.args, "--forget");
    const bool json = takeFlag(context.args, "--json");
    // The accepted forms are nothing, --list, --list --json and --forget. For example, --json
    // alone, --list with --forget, or any leftover word is a usage error.
    if (!context.args.empty() || (list && forget) || (json && !list)) {
        context.err << "gearwick-cli: undo takes --list (with --json) or --forget, or nothing\n";
        return kExitUsage;
    }
    if (context.journalFile.empty()) {
        context.err << "gearwick-cli: there is no data folder to keep the journal in\n";
        return kExitFailed;
    }
    // Both the listing and the changes go through this one file object; on failure, load and save
    // describe the cause in problem.
    const JournalFile file(context.journalFile);
    Application& application = context.application;
    std::string problem;
    if (list) {
        // A look needs no lock: the journal is replaced whole, so a reader sees one or the other.
        const std::optional<std::deque<JournalEntry>> entries = file.load(problem);
        if (!entries) {
            context.err << problem << '\n';
            return kExitFailed;
        }
        // Passed to the listing so that entries of other runs can be told apart as still alive or
        // ended.
        const auto alive = [&](const GameRun& run) { return application.runAlive(run); };
        if (json) context.out << journalJson(*entries, application.gameRun(), alive) << '\n';
        else context.out << journalListing(*entries, application.gameRun(), alive);
        return kExitOk;
    }
    // No other program journals or undoes between this one's reading the journal and saving it; one
    // that holds the lock and does not let go keeps this one from touching the game at all.
    const FileLock lock(lockFileOf(context.journalFile), kJournalLockTimeout);
    if (lock.busy()) {
        context.err << "gearwick-cli: " << lock.busyText() << "; nothing was undone.\n";
        return kExitFailed;
    }
    // Loaded again under the lock, so entries written by another program since then are included.
    std::optional<std::deque<JournalEntry>> entries = file.load(problem);
    if (!entries) {
        context.err << problem << '\n';
        return kExitFailed;
    }
    if (forget) {
        if (entries->empty()) {
            context.err << "Nothing to forget.\n";
            return kExitFailed;
        }
        // The action is copied before pop_back, because the reference to back() is no longer valid
        // after the element is removed.
        const std::string action = entries->back().action;
        entries->pop_back();
        // The whole shortened deque is written back; if the save fails, the command fails and the
        // entry is kept in the file.
        if (!file.save(*entries, problem)) {
            context.err << problem << '\n';
            return kExitFailed;
        }
        context.out << "Forgot: " << action << ".\n";
        return kExitOk;
    }
    // The count before the undo shows whether undoLastWrite dropped entries without going through
    // the save callback.
    const std::size_t before = entries->size();
    WriteJournal& journal = application.journal();
    // The loaded entries are moved into the application's journal; the local deque is not used
    // again after this.
    journal.setEntries(std::move(*entries));
    bool saved = false;
    // The callback saves the entries that would remain. A nullopt return lets the undo go on,
    // while a text return is a refusal carrying the save error; saved records that the file was
    // written.
    const UndoResult result = application.undoLastWrite([&](const std::deque<JournalEntry>& remaining) {
        std::string why;
        if (file.save(remaining, why)) {
            saved = true;
            return std::optional<std::string>();
        }
        return std::optional<std::string>("the journal cannot be kept without it. " + why);
    });
    (result.undone() ? context.out : context.err) << result.text << '\n';
    // Entries of runs that have ended are forgotten by the refusal itself.
    if (!saved && journal.entries().size() != before && !file.save(journal.entries(), problem)) {
        context.err << problem << '\n';
        return kExitFailed;
    }
    return result.undone() ? kExitOk : kExitFailed;
}

// Registers "undo" with its usage and help text. Only three flags are given; the later ones take
// their defaults.
const CommandRegistration registration{{
    "undo",
    "[--list [--json] | --forget]",
    "Undo the newest write to the game, or list the journal of writes.",
    "Every command that writes to the game (write, patch, position load, watch) keeps the bytes it\n"
    "replaces in a journal in the data folder, one entry per command (watch: per thing it applies).\n"
    "undo puts back the bytes of the newest entry of the game it finds and removes it, when the game is\n"
    "the same run of LFS (same process, same start time) and every byte is still what Gearwick wrote.\n"
    "Otherwise it refuses and says why: LFS is not running, LFS has been restarted since (entries of\n"
    "runs that have ended are then forgotten), the entries belong to another copy of LFS that still\n"
    "runs (they are left for it: undo them with --pid), or the game has changed a written value since.\n"
    "Only the bytes the write changed are checked and put back, and only where Gearwick writes: the\n"
    "code-patch sites of the game's map and the game's writable memory. The journal is saved without\n"
    "the entry before any byte goes back; when it cannot be saved, nothing is put back.\n"
    "While another Gearwick program holds the journal's lock for more than 5 seconds it gives up, naming\n"
    "the file and that program's pid, before touching the game.\n"
    "--list shows the entries, newest first, and writes nothing (it takes no lock). With --json it\n"
    "prints one object whose \"entries\" hold, newest first, \"number\", \"time\", \"action\",\n"
    "\"release\" (null when unknown), \"pid\", \"bytes_changed\", \"game\" (running: the game found\n"
    "now; another: another running LFS; ended: an earlier run; unknown: no game was found) and\n"
    "\"undoable\" (false when the bytes it replaced could not be read first).\n"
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
