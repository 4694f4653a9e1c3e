/*
 * Pulls the options that watch and launch share out of the command's argument list in place.
 * Everything after `--` is first cut off as the game command, then every --apply and --patch is
 * taken, so the caller is left with only the words nobody claimed.
 */
#include "cli/apply_options.h"
#include "platform/utf8_path.h"

#include <algorithm>

namespace gw::cli {

std::optional<ApplyOptions> takeApplyOptions(CommandContext& context, std::string_view commandName) {
    ApplyOptions options;
    std::vector<std::string>& args = context.args;
    // Nothing after `--` is an option of ours: the game command's own arguments stay as they are.
    const auto end = std::find(args.begin(), args.end(), kEndOfOptions);
    if (end != args.end()) {
        options.command.assign(end + 1, args.end());
        // Erasing from `--` onward keeps takeOption from ever seeing the game's own words. Only
        // the first `--` counts.
        args.erase(end, args.end());
    }
    bool missing = false;
    while (const auto file = takeOption(args, "--apply", missing)) options.files.push_back(pathFromUtf8(*file));
    while (const auto text = takeOption(args, "--patch", missing)) {
        std::string problem;
        const auto patch = parsePatchSwitch(*text, problem);
        if (!patch) {
            context.err << "gearwick-cli: " << commandName << ": " << problem << '\n';
            return std::nullopt;
        }
        options.patches.push_back(*patch);
    }
    if (missing) {
        context.err << "gearwick-cli: " << commandName << ": --apply and --patch need a value\n";
        return std::nullopt;
    }
    return options;
}

}  // namespace gw::cli
