// `gearwick-cli write PAGE FILE`: a value file loaded into an editor page and the page written to the
// game, as the window does when the page is opened, loaded from a file and "Write" is clicked.
#include "app/status_notes.h"
#include "cli/cli_prompter.h"
#include "cli/command.h"
#include "cli/page_values.h"
#include "editors/editor_messages.h"
#include "files/value_files.h"
#include "platform/utf8_path.h"

namespace gw::cli {
namespace {

int runWrite(CommandContext& context) {
    if (context.args.size() != 2) {
        context.err << "gearwick-cli: write takes PAGE and FILE\n";
        return kExitUsage;
    }
    const auto pages = parsePages(context.args[0]);
    if (!pages) {
        context.err << "gearwick-cli: write: PAGE is one of " << kPageWords << ", not \"" << context.args[0]
                    << "\"\n";
        return kExitUsage;
    }
    const std::filesystem::path file = pathFromUtf8(context.args[1]);
    if (!context.app.running()) {
        context.err << editor_text::kNotRunning << '\n';
        return kExitFailed;
    }
    if (const int status = requireGame(context); status != kExitOk) return status;

    Application& application = context.application;
    openPages(application, *pages);
    if (pages->size() == 1 && !reportUnavailable(context, *pages)) return kExitFailed;

    const LoadResult loaded = application.files().loadFile(file, application.sections(*pages));
    if (!loaded) return kExitFailed;

    // A page the file has no section for still holds what it read from the game; it is not written.
    bool everyPage = loaded.missingSections.empty();
    if (pages->size() > 1 && !reportUnavailable(context, *pages)) everyPage = false;
    for (const EditorPage page : *pages) {
        if (!application.pages().unavailableReason(page) && !loaded.missing(application.section(page).section)) {
            // The game may refuse a write (a read-only page): that is no success.
            const WriteWatch watch(application.app().memory());
            application.pages().write(page);
            const WriteCounts counts = watch.counts();
            if (counts.failed > 0) {
                context.err << writtenNote(noteSubjectOf(page), counts, watch.refusal()).text << '\n';
                everyPage = false;
            }
        }
    }
    return everyPage ? kExitOk : kExitFailed;
}

const CommandRegistration registration{{
    "write",
    "PAGE FILE",
    "Load a value file into an editor page and write the page to the game.",
    "PAGE is cartypes, engine, ontrack, demo-engines, demo-wheels or all (all loads every section, as\n"
    "Load ALL does). Does what the window does: attaches, reads the car types, opens the page (the engine\n"
    "and on-track pages read themselves, so values the file does not hold, such as the three power\n"
    "values, keep the game's), loads FILE into it and writes it.\n"
    "The engine page needs the player on track or in the garage, the on-track page on track; otherwise\n"
    "it says \"You must be on track or in the garage.\" or \"You must be on track.\", writes nothing and\n"
    "exits 1 (with all, the other pages are still written). A file that cannot be loaded, or that has\n"
    "no section for the page, writes nothing and exits 1 with the reason. With all, the pages whose\n"
    "sections the file holds are written, the others are named and not written, and it exits 1.\n"
    "A write the game refuses is named (\"Could not write the engine to LFS.\") and it exits 1.\n"
    "Without a game it says \"LFS is not running.\" and exits 1; with an unknown release it exits 4.",
    runWrite,
}};

}  // namespace
}  // namespace gw::cli
