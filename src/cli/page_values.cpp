/*
 * Turns a command-line page word into the pages it names, shows each page through the
 * application's page registry, and reports on stderr the pages that cannot act now. The list from
 * parsePages is what the other two take.
 */
#include "cli/page_values.h"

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
    // "all" is checked before the table, so it yields every page of kEditorPages in that array's
    // order rather than one page.
    if (word == "all") return std::vector<EditorPage>(kEditorPages.begin(), kEditorPages.end());
    for (const Name& name : kNames) {
        if (name.word == word) return std::vector<EditorPage>{name.page};
    }
    return std::nullopt;
}

void openPages(Application& application, const std::vector<EditorPage>& pages) {
    for (const EditorPage page : pages) application.pages().show(page);
}

bool reportUnavailable(CommandContext& context, const std::vector<EditorPage>& pages) {
    bool all = true;
    for (const EditorPage page : pages) {
        // Every page is checked, not just up to the first failure, so each reason is printed
        // before false comes back.
        if (const auto reason = context.application.pages().unavailableReason(page)) {
            context.err << *reason << '\n';
            all = false;
        }
    }
    return all;
}

}  // namespace gw::cli
