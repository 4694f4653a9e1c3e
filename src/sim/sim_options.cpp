/*
 * Turns gearwick-sim's command line into SimOptions and builds its help text. parseOptions walks
 * the arguments and handles the bare flags and the game's own /insim=PORT itself. It splits every
 * other argument into a name and a value, taken from "--name=value" or from the following
 * argument, and hands the pair to applyOption, which checks the value and stores it. The first
 * failure stops the walk and comes back as text, and later options overwrite earlier ones. Once
 * all are read, the chosen release is checked against what the memory layout needs; for an
 * unmapped version text, chaos is refused instead.
 */
#include "sim/sim_options.h"

#include <cstdlib>

#include "game/release.h"
#include "platform/data_folder.h"

#include <fstream>
#include <sstream>

#include <charconv>
#include <string_view>

namespace gw::sim {

namespace {

// The help is split into a shared head, a per-system middle and a shared tail, which usageText
// joins in that order.
constexpr std::string_view kUsageHead =
    "Usage: gearwick-sim [options]\n"
    "A stand-in Live for Speed process (named lfs.exe) that lays out one release's memory at the real\n"
    "addresses, for tests and for trying Gearwick without the game.\n"
    "\n"
    "  --release CODE        the release to lay out, by the code of its map: a built-in one or one of\n"
    "                        the data folder's maps folder (default: the newest built-in release); or the\n"
    "                        version text of a release no map knows, such as 0.8C: then no memory is laid\n"
    "                        out and only InSim, OutGauge and OutSim tell of the game\n"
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
    "  --insim PORT          listen for InSim programs on 127.0.0.1:PORT, as the game does after /insim PORT\n"
    "  --insim-keepalive MS  the keep-alive interval (default 30000); a program silent for 7/3 of it is\n"
    "                        dropped, as the game drops one silent for 70 s\n"
    "  --insim-log FILE      append each InSim packet received to FILE: its bytes in hex, a tab, and how\n"
    "                        the simulator read it (JSON)\n"
    "  --outsim-opts HEX     the OutSim Opts of cfg.txt (hex, e.g. 25 or 1ff); 0, the default, sends the\n"
    "                        plain packet\n"
    "  --outsim-id N         the OutSim ID of cfg.txt; non-zero adds it to the packets\n"
    "  --outgauge-id N       the OutGauge ID of cfg.txt; non-zero adds it to the packets\n"
    "  /insim=PORT           the game's own argument, as Gearwick adds it when it starts the game:\n"
    "                        accepted; only --insim makes the simulator listen\n"
    "  --version             print the version and exit\n";

// Only this Linux middle offers --chaos, --seed and the chaos command.
constexpr std::string_view kUsageLinux =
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
    "\n"
    "Prints \"ready <pid>\" once its memory is laid out. Commands on standard input, one per line:\n"
    "  state track|garage|idle, drive idle|dyno|accelerate, chaos KIND[,KIND...]|all|off, quit\n";

// The hostile game needs the Linux simulator's signals and page protections.
constexpr std::string_view kUsageWindows =
    "  --window              open a game window that sends the Ctrl+F12 chat shortcut and shows the\n"
    "                        last chat lines and the car's position\n"
    "\n"
    "Prints \"ready <pid>\" once its memory is laid out. Commands on standard input, one per line:\n"
    "  state track|garage|idle, drive idle|dyno|accelerate, quit\n";

constexpr std::string_view kUsageTail =
    "Each accepted command is answered with \"ok <command>\". The end of standard input is not a command.\n"
    "On Ctrl+F12 in its window it prints \"chat <text>\" with the chat shortcut's text. Text that InSim\n"
    "programs send shows in the window too and prints as \"msl <text>\", \"mst <text>\" or \"msx <text>\".\n"
    "After SMALL_SSG or SMALL_SSP from a program it sends OutGauge or OutSim to 127.0.0.1 at the UDP port\n"
    "of the program's IS_ISI while the car is on track.\n";

}  // namespace

// Only UsageSystem::Windows picks the Windows middle; any other value gets the Linux one.
std::string usageText(UsageSystem system) {
    return std::string(kUsageHead) + std::string(system == UsageSystem::Windows ? kUsageWindows : kUsageLinux) +
           std::string(kUsageTail);
}

namespace {

// Options whose value may be the next argument; each must also have a branch in applyOption, or
// using it ends in "unknown option".
constexpr std::string_view kValueOptions[] = {"--release", "--map",   "--version-text", "--state", "--slot",
                                              "--name",    "--plate", "--car",          "--code",  "--track",
                                              "--drive",   "--chaos", "--seed", "--insim", "--insim-keepalive",
                                              "--insim-log", "--outsim-opts", "--outsim-id", "--outgauge-id"};

// Exact, case-sensitive comparison: "--State" is not a value option.
bool takesValue(std::string_view name) {
    for (const auto option : kValueOptions)
        if (option == name) return true;
    return false;
}

// Joins the catalog's release codes with ", " for the unknown-release message: releases coded A
// and B give "A, B".
std::string knownCodes(const ReleaseCatalog& catalog) {
    std::string codes;
    for (const auto& release : catalog.releases()) codes += (codes.empty() ? "" : ", ") + release.code;
    return codes;
}

// A version text of the game's form: 0.8C.
bool isVersionText(std::string_view text) {
    // Exactly four characters: '0', '.', a digit and an upper-case letter. "0.8C" passes; "0.8c"
    // and "0.10A" do not.
    return text.size() == 4 && text[0] == '0' && text[1] == '.' && text[2] >= '0' && text[2] <= '9' &&
           text[3] >= 'A' && text[3] <= 'Z';
}

// Accepts only a text that from_chars reads completely in `base`: no spaces, no '+', no '-' for
// unsigned types, no "0x" prefix and nothing trailing. A value out of Number's range also fails,
// so "70000" is no uint16_t. On failure `number` is left untouched.
template <typename Number>
bool parseNumber(const std::string& text, Number& number, int base = 10) {
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return false;
    number = value;
    return true;
}

// Same whole-text rule as parseNumber, plus the range 0 to kCarSlots - 1; empty text already fails
// inside from_chars.
bool parseSlot(const std::string& text, int& slot) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0 || value > kCarSlots - 1) return false;
    slot = value;
    return true;
}

