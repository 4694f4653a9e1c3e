#include "cli/page_values.h"

#include "cli/cli_prompter.h"
#include "files/page_sections.h"

#include <array>

namespace gw::cli {

std::optional<std::vector<EditorPage>> parsePages(std::string_view word) {
    struct Name {
        std::string_view word;
        EditorPage page;
    };
    static constexpr std::array<Name, 5> kNames = {{{"cartypes", EditorPage::CarTypes},
                                                    {"engine", EditorPage::Engine},
                                                    {"ontrack", EditorPage::OnTrack},
                                                    {"demo-engines", EditorPage::DemoEngines},
                                                    {"demo-wheels", EditorPage::DemoWheels}}};
    if (word == "all") return std::vector<EditorPage>(kEditorPages.begin(), kEditorPages.end());
    for (const Name& name : kNames) {
        if (name.word == word) return std::vector<EditorPage>{name.page};
    }
    return std::nullopt;
}

PageSession::PageSession(CommandContext& context)
    : editors(context.app, fields, context.prompter, syncing, random) {}

void PageSession::openPages(const std::vector<EditorPage>& pages) {
    editors.startUp();
    editors.mapSelected();
    for (const EditorPage page : pages) editors.show(page);
}

std::vector<SectionLayout> PageSession::sections(const std::vector<EditorPage>& pages) {
    if (pages.size() == kEditorPages.size()) return allSections(fields);
    std::vector<SectionLayout> out;
    for (const EditorPage page : pages) out.push_back(section(page));
    return out;
}

SectionLayout PageSession::section(EditorPage page) {
    switch (page) {
        case EditorPage::CarTypes: return carTypeSection(fields.carTypes);
        case EditorPage::Engine: return engineSection(fields.engine);
        case EditorPage::OnTrack: return onTrackSection(fields.onTrack);
        case EditorPage::DemoEngines: return demoEngineSection(fields.demoEngine);
        case EditorPage::DemoWheels: return demoWheelsSection(fields.demoWheels);
    }
    return {};
}

bool reportUnavailable(CommandContext& context, PageSession& session, const std::vector<EditorPage>& pages) {
    bool all = true;
    for (const EditorPage page : pages) {
        if (const auto reason = session.editors.unavailableReason(page)) {
            context.err << *reason << '\n';
            all = false;
        }
    }
    return all;
}

}  // namespace gw::cli
