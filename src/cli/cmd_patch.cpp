// `gearwick-cli patch`: shows the code patches the game has, and switches the tweaks of the "Tweaks"
// group, the power overwrite and "Freeze car!" one at a time, as their check boxes would.
#include "app/status_notes.h"
#include "cli/cli_prompter.h"
#include "cli/command.h"
#include "cli/json_output.h"
#include "editors/editor_messages.h"
#include "fields/tweak_fields.h"
#include "game/release.h"
#include "tweaks/car_maintenance.h"
#include "tweaks/patch_toggles.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace gw::cli {
namespace {

// A word's index is the mode passed to setDrivetrain: "rear" is 1, "all-four" is 3. "off" (index
// 4) never reaches setDrivetrain, because switchDrivetrain returns before that call.
constexpr std::array<std::string_view, 5> kDrivetrainWords = {"no-drive", "rear", "front", "all-four", "off"};

// Prints the text unprefixed, since the texts given here are the game-state messages the window
// shows, and returns exit 1.
int fail(CommandContext& context, std::string_view text) {
    context.err << text << '\n';
    return kExitFailed;
}

// Unlike fail, the text is prefixed with the command's name and the result is exit 2, the code for
// a wrong command line.
int usage(CommandContext& context, std::string_view text) {
    context.err << "gearwick-cli: patch: " << text << '\n';
    return kExitUsage;
}

// The condition the window sets before writing into the player's car; ABS, TC, enabling the power
// overwrite, freezing and a drivetrain mode all check it.
bool onTrackOrInGarage(AppModel& app) { return app.isOnTrack() || app.isInGarage(); }

// The five states are read at the moment of the call, so after a switch they show what the game
// holds then. switched is used only in JSON mode; the text lines ignore it.
int showStates(CommandContext& context, Application& pages, bool json, std::string_view switched = {}) {
    const PatchStates states = pages.toggles().readPatchStates();
    const std::array<std::pair<std::string_view, bool>, 5> lines = {{
        {"slickmod", states.slickMod},
        {"ignition", states.ignitionNeverOff},
        {"layout-objects", states.layoutObjectsRaised},
        {"power-overwrite", pages.engine().powerOverwriteApplied()},
        {"freeze-car", pages.maintenance().isCarFrozen()},
    }};
    if (json) {
        JsonObject object;
        for (const auto& [name, on] : lines) object.add(name, on);
        // switched is already the JSON text made by switchedJson, so it goes in as a nested
        // object, not as a quoted string.
        if (!switched.empty()) object.addRaw("switched", switched);
        context.out << object.text() << '\n';
        return kExitOk;
    }
    for (const auto& [name, on] : lines) context.out << name << ": " << (on ? "on" : "off") << '\n';
    return kExitOk;
}

// Dispatches on the patch name; the names here are the ones checkUsage lets through. Only switches
// that write into the car check onTrackOrInGarage, and each one checks it before any write.
int switchPatch(CommandContext& context, Application& pages, const std::string& name, bool on) {
    AppModel& app = context.app;
    if (name == "slickmod") {
        pages.toggles().setSlickMod(on);
    } else if (name == "ignition") {
        pages.toggles().setIgnitionNeverOff(on);
    } else if (name == "layout-objects") {
        // on and off map to the two limits, not to a flag: off restores the normal limit.
        pages.toggles().setLayoutObjectLimit(on ? kLayoutObjectLimitRaised : kLayoutObjectLimitNormal);
    } else if (name == "abs" || name == "tc") {
        // The window writes nowhere while the player is neither on track nor in the garage.
        if (!onTrackOrInGarage(app)) return fail(context, editor_text::kMustBeOnTrackOrInGarage);
        if (name == "abs") pages.toggles().setAbs(on);
        else pages.toggles().setTractionControl(on);
    } else if (name == "power-overwrite") {
        // Only enabling needs a car; disabling the power overwrite works anywhere.
        if (on) {
            if (!onTrackOrInGarage(app)) return fail(context, editor_text::kMustBeOnTrackOrInGarage);
            pages.engine().enablePowerOverwrite();
        } else {
            pages.engine().disablePowerOverwrite();
        }
    } else if (name == "freeze-car") {
        if (!onTrackOrInGarage(app)) return fail(context, editor_text::kMustBeOnTrackOrInGarage);
        // setCarFrozen gives no result here, so a failure is found by comparing how many warnings
        // and errors the prompter has been told before and after the call.
        const int told = context.prompter.messageCount(MessageKind::Warning) + context.prompter.messageCount(MessageKind::Error);
        // This call ends at once: a car it froze must be one a later call can unfreeze.
        pages.maintenance().setFreezeNeedsKeptCode(true);
        pages.maintenance().setCarFrozen(on);
        // Unfreezing without the game's own code, or freezing without a place to keep it, told the user
        // why on stderr and wrote nothing.
        if (context.prompter.messageCount(MessageKind::Warning) + context.prompter.messageCount(MessageKind::Error) != told)
            return kExitFailed;
    } else {
        return usage(context, "no patch \"" + name + "\"");
    }
    return kExitOk;
}

// The LFS 0.6 family is refused before the value is looked at. "off" only ends the override,
// leaving the stored limit as it was.
int switchPitSpeed(CommandContext& context, Application& pages, const std::string& value) {
    if (context.app.family06()) return fail(context, "Pit speed override needs LFS 0.7.");
    if (value == "off") {
        pages.toggles().setPitSpeedOverride(false);
        return kExitOk;
    }
    int kmh = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), kmh);
    const IntField& limit = pages.fields().tweaks.vePitLimit;
    // Parsing must use the whole string: "80kmh" stops at 'k' and is refused, as is "" or "-5".
    // The range comes from the field's own minimum and maximum.
    if (error != std::errc() || end != value.data() + value.size() || kmh < *limit.minimum() || kmh > *limit.maximum()) {
        return usage(context, "pit-speed needs 10 to 250 km/h or off, not \"" + value + "\"");
    }
    // The new limit goes into the field before the override is switched on.
    pages.fields().tweaks.vePitLimit.setValue(kmh);
    pages.toggles().setPitSpeedOverride(true);
    return kExitOk;
}