// Applies one option to `o` and returns an error message, or an empty string when the value was
// taken. Each branch stores only after its checks pass, so a refused value leaves that setting as
// it was.
std::string applyOption(SimOptions& o, const std::string& name, const std::string& value) {
    GameSetup& g = o.game;
    if (name == "--release") {
        // The same releases as the program: the built-in maps and the user's.
        ReleaseCatalog catalog;
        catalog.loadUserMaps(userMapFolder(dataFolderPath(systemEnvironment())));
        // Looks the value up as a release code first; only when no code matches is it compared
        // with each release's probe text, and the first match wins.
        const Release* release = catalog.find(value);
        for (const auto& known : catalog.releases())
            if (release == nullptr && known.probeText == value) release = &known;
        // A known release clears any earlier unmapped version text, so a later mapped --release
        // undoes an earlier unmapped one.
        if (release != nullptr) {
            g.release = *release;
            o.unmappedVersion.reset();
        } else if (isVersionText(value)) {
            o.unmappedVersion = value;
        } else {
            return "unknown release '" + value + "' (use " + knownCodes(catalog) +
                   ", or the version text of a release no map knows, such as 0.8C)";
        }
    } else if (name == "--map") {
        // Builds the path from the value's bytes as UTF-8 through std::u8string, whatever the
        // system's narrow encoding is.
        std::ifstream in(std::filesystem::path(std::u8string(value.begin(), value.end())), std::ios::binary);
        if (!in) return "cannot read the map file '" + value + "'";
        std::ostringstream text;
        // Reads the whole file in binary mode, so its bytes reach parseMapFile unchanged.
        text << in.rdbuf();
        MapFileResult map = parseMapFile(text.str(), value);
        if (const auto* refusal = std::get_if<MapFileRefusal>(&map)) return refusal->message();
        ReleaseCatalog catalog;
        if (auto refusal = catalog.add(std::get<MapFile>(map), value)) return refusal->message();
        // Reached only when add accepted the map; the release is then looked up by the map's own
        // code and copied into the setup.
        g.release = *catalog.find(std::get<MapFile>(map).code);
    } else if (name == "--version-text") {
        // Only recorded here; insimVersionText prefers it to the release's probe text, and prefers
        // an unmapped version text to both.
        g.versionText = value;
    } else if (name == "--state") {
        const auto state = playerStateFromName(value);
        if (!state) return "unknown state '" + value + "' (use track, garage or idle)";
        g.state = *state;
    } else if (name == "--slot") {
        // When parseSlot refuses the text, g.slot keeps its earlier value.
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
        // A choice that turns chaos off is refused, so this option can only turn chaos on; "chaos
        // off" exists only as a standard-input command.
        if (!choice || choice->off())
            return "unknown chaos '" + value + "' (use all or a list of unmapped, readonly, loop, garbage, "
                   "unterminated, version, nan, exit)";
        o.chaos = *choice;
    } else if (name == "--seed") {
        std::uint64_t seed = 0;
        // Same whole-text rule as parseNumber, written out: "12abc", an empty text and a negative
        // seed are all refused.
        const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), seed);
        if (error != std::errc() || end != value.data() + value.size()) return "seed must be a number, not '" + value + "'";
        o.seed = seed;
    } else if (name == "--insim") {
        std::uint16_t port = 0;
        // 0 parses but is refused here; values above 65535 already fail in parseNumber, so the
        // accepted range is 1 to 65535.
        if (!parseNumber(value, port) || port == 0) return "the InSim port must be a number from 1 to 65535, not '" + value + "'";
        o.insimPort = port;
    } else if (name == "--insim-keepalive") {
        long long ms = 0;
        // From 10 ms to 3600000 ms, one hour; long long holds any value from_chars can read before
        // the range check.
        if (!parseNumber(value, ms) || ms < 10 || ms > 3600000)
            return "the keep-alive interval must be a number of milliseconds from 10 to 3600000, not '" + value + "'";
        o.insimKeepAlive = std::chrono::milliseconds(ms);
    } else if (name == "--insim-log") {
        if (value.empty()) return "the InSim log needs a file name";
        o.insimLog = value;
    } else if (name == "--outsim-opts") {
        std::uint32_t options = 0;
        // Read as hex, so "1ff" is 511; any number above kAllOutSimOptions is refused.
        if (!parseNumber(value, options, 16) || options > kAllOutSimOptions)
            return "OutSim options must be a hex number from 0 to 1ff, not '" + value + "'";
        o.streams.outSimOptions = options;
    } else if (name == "--outsim-id" || name == "--outgauge-id") {
        std::int32_t id = 0;
        // name.substr(2) drops the leading "--", so the message begins "outsim-id must be" or
        // "outgauge-id must be".
        if (!parseNumber(value, id)) return name.substr(2) + " must be a whole number, not '" + value + "'";
        (name == "--outsim-id" ? o.streams.outSimId : o.streams.outGaugeId) = id;
    } else {
        // Also reached by "--name=value" forms whose name takes no value, such as "--window=1".
        return "unknown option '" + name + "'";
    }
    return {};
}

}  // namespace

