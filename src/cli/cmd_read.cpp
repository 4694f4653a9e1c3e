// `gearwick-cli read PAGE [-o FILE]`: an editor page read from the game and saved as a value file, as
// the window does when the page is opened, "Read" is clicked and the page is saved.
#include "app/status_notes.h"
#include "cli/cli_prompter.h"
#include "cli/command.h"
#include "cli/page_values.h"
#include "editors/editor_messages.h"
#include "files/ini_file.h"
#include "files/value_files.h"
#include "platform/utf8_path.h"

#include <string>
#include <vector>

namespace gw::cli {
namespace {

// "The engine and the on-track values": the pages named as the notes name them.
std::string pageList(const std::vector<EditorPage>& pages) {
    std::string text;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        if (i > 0) text += i + 1 == pages.size() ? " and " : ", ";
        text += i == 0 ? noteSubjectOf(pages[i]).title : noteSubjectOf(pages[i]).whole;
    }
    return text;
}

int runRead(CommandContext& context) {
    bool missingValue = false;
    std::optional<std::string> output = takeOption(context.args, "-o", missingValue);
    if (!output) output = takeOption(context.args, "--output", missingValue);
    if (missingValue || context.args.size() != 1 || (output && output->empty())) {
        context.err << "gearwick-cli: read takes PAGE and optionally -o FILE\n";
        return kExitUsage;
    }
    const auto pages = parsePages(context.args.front());
    if (!pages) {
        context.err << "gearwick-cli: read: PAGE is one of " << kPageWords << ", not \"" << context.args.front()
                    << "\"\n";
        return kExitUsage;
    }
    if (!context.app.running()) {
        context.err << editor_text::kNotRunning << '\n';
        return kExitFailed;
    }
    if (const int status = requireGame(context); status != kExitOk) return status;

    Application& application = context.application;
    openPages(application, *pages);
    reportUnavailable(context, *pages);
    // A page that cannot be read now would only save the values it started with, which a later write
    // would put into the game: it is left out of the file, and nothing is saved when no page is left.
    std::vector<EditorPage> readable;
    std::vector<EditorPage> leftOut;
    for (const EditorPage page : *pages) {
        (application.pages().unavailableReason(page) ? leftOut : readable).push_back(page);
    }
    if (readable.empty()) {
        if (pages->size() > 1) context.err << "No page could be read; nothing was saved.\n";
        return kExitFailed;
    }
    const ReadWatch reads(context.app.memory());
    for (const EditorPage page : readable) application.pages().read(page);
    // A value that could not be read holds 0, and a file of such values written back would wipe the
    // game's own: such a file is not made.
    if (const ReadCounts counts = reads.counts(); counts.failed > 0) {
        context.err << "Could not read " << counts.failed << " of " << counts.asked
                    << " values from LFS; nothing was saved.\n";
        return kExitFailed;
    }

    const std::vector<SectionLayout> sections = application.sections(readable);
    if (output && *output != "-") {
        if (!application.files().saveFile(pathFromUtf8(*output), sections)) return kExitFailed;
    } else {
        IniFile text;
        for (const SectionLayout& layout : sections) saveSection(text, layout);
        context.out << text.text();
    }
    if (!leftOut.empty()) {
        context.err << pageList(leftOut) << (leftOut.size() == 1 ? " was" : " were")
                    << " not read and left out; the other pages were saved.\n";
        return kExitFailed;
    }
    return kExitOk;
}

const CommandRegistration registration{{
    "read",
    "PAGE [-o FILE]",
    "Read an editor page from the game and save it as a value file.",
    "PAGE is cartypes, engine, ontrack, demo-engines, demo-wheels or all. Does what the window does:\n"
    "attaches, reads the car types, opens the page (the engine and on-track pages read themselves), reads\n"
    "it and saves it into FILE (the name as given), keeping the file's other sections; a FILE that is no\n"
    "value file (binary, or text of another kind) is refused. Without -o, or with -o -, the value file\n"
    "goes to stdout.\n"
    "The engine page needs the player on track or in the garage, the on-track page on track; otherwise\n"
    "it says \"You must be on track or in the garage.\" or \"You must be on track.\" and exits 1. With all,\n"
    "the other pages are still read and saved, the pages that could not be read are named and left out\n"
    "of the file, and nothing is saved when no page could be read. Without a game it says \"LFS is not\n"
    "running.\" and exits 1;\n"
    "with an unknown release it exits 4. When a value cannot be read from the game (it would show 0), it\n"
    "says how many could not and exits 1 without saving anything.",
    runRead,
}};

}  // namespace
}  // namespace gw::cli
