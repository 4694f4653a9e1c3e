// `gearwick-cli outsim-config`: shows, and with --write makes, the change to the game's cfg.txt that
// sends OutSim with its drive data to Gearwick.
#include "app/game_settings.h"
#include "app/live_settings.h"
#include "cli/command.h"
#include "files/file_error.h"
#include "game/outsim_config.h"
#include "platform/data_folder.h"
#include "platform/safe_file.h"

namespace gw::cli {
namespace {

// Each option is taken out of the argument list before anything is judged, so they may come in any
// order, and whatever is left afterwards is a stray argument. Writing happens only at the end,
// after every refusal check has passed, so a refused --write leaves cfg.txt untouched.
int runOutSimConfig(CommandContext& context) {
    bool missing = false;
    const auto folderOption = takeOption(context.args, "--folder", missing);
    const bool write = takeFlag(context.args, "--write");
    const bool takeOver = takeFlag(context.args, "--take-over");
    // A --folder given without a value sets missing rather than returning nothing, so it is caught
    // here and does not fall back to the folder from the settings.
    if (missing) {
        context.err << "gearwick-cli: outsim-config: --folder needs a value\n";
        return kExitUsage;
    }
    if (!context.args.empty()) {
        context.err << "gearwick-cli: outsim-config: unexpected argument \"" << context.args.front() << "\"\n";
        return kExitUsage;
    }
    // A problem in the settings file is only reported: the folder and port it still yields are
    // used, and a --folder can make up for a missing folder.
    const LiveDataSettings settings = readLiveDataSettings(settingsFilePath(systemEnvironment()));
    if (!settings.problem.empty()) context.err << "gearwick-cli: " << settings.problem << '\n';
    // --folder wins over the settings' folder; the bytes of the argument are taken as UTF-8
    // through std::u8string, so a non-ASCII folder name keeps its characters.
    const std::filesystem::path folder =
        folderOption ? std::filesystem::path(std::u8string(folderOption->begin(), folderOption->end()))
                     : settings.gameFolder;
    // No folder from either source is a usage mistake (exit 2), as the help text lists it, not a
    // failed read.
    if (folder.empty()) {
        context.err << "gearwick-cli: outsim-config: the game folder is not known: set it with the window's "
                       "\"Game command...\" ([game] Folder of gearwick.ini) or give --folder DIR\n";
        return kExitUsage;
    }
    const std::filesystem::path cfgFile = folder / kGameConfigFileName;
    const FileRead read = readRegularFile(cfgFile, kGameConfigLimit, Links::Follow);
    // A missing file is checked before the read error, so it gets its own hint that the game
    // creates the file, instead of a bare read error.
    if (!read.exists) {
        context.err << "gearwick-cli: outsim-config: " << displayPath(cfgFile)
                    << " does not exist; the game writes it when it first quits\n";
        return kExitFailed;
    }
    if (!read.error.empty()) {
        context.err << "gearwick-cli: outsim-config: cannot read " << displayPath(cfgFile) << ": " << read.error
                    << '\n';
        return kExitFailed;
    }
    // The plan is made against the configured port; no changes means the file already matches, and
    // that is exit 0 even with --write.
    const OutSimConfigPlan plan = planOutSimConfig(read.bytes, settings.port);
    if (plan.changes.empty()) {
        context.out << displayPath(cfgFile) << " already sends OutSim with its drive data to 127.0.0.1:"
                    << settings.port << ".\n";
        return kExitOk;
    }
    // The change is printed before the running-game and take-over checks, so a refused write still
    // shows what it would have done.
    context.out << (write ? "Changing " : "The change to ") << displayPath(cfgFile) << ":\n"
                << describeChanges(plan);
    if (!plan.otherTarget.empty()) {
        context.out << "OutSim is now sent to another program at " << plan.otherTarget
                    << " (a motion rig?); the change takes it away from that program.\n";
    }
    // Without --write neither the running game nor another OutSim target matters: showing the
    // change always succeeds.
    if (!write) {
        context.out << "Nothing was written; --write writes it (while the game is not running).\n";
        return kExitOk;
    }
    if (context.app.running()) {
        context.err << "gearwick-cli: outsim-config: the game is running; it writes cfg.txt when it quits, "
                       "which would undo the change. Quit the game first.\n";
        return kExitFailed;
    }
    // Another program already receiving OutSim is only overridden with --take-over; otherwise it
    // is exit 1 with nothing written.
    if (!plan.otherTarget.empty() && !takeOver) {
        context.err << "gearwick-cli: outsim-config: OutSim goes to " << plan.otherTarget
                    << "; nothing was written. --take-over sends it to Gearwick instead.\n";
        return kExitFailed;
    }
    // The write gets the original bytes together with the plan made from them, so it applies
    // exactly the change that was printed.
    const OutSimConfigWrite written = writeOutSimConfig(cfgFile, read.bytes, plan);
    if (!written.error.empty()) {
        context.err << "gearwick-cli: outsim-config: " << written.error << '\n';
        return kExitFailed;
    }
    context.out << "Written; the file as it was before Gearwick's first change is in "
                << displayPath(folder / kGameConfigBackupName) << ".\n";
    return kExitOk;
}

// The help text's exit codes follow the paths above: kExitUsage (2) for the command line and the
// unknown folder, kExitFailed (1) for read, running-game, take-over and write refusals.
const CommandRegistration registration{{
    "outsim-config",
    "[--write] [--take-over] [--folder DIR]",
    "Show (or write) the OutSim lines of the game's cfg.txt that send the dyno's drive data to Gearwick.",
    "Reads cfg.txt in the game folder ([game] Folder of gearwick.ini, or --folder DIR) and prints the\n"
    "lines that change, \"- old\" and \"+ new\": OutSim Mode 1, Delay 1, IP 127.0.0.1, Port (the\n"
    "[outsim] Port of gearwick.ini, default 29998) and Opts with the header, time, main, inputs and\n"
    "drive blocks (3d) beside those already set. No other line changes. With --write it writes the\n"
    "file whole, after keeping it as it was in cfg.txt.gearwick-backup beside it (a backup that is\n"
    "there already is kept). It writes only while the game is not running, since the game writes\n"
    "cfg.txt when it quits; and when OutSim goes to another program now (another address or port),\n"
    "only with --take-over.\n"
    "Exit codes: 0 shown, written or nothing to change, 1 not written (game running, OutSim of another\n"
    "program, a file that cannot be read or written), 2 wrong command line or no game folder.",
    runOutSimConfig,
}};

}  // namespace
}  // namespace gw::cli