// "--help", "--version" and "--window" only set flags and never stop the walk, so a bad option
// after them still fails.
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
        // The game takes /insim=PORT on its command line; Gearwick adds it when it starts the game.
        if (argument.starts_with("/insim=")) {
            // 7 is the length of "/insim=", so `port` is everything after the '='.
            const std::string port = argument.substr(7);
            char* end = nullptr;
            const unsigned long value = std::strtoul(port.c_str(), &end, 10);
            // strtoul must consume the whole text: "/insim=" alone, "/insim=12x" and ports above
            // 65535 fail, while "/insim=0" passes.
            if (port.empty() || *end != '\0' || value > 65535) {
                parsed.error = "'" + argument + "' names no port";
                return parsed;
            }
            parsed.options.inSimArgument = static_cast<std::uint16_t>(value);
            continue;
        }
        std::string name = argument;
        std::string value;
        // The '=' form applies only to arguments starting with "--"; the split is at the first
        // '=', so "--name=a=b" sets the name "a=b".
        if (const auto equals = argument.find('='); argument.starts_with("--") && equals != std::string::npos) {
            name = argument.substr(0, equals);
            value = argument.substr(equals + 1);
        } else if (!takesValue(name)) {
            parsed.error = "unknown option '" + argument + "'";
            return parsed;
        } else if (i + 1 < arguments.size()) {
            // The next argument becomes the value whatever it looks like, so "--name --state"
            // names the player "--state".
            value = arguments[++i];
        } else {
            parsed.error = "option '" + argument + "' needs a value";
            return parsed;
        }
        // applyOption returns an empty string on success, so `error` doubles as the success mark.
        parsed.error = applyOption(parsed.options, name, value);
        if (!parsed.error.empty()) return parsed;
    }
    // An unmapped run has no layout to check, and chaos, which changes the layout, is refused for
    // it.
    if (parsed.options.unmappedVersion) {
        if (!parsed.options.chaos.off())
            parsed.error = "chaos changes the memory layout, and " + *parsed.options.unmappedVersion + " has none";
        return parsed;
    }
    const std::vector<std::string> missing = missingLayoutEntries(parsed.options.game.release);
    if (!missing.empty()) {
        parsed.error = "the map of " + parsed.options.game.release.code + " lacks entries the stand-in lays out:";
        for (const auto& name : missing) parsed.error += " " + name;
    }
    return parsed;
}

// Precedence: the unmapped version text, then --version-text, then the release's probe text.
std::string insimVersionText(const SimOptions& options) {
    if (options.unmappedVersion) return *options.unmappedVersion;
    if (options.game.versionText) return *options.game.versionText;
    return options.game.release.probeText;
}

}  // namespace gw::sim
