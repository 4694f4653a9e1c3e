// What `gearwick-cli read` and `write` share: the page names of the command line, the editor pages
// wired over one set of fields as the window has them, brought to the state of a window that has
// just attached and shown the pages, and the value-file sections of each page.
#pragma once

#include "cli/command.h"
#include "editors/editor_pages.h"
#include "editors/random_source.h"
#include "fields/field_sets.h"
#include "files/field_group_io.h"

#include <optional>
#include <string_view>
#include <vector>

namespace gw::cli {

// "cartypes", "engine", "ontrack", "demo-engines", "demo-wheels"; "all" gives every page. Nothing for
// any other word.
std::optional<std::vector<EditorPage>> parsePages(std::string_view word);
inline constexpr std::string_view kPageWords = "cartypes, engine, ontrack, demo-engines, demo-wheels or all";

struct PageSession {
    explicit PageSession(CommandContext& context);

    // Start-up and the first tick's car-type step (the tick itself ran before the command), then the
    // show action of each page, as when the user opens it.
    void openPages(const std::vector<EditorPage>& pages);
    // The sections of the pages, in the order of a file that holds every page when all are given.
    std::vector<SectionLayout> sections(const std::vector<EditorPage>& pages);
    SectionLayout section(EditorPage page);

    FieldSets fields;
    bool syncing = false;
    SeededRandom random{SeededRandom::clockSeed()};
    EditorPages editors;
};

// Tells on stderr why each page that cannot act now does nothing; true when every page can act.
bool reportUnavailable(CommandContext& context, PageSession& session, const std::vector<EditorPage>& pages);

}  // namespace gw::cli
