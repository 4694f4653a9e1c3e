// `gearwick-cli map list|export|check`: the memory maps the program knows, a map as a file to start a new
// release from, and a check of a map against the running game.
#include "app/status_texts.h"
#include "cli/command.h"
#include "cli/json_output.h"
#include "files/file_error.h"
#include "files/whole_file.h"
#include "game/map_check.h"
#include "game/release.h"
#include "platform/shown_text.h"
#include "platform/utf8_path.h"


namespace gw::cli {
namespace {

// Joins the codes of the catalog's releases in catalog order with ", " for the export error. Codes
// A and B give "A, B", and an empty catalog gives an empty text.
std::string knownCodes(const ReleaseCatalog& catalog) {
    std::string codes;
    for (const auto& release : catalog.releases()) codes += (codes.empty() ? "" : ", ") + release.code;
    return codes;
}

// Prints every release of the app's catalog and every refused map text, either as one JSON object
// or as one line per release followed by one line per refused text. --json is taken first, so any
// word still left is a usage error.
int runList(CommandContext& context) {
    const bool json = takeFlag(context.args, "--json");
    if (!context.args.empty()) {
        context.err << "gearwick-cli: map list takes no arguments but --json\n";
        return kExitUsage;
    }
    if (json) {
        // One object: the releases by code in the order the probes are tried, and the refused files.
        std::string releases;
        for (const Release& release : context.app.catalog().releases()) {
            JsonObject entry;
            entry.add("code", release.code)
                .add("probe", hexEntry(release.probeAddress))
                .add("text", release.probeText)
                .add("family", release.family06 ? "0.6" : "0.7")
                .add("map", release.builtIn() ? std::string("built in") : release.origin);
            releases += (releases.empty() ? "" : ",") + entry.text();
        }
        context.out << JsonObject()
                           .addRaw("releases", "[" + releases + "]")
                           .addRaw("refused", jsonStrings(context.app.refusedMapTexts()))
                           .text()
                    << '\n';
        return kExitOk;
    }
    for (const Release& release : context.app.catalog().releases())
        context.out << release.code << "  " << hexEntry(release.probeAddress) << "  \"" << release.probeText
                    << "\"  " << (release.builtIn() ? "built in" : release.origin) << '\n';
    for (const auto& text : context.app.refusedMapTexts()) context.out << text << '\n';
    return kExitOk;
}

// Writes the release's map as map-file text, to standard output without -o or with "-", else to
// the named file. An unknown code exits 1 rather than with the usage code.
int runExport(CommandContext& context) {
    bool missing = false;
    const std::optional<std::string> output = takeOption(context.args, "-o", missing);
    // Exactly one word must remain once -o and its value are taken: the release code.
    if (missing || context.args.size() != 1) {
        context.err << "gearwick-cli: map export takes a release code and optionally -o FILE\n";
        return kExitUsage;
    }
    const ReleaseCatalog& catalog = context.app.catalog();
    const Release* release = catalog.find(context.args.front());
    if (release == nullptr) {
        context.err << "gearwick-cli: no map has the release code \"" << context.args.front() << "\" (known: "
                    << knownCodes(catalog) << ")\n";
        return kExitFailed;
    }
    const std::string text = mapFileText(mapFileOf(*release));
    if (!output || *output == "-") {
        context.out << text;
        return kExitOk;
    }
    // On failure the path and reason that writeWholeFile reports go to stderr.
    if (const auto error = writeWholeFile(pathFromUtf8(*output), text)) {
        context.err << "gearwick-cli: " << displayPath(error->path) << ": " << error->reason << '\n';
        return kExitFailed;
    }
    return kExitOk;
}

// The release of a map file, checked as a user map would be against the built-in ones; nothing (with the
// reason on `err`) when it is refused.
std::optional<Release> releaseOfFile(CommandContext& context, const std::string& argument) {
    const FileRead text = readMapFile(pathFromUtf8(argument));
    // When the file does not exist and the read gave no error text, a fixed sentence says so.
    if (!text.exists) {
        context.err << "gearwick-cli: " << shownText(argument) << ": "
                    << (text.error.empty() ? std::string("the file does not exist") : text.error) << '\n';
        return std::nullopt;
    }
    // The file must parse as a map first; a parse refusal stops here before any catalog sees it.
    MapFileResult parsed = parseMapFile(text.bytes, argument);
    if (const auto* refusal = std::get_if<MapFileRefusal>(&parsed)) {
        context.err << "gearwick-cli: " << refusal->message() << '\n';
        return std::nullopt;
    }
    // Adding to a fresh catalog applies the catalog's own acceptance rules. When add gives no
    // refusal, find by the file's code is taken to succeed, as the dereference below assumes.
    ReleaseCatalog catalog;
    if (const auto refusal = catalog.add(std::get<MapFile>(parsed), argument)) {
        context.err << "gearwick-cli: " << refusal->message() << '\n';
        return std::nullopt;
    }
    return *catalog.find(std::get<MapFile>(parsed).code);
}

// Without a file, the map of the running release is checked and requireGame must pass first. With
// a file, any open memory will do. Every check line is printed, or gathered as JSON, and the exit
// is 0 only when all of them hold.
int runCheck(CommandContext& context) {
    const bool json = takeFlag(context.args, "--json");
    if (context.args.size() > 1) {
        context.err << "gearwick-cli: map check takes at most one map file\n";
        return kExitUsage;
    }
    std::optional<Release> release;
    if (context.args.empty()) {
        // A nonzero code from requireGame is passed straight on as this command's exit.
        if (const int code = requireGame(context); code != kExitOk) return code;
        release = context.app.mapRelease();
    } else {
        release = releaseOfFile(context, context.args.front());
        if (!release) return kExitFailed;
        // A file's map is checked whatever release the game shows: its probe is one of the checks.
        switch (context.app.gameState()) {
            case GameState::NotRunning:
            case GameState::MemoryClosed:
                return requireGame(context);
            case GameState::UnknownRelease:
            case GameState::Attached:
                break;
        }
    }
    // When the attached game has no map release, requireGame gives the exit code.
    if (!release) return requireGame(context);
    // Starts true, so an empty list of checks counts as holding and exits 0.
    bool allHold = true;
    std::string checks;
    for (const MapCheckLine& line : checkMap(context.app.memory(), *release)) {
        if (json) checks += (checks.empty() ? "" : ",") + JsonObject().add("ok", line.ok).add("text", line.text).text();
        else context.out << line.line() << '\n';
        // A failed check turns allHold false, but the loop goes on, so every line is still shown.
        allHold = allHold && line.ok;
    }
    if (json) {
        const JsonObject object =
            JsonObject().add("release", release->code).add("ok", allHold).addRaw("checks", "[" + checks + "]");
        context.out << object.text() << '\n';
    }
    return allHold ? kExitOk : kExitFailed;
}

// Dispatches on the first argument, which is removed before the action runs, so each action sees
// only its own arguments. A missing or unknown action is a usage error.
int runMap(CommandContext& context) {
    if (context.args.empty()) {
        context.err << "gearwick-cli: map needs list, export or check; see gearwick-cli help map\n";
        return kExitUsage;
    }
    const std::string action = context.args.front();
    context.args.erase(context.args.begin());
    if (action == "list") return runList(context);
    if (action == "export") return runExport(context);
    if (action == "check") return runCheck(context);
    context.err << "gearwick-cli: map has no action \"" << action << "\"; use list, export or check\n";
    return kExitUsage;
}

// Ties the word map, its usage line and its help text to runMap through a namespace-scope object.
const CommandRegistration registration{{
    "map",
    "list [--json] | export CODE [-o FILE] | check [FILE] [--json]",
    "List the known releases, write one's memory map as a file, or check a map against the game.",
    "map list: every known release with its probe address, its version text and where its map comes\n"
    "from (\"built in\", or the path of a map file in the data folder's maps folder), then one line\n"
    "\"Map file refused: \" for each map file that was not taken. With --json: one JSON object with\n"
    "\"releases\" (code, probe, text, family, map) and \"refused\" (the texts of the refused files).\n"
    "\n"
    "map export CODE [-o FILE]: writes the map of the release CODE as a map file (to standard output\n"
    "without -o or with -o -), the starting point for the map of a new release. Exit 1 when no map has\n"
    "the code.\n"
    "\n"
    "map check [FILE]: checks the map of FILE (or, without FILE, the map of the running release)\n"
    "against the running game, one line per check, \"ok\" or \"FAIL\" with what it read: the version\n"
    "text at the probe; the player's name, plate, car, car code and track as printable text; every\n"
    "pointer anchor leads into readable memory; the car-type table and the demo-car redlines in\n"
    "plausible ranges; every code-patch site holds its patch's off or on bytes; the wheel chain reaches\n"
    "four wheel blocks. Exit 0 when every check holds, 1 when one fails or FILE is refused, 3 without\n"
    "a game, 4 when its memory cannot be opened (or, without FILE, its release is unknown).\n"
    "With --json it prints one object: \"release\" (the code of the map checked), \"ok\" (true when\n"
    "every check holds) and \"checks\", each with \"ok\" and \"text\" (what was checked and read).",
    runMap,
}};

}  // namespace
}  // namespace gw::cli