// The word is checked before the release, so a misspelt mode is a usage error (exit 2) even on
// 0.6. "off" needs no car, so it returns before the on-track check.
int switchDrivetrain(CommandContext& context, Application& pages, const std::string& value) {
    std::size_t index = 0;
    while (index < kDrivetrainWords.size() && kDrivetrainWords[index] != value) ++index;
    if (index == kDrivetrainWords.size()) {
        return usage(context, "drivetrain needs off, no-drive, rear, front or all-four, not \"" + value + "\"");
    }
    if (context.app.family06()) return fail(context, "Drivetrain override needs LFS 0.7.");
    if (value == "off") {
        pages.toggles().setDrivetrainOverride(false);
        return kExitOk;
    }
    if (!onTrackOrInGarage(context.app)) return fail(context, editor_text::kMustBeOnTrackOrInGarage);
    pages.toggles().setDrivetrainOverride(true);
    pages.toggles().setDrivetrain(static_cast<int>(index));
    return kExitOk;
}

// The names that take on or off. pit-speed and drivetrain take other values and are checked apart
// in checkUsage.
constexpr std::array<std::string_view, 7> kSwitchNames = {"slickmod", "ignition",        "layout-objects", "abs",
                                                          "tc",       "power-overwrite", "freeze-car"};

// The command line's mistakes, found before the game is looked at: a wrong line is exit 2 whether or
// not a game runs.
int checkUsage(CommandContext& context, const std::vector<std::string>& args) {
    // One argument is NAME without a state and is refused; none means show the states. --json has
    // already been taken out by runPatch.
    if (args.size() == 1 || args.size() > 2) return usage(context, "give no arguments, or NAME and a state");
    if (args.empty()) return kExitOk;
    const std::string& name = args[0];
    const std::string& value = args[1];
    // The same parse and range as switchPitSpeed, done here so a bad value gives exit 2 before
    // requireGame can report a missing game. The limit field is read from the application, not the
    // game.
    if (name == "pit-speed") {
        if (value == "off") return kExitOk;
        int kmh = 0;
        const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), kmh);
        const IntField& limit = context.application.fields().tweaks.vePitLimit;
        if (error != std::errc() || end != value.data() + value.size() || kmh < *limit.minimum() || kmh > *limit.maximum()) {
            return usage(context, "pit-speed needs 10 to 250 km/h or off, not \"" + value + "\"");
        }
        return kExitOk;
    }
    if (name == "drivetrain") {
        if (std::find(kDrivetrainWords.begin(), kDrivetrainWords.end(), value) == kDrivetrainWords.end()) {
            return usage(context, "drivetrain needs off, no-drive, rear, front or all-four, not \"" + value + "\"");
        }
        return kExitOk;
    }
    if (std::find(kSwitchNames.begin(), kSwitchNames.end(), name) == kSwitchNames.end()) {
        return usage(context, "no patch \"" + name + "\"");
    }
    // Checked last, so an unknown name is reported before a wrong state.
    if (value != "on" && value != "off") return usage(context, "the state must be on or off, not \"" + value + "\"");
    return kExitOk;
}

