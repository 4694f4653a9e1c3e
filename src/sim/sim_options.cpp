#include "sim/sim_options.h"

#include "game/release.h"
#include "platform/data_folder.h"

#include <fstream>
#include <sstream>

#include <charconv>
#include <string_view>

namespace gw::sim {

const char* const kUsage =
    "Usage: gearwick-sim [options]\n"
    "A stand-in Live for Speed process (named lfs.exe) that lays out one release's memory at the real\n"
    "addresses, for tests and for trying Gearwick without the game.\n"
    "\n"
    "  --release CODE        the release to lay out, by the code of its map: a built-in one or one of\n"
    "                        the data folder's maps folder (default: the newest built-in release)\n"
    "  --map FILE            lay out the release of this map file\n"
    "  --version-text TEXT   put TEXT at the release's version probe instead (an unknown release)\n"
    "  --state STATE         track, garage or idle (default track)\n"
    "  --slot N              the player's car-list slot, 0 to 31 (default 3)\n"
    "  --name TEXT           player name (default Driver)\n"
    "  --plate TEXT          plate of the player's car (default GW-01)\n"
    "  --car TEXT            car name (default \"XR GT\")\n"
    "  --code TEXT           car code (default XRG)\n"
    "  --track TEXT          track (default BL1)\n"
    "  --drive MODE          idle, dyno or accelerate (default idle); on track a moving car drives round\n"
    "                        a circle, unless its position stores are patched out (\"Freeze car!\")\n"
    "  --window              open a game window (X11) that sends the Ctrl+F12 chat shortcut and shows\n"
    "                        the last chat lines and the car's position\n"
    "  --chaos KIND[,KIND...] a hostile game: unmapped, readonly or loop (the pointers the program\n"
    "                        follows lead into unmapped memory, read-only pages or themselves), garbage\n"
    "                        (a car list of random values), unterminated (status texts without an end,\n"
    "                        up to a page end), version (the version text changes), nan (floats become\n"
    "                        NaN, infinite or denormal), exit (the process ends at a random moment soon);\n"
    "                        all switches between random mixes of them every few hundred milliseconds\n"
    "  --seed N              the seed of the chaos, to replay a run (default: from the clock; the seed\n"
    "                        is printed on standard error when chaos starts)\n"
    "  --version             print the version and exit\n"
    "\n"
    "Prints \"ready <pid>\" once its memory is laid out. Commands on standard input, one per line:\n"
    "  state track|garage|idle, drive idle|dyno|accelerate, chaos KIND[,KIND...]|all|off, quit\n"
    "Each accepted command is answered with \"ok <command>\". The end of standard input is not a command.\n"
    "On Ctrl+F12 in its window it prints \"chat <text>\" with the chat shortcut's text.\n";

namespace {

constexpr std::string_view kValueOptions[] = {"--release", "--map",   "--version-text", "--state", "--slot",
                                              "--name",    "--plate", "--car",          "--code",  "--track",
                                              "--drive",   "--chaos", "--seed"};

bool takesValue(std::string_view name) {
    for (const auto option : kValueOptions)
        if (option == name) return true;
    return false;
}

std::string knownCodes(const ReleaseCatalog& catalog) {
    std::string codes;
    for (const auto& release : catalog.releases()) codes += (codes.empty() ? "" : ", ") + release.code;
    return codes;
}

bool parseSlot(const std::string& text, int& slot) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0 || value > kCarSlots - 1) return false;
    slot = value;
    return true;
}

std::string applyOption(SimOptions& o, const std::string& name, const std::string& value) {
    GameSetup& g = o.game;
    if (name == "--release") {
        // The same releases as the program: the built-in maps and the user's.
        ReleaseCatalog catalog;
        catalog.loadUserMaps(userMapFolder(dataFolderPath(systemEnvironment())));
        const Release* release = catalog.find(value);
        if (release == nullptr) return "unknown release '" + value + "' (use " + knownCodes(catalog) + ")";
        g.release = *release;
    } else if (name == "--map") {
        std::ifstream in(std::filesystem::path(std::u8string(value.begin(), value.end())), std::ios::binary);
        if (!in) return "cannot read the map file '" + value + "'";
        std::ostringstream text;
        text << in.rdbuf();
        MapFileResult map = parseMapFile(text.str(), value);
        if (const auto* refusal = std::get_if<MapFileRefusal>(&map)) return refusal->message();
        ReleaseCatalog catalog;
        if (auto refusal = catalog.add(std::get<MapFile>(map), value)) return refusal->message();
        g.release = *catalog.find(std::get<MapFile>(map).code);
    } else if (name == "--version-text") {
        g.versionText = value;
    } else if (name == "--state") {
        const auto state = playerStateFromName(value);
        if (!state) return "unknown state '" + value + "' (use track, garage or idle)";
        g.state = *state;
    } else if (name == "--slot") {
        if (!parseSlot(value, g.slot)) return "slot must be a number from 0 to 31, not '" + value + "'";
    } else if (name == "--name") {
        g.name = value;
    } else if (name == "--plate") {
        g.plate = value;
    } else if (name == "--car") {
        g.car = value;
    } else if (name == "--code") {
        g.code = value;
    } else if (name == "--track") {
        g.track = value;
    } else if (name == "--drive") {
        const auto mode = driveModeFromName(value);
        if (!mode) return "unknown drive mode '" + value + "' (use idle, dyno or accelerate)";
        o.drive = *mode;
    } else if (name == "--chaos") {
        const auto choice = parseChaosChoice(value);
        if (!choice || choice->off())
            return "unknown chaos '" + value + "' (use all or a list of unmapped, readonly, loop, garbage, "
                   "unterminated, version, nan, exit)";
        o.chaos = *choice;
    } else if (name == "--seed") {
        std::uint64_t seed = 0;
        const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), seed);
        if (error != std::errc() || end != value.data() + value.size()) return "seed must be a number, not '" + value + "'";
        o.seed = seed;
    } else {
        return "unknown option '" + name + "'";
    }
    return {};
}

}  // namespace

ParsedOptions parseOptions(const std::vector<std::string>& arguments) {
    ParsedOptions parsed;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--help" || argument == "-h") {
            parsed.options.help = true;
            continue;
        }
        if (argument == "--version") {
            parsed.options.version = true;
            continue;
        }
        if (argument == "--window") {
            parsed.options.window = true;
            continue;
        }
        std::string name = argument;
        std::string value;
        if (const auto equals = argument.find('='); argument.starts_with("--") && equals != std::string::npos) {
            name = argument.substr(0, equals);
            value = argument.substr(equals + 1);
        } else if (!takesValue(name)) {
            parsed.error = "unknown option '" + argument + "'";
            return parsed;
        } else if (i + 1 < arguments.size()) {
            value = arguments[++i];
        } else {
            parsed.error = "option '" + argument + "' needs a value";
            return parsed;
        }
        parsed.error = applyOption(parsed.options, name, value);
        if (!parsed.error.empty()) return parsed;
    }
    const std::vector<std::string> missing = missingLayoutEntries(parsed.options.game.release);
    if (!missing.empty()) {
        parsed.error = "the map of " + parsed.options.game.release.code + " lacks entries the stand-in lays out:";
        for (const auto& name : missing) parsed.error += " " + name;
    }
    return parsed;
}

}  // namespace gw::sim
