// What `gearwick-cli read` and `write` share: the page names of the command line, the pages opened as
// the user opens them in the window, and why a page cannot act now.
#pragma once

#include "cli/command.h"
#include "editors/editor_pages.h"

#include <optional>
#include <string_view>
#include <vector>

namespace gw::cli {

// "cartypes", "engine", "ontrack", "demo-engines", "demo-wheels"; "all" gives every page. Nothing for
// any other word.
std::optional<std::vector<EditorPage>> parsePages(std::string_view word);
inline constexpr std::string_view kPageWords = "cartypes, engine, ontrack, demo-engines, demo-wheels or all";

// The show action of each page, as when the user opens it; the supervisor tick before the command has
// read the car types already.
void openPages(Application& application, const std::vector<EditorPage>& pages);

// Tells on stderr why each page that cannot act now does nothing; true when every page can act.
bool reportUnavailable(CommandContext& context, const std::vector<EditorPage>& pages);

}  // namespace gw::cli