// What a switch did: the tweak, the state asked for (pit-speed also its km/h) and whether it wrote:
// "written", "unchanged" (the game held that state already), "nothing" (nothing to write) or "failed".
std::string switchedJson(const std::vector<std::string>& args, const WriteCounts& counts) {
    // args has already passed checkUsage, so args[1] exists and a pit-speed number parses; the
    // from_chars result is not checked again.
    JsonObject object;
    object.add("name", args[0]);
    if (args[0] == "pit-speed" && args[1] != "off") {
        object.add("state", "on");
        std::int64_t kmh = 0;
        std::from_chars(args[1].data(), args[1].data() + args[1].size(), kmh);
        object.add("kmh", kmh);
    } else {
        object.add("state", args[1]);
    }
    std::string_view did = "written";
    // failed wins over the rest. With asked 3, unchanged 1 and failed 0, did is "written" and
    // writes is 3 − 1 − 0 = 2; with asked 2 and unchanged 2, did is "unchanged" and writes is 0.
    if (counts.failed > 0) did = "failed";
    else if (counts.asked == 0) did = "nothing";
    else if (counts.unchanged == counts.asked) did = "unchanged";
    object.add("did", did);
    object.add("writes", static_cast<std::int64_t>(counts.asked - counts.unchanged - counts.failed));
    return object.text();
}

// --json is taken first so it may stand anywhere; usage is checked before requireGame so a wrong
// line gives exit 2 even without a game.
int runPatch(CommandContext& context) {
    std::vector<std::string>& args = context.args;
    const bool json = takeFlag(args, "--json");
    if (const int status = checkUsage(context, args); status != kExitOk) return status;
    if (const int status = requireGame(context); status != kExitOk) return status;
    Application& application = context.application;
    if (args.empty()) return showStates(context, application, json);
    int status = kExitOk;
    // The watch is created after the read-only paths and just before the switch, so its counts
    // cover only that switch's writes.
    const WriteWatch watch(context.app.memory());
    if (args[0] == "pit-speed") status = switchPitSpeed(context, application, args[1]);
    else if (args[0] == "drivetrain") status = switchDrivetrain(context, application, args[1]);
    else status = switchPatch(context, application, args[0], args[1] == "on");
    // A script that switched one asks for the states it left behind, and what the switch did.
    if (json && status == kExitOk) return showStates(context, application, true, switchedJson(args, watch.counts()));
    return status;
}

// Of the help text's exit codes, 1 comes through fail or a failed freeze, 2 through usage, and 0
// when the switch or the listing went through.
const CommandRegistration registration{{
    "patch",
    "[NAME on|off | pit-speed KMH|off | drivetrain off|no-drive|rear|front|all-four] [--json]",
    "Show the code patches the game has, or switch one tweak.",
    "Without arguments prints the state of the patches the game shows in its code, one per line as\n"
    "\"name: on\" or \"name: off\": slickmod, ignition, layout-objects, power-overwrite, freeze-car.\n"
    "--json prints them as one JSON object of true and false instead (after a switch too). After a\n"
    "switch it adds \"switched\": \"name\" (abs, tc, pit-speed, drivetrain, ...), \"state\" (on, off\n"
    "or the drivetrain MODE; pit-speed also \"kmh\"), \"did\" (written; unchanged: the game held it\n"
    "already; nothing: nothing to write; failed: a write failed) and \"writes\" (those that went in).\n"
    "\n"
    "NAME on|off switches one of:\n"
    "  slickmod         all tyres on all cars\n"
    "  ignition         ignition that never turns off\n"
    "  layout-objects   layout editor object limit 49998 (off: 2400)\n"
    "  abs, tc          ABS or traction control of the car on track or in the garage (once; the window\n"
    "                   keeps re-applying them while their boxes are checked)\n"
    "  power-overwrite  the engine power values patch (on: on track or in the garage)\n"
    "  freeze-car       the car frozen in place (on track or in the garage). The game's own code is\n"
    "                   kept in the data folder when the car is frozen, so a later call can unfreeze;\n"
    "                   when it cannot be kept (no data folder, an unreadable image header) the car is\n"
    "                   not frozen and the exit code is 1.\n"
    "pit-speed KMH      pit speed override at 10 to 250 km/h (LFS 0.7); pit-speed off ends it.\n"
    "drivetrain MODE    drivetrain override (LFS 0.7): no-drive, rear, front, all-four; off ends it.\n"
    "\n"
    "Exit codes: 0 done, 1 the game cannot do it now (the reason is on stderr), 2 wrong command line,\n"
    "3 the game is not running, 4 its release is unknown.",
    runPatch,
}};

}  // namespace
}  // namespace gw::cli
