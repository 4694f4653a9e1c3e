// The dialogs behind "Load run..." and "Save run...": a run CSV chosen by the user, read into the run
// history or written from it. A file that is not a run is refused with one message and changes nothing.
#pragma once

#include <filesystem>
#include <optional>

#include "graph/run_history.h"
#include "platform/prompter.h"

namespace gw {

// Returns the number of the run kept, nothing when cancelled or refused.
std::optional<int> loadRunFromFile(Prompter& prompter, const std::filesystem::path& folder, RunHistory& runs);

// Writes run `number` in the units chosen; returns the file written, nothing when cancelled or failed.
std::optional<std::filesystem::path> saveRunToFile(Prompter& prompter, const std::filesystem::path& folder,
                                                   const RunHistory& runs, int number, bool si);

}  // namespace gw
