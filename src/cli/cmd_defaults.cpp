// `gearwick-cli defaults PAGE [-o FILE]`: a page's factory values, saved as the page's Save writes them.
// Needs no game; the car types take the family of a running game's release, and 0.7 otherwise.
#include "cli/cli_prompter.h"
#include "cli/command.h"
#include "editors/editor_pages.h"
#include "editors/random_source.h"
#include "fields/defaults.h"
#include "fields/field_sets.h"
#include "files/field_group_io.h"
#include "files/ini_file.h"
#include "files/page_sections.h"
#include "files/value_files.h"
#include "platform/utf8_path.h"

#include <array>
#include <functional>

namespace gw::cli {
namespace {

struct DefaultsPage {
    std::string_view word;
    std::function<void(EditorPages&)> loadDefaults;
    std::function<SectionLayout(FieldSets&)> section;
};

const std::array<DefaultsPage, 4>& defaultsPages() {
    static const std::array<DefaultsPage, 4> pages = {{
        {"cartypes", [](EditorPages& e) { e.carTypes.loadCarTypeDefaults(); },
         [](FieldSets& f) { return carTypeSection(f.carTypes); }},
        {"demo-engines", [](EditorPages& e) { e.demoEngines.loadDemoEngineDefaults(); },
         [](FieldSets& f) { return demoEngineSection(f.demoEngine); }},
        {"demo-wheels", [](EditorPages& e) { e.demoWheels.loadDemoWheelDefaults(); },
         [](FieldSets& f) { return demoWheelsSection(f.demoWheels); }},
        // The tyre colours are saved with the on-track page they belong to.
        {"tyre-colours", [](EditorPages& e) { e.tyreColours.loadDefaults(); },
         [](FieldSets& f) { return onTrackSection(f.onTrack); }},
    }};
    return pages;
}

int runDefaults(CommandContext& context) {
    bool missingValue = false;
    std::optional<std::string> output = takeOption(context.args, "-o", missingValue);
    if (!output) output = takeOption(context.args, "--output", missingValue);
    if (missingValue || context.args.size() != 1 || (output && output->empty())) {
        context.err << "gearwick-cli: defaults takes PAGE and optionally -o FILE\n";
        return kExitUsage;
    }
    const DefaultsPage* page = nullptr;
    for (const DefaultsPage& candidate : defaultsPages())
        if (candidate.word == context.args.front()) page = &candidate;
    if (page == nullptr) {
        context.err << "gearwick-cli: defaults: PAGE is one of cartypes, demo-engines, demo-wheels or "
                       "tyre-colours, not \""
                    << context.args.front() << "\"\n";
        return kExitUsage;
    }

    Application& application = context.application;
    // The factory values start from the window's start-up values, not from what the first tick read
    // from a running game.
    application.pages().startUp();
    page->loadDefaults(application.pages());

    SectionLayout section = page->section(application.fields());
    // Fields the factory table has no value for hold whatever start-up or the game gave them: they are
    // no factory values, so they stay out of the file.
    if (page->word == "cartypes") {
        section.leftOut = carTypeFieldsWithoutDefaults(application.fields().carTypes, application.app().family06());
    }
    if (output && *output != "-") {
        return application.files().saveFile(pathFromUtf8(*output), std::span<const SectionLayout>(&section, 1)) ? kExitOk
                                                                                                   : kExitFailed;
    }
    IniFile text;
    saveSection(text, section);
    context.out << text.text();
    return kExitOk;
}

const CommandRegistration registration{{
    "defaults",
    "PAGE [-o FILE]",
    "Save a page's factory values as a value file.",
    "PAGE is cartypes, demo-engines, demo-wheels or tyre-colours. The page's fields after start-up and its\n"
    "\"Load default\" action, saved as the page's Save writes them: into FILE (the name as given, merged\n"
    "into what the value file holds), or to standard output without -o or with -o -. Needs no game;\n"
    "cartypes uses the family of the release of a running game, and 0.7 otherwise. Gearwick's 0.7 table\n"
    "has factory values for CC, idle, torque and power only: the other car-type keys are left out.\n"
    "Exit codes: 0 saved, 1 the file could not be written, 2 usage error.",
    runDefaults,
}};

}  // namespace
}  // namespace gw::cli
