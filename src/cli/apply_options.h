// The options `watch` and `launch` share: value files to apply (--apply FILE) and patches to switch
// (--patch NAME=on|off), and the game command after `--`.
#pragma once

#include "app/setup_applier.h"
#include "cli/command.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace gw::cli {

struct ApplyOptions {
    std::vector<std::filesystem::path> files;
    std::vector<PatchSwitch> patches;
    // The words after `--`; empty when there is none.
    std::vector<std::string> command;
};

// Takes --apply and --patch out of the command's arguments and the game command after `--`; on a wrong
// value says why on stderr (prefixed with the command's name) and gives nothing.
std::optional<ApplyOptions> takeApplyOptions(CommandContext& context, std::string_view commandName);

}  // namespace gw::cli
