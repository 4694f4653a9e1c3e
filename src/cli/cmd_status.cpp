// `gearwick-cli status`: the game state as the status bar shows it, one fact per line.
#include "app/status_texts.h"
#include "cli/command.h"
#include "cli/json_output.h"

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace gw::cli {
namespace {

// The lines of the text output, label and value; the first line (the game state) has no label.
struct StatusLine {
    // The JSON key, and the label of the text line; text output prints no label for "state".
    std::string_view label;
    std::string value;
    // When true, print() converts the value with std::stoll and writes a JSON integer rather than
    // a string, so the value must be a decimal number, as the pid and the InSim protocol are.
    bool number = false;
};

// The machine values beside the sentences: whether a game runs, its release (the code, or InSim's
// version text; null when none is known), the access to its memory and the player's place as a word
// with the slot's byte offset.
struct StatusFacts {
    // The defaults are what an empty StatusFacts ({}) means for a game that is not running:
    // running false, release null and access "none".
    bool running = false;
    // An empty optional becomes JSON null, not an empty string.
    std::optional<std::string> release;
    std::string_view access = "none";
};

// Turns the player panel text into a place word and an optional byte offset. The text must equal
// kInGarageText or kIdleText exactly, or start with kOnTrackText. For the on-track case the prefix
// must be followed by ", " and decimal digits: with ", 296" after the prefix the place is "track"
// and the offset is 296. Any other text gives the place "none".
void addPlace(JsonObject& object, std::string_view playerText) {
    std::string_view place = "none";
    std::optional<std::int64_t> offset;
    if (playerText == kInGarageText) {
        place = "garage";
    } else if (playerText == kIdleText) {
        place = "idle";
    } else if (playerText.starts_with(kOnTrackText)) {
        place = "track";
        // The text after the on-track prefix; only a ", " separator followed by a number yields an
        // offset.
        const std::string_view rest = playerText.substr(kOnTrackText.size());
        if (rest.starts_with(", ")) {
            std::int64_t value = 0;
            const std::string_view digits = rest.substr(2);
            const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
            // The digits must be used up entirely. "12x", an empty rest, or a number too large for
            // int64 (from_chars then reports an error) leave the place "track" with a null offset.
            if (error == std::errc() && end == digits.data() + digits.size()) offset = value;
        }
    }
    object.add("place", place);
    // The key is always present, so a script can read it without checking whether it exists.
    if (offset) object.add("place_offset", *offset);
    else object.addNull("place_offset");
}

// Builds the JSON array as text. A comma goes before every element except the first, which is
// detected by the array still holding only "[" (size 1).
std::string refusedMapsJson(const ReleaseCatalog& catalog) {
    std::string array = "[";
    for (const MapFileRefusal& refusal : catalog.refusals()) {
        if (array.size() > 1) array += ',';
        JsonObject entry;
        entry.add("file", refusal.file);
        // A line of 0 or less means the refusal has no line, and it is written as null.
        if (refusal.line > 0) entry.add("line", static_cast<std::int64_t>(refusal.line));
        else entry.addNull("line");
        if (!refusal.key.empty()) entry.add("key", refusal.key);
        else entry.addNull("key");
        entry.add("reason", refusal.reason);
        entry.add("text", refusal.message());
        array += entry.text();
    }
    return array + "]";
}

// Text mode writes one "label: value" line per entry and then the refused map texts. JSON mode
// builds one object whose keys come in the order of the lines, with the machine facts and the
// place inserted at fixed points.
void print(CommandContext& context, const std::vector<StatusLine>& lines, bool json, const StatusFacts& facts) {
    if (!json) {
        for (const StatusLine& line : lines) {
            if (line.label != "state") context.out << line.label << ": ";
            context.out << line.value << '\n';
        }
        for (const auto& text : context.app.refusedMapTexts()) context.out << text << '\n';
        return;
    }
    JsonObject object;
    bool placed = false;
    // Called exactly once per object: right after "pid", or right after "state" when no pid line
    // follows, as when the game is not running.
    const auto addFacts = [&] {
        object.add("running", facts.running);
        if (facts.release) object.add("release", *facts.release);
        else object.addNull("release");
        object.add("access", facts.access);
    };
    // The state and the pid first, the machine values next, then the rest of the lines.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const StatusLine& line = lines[i];
        // Only lines flagged as numbers reach std::stoll, which would throw on text that is not a
        // number.
        if (line.number) object.add(line.label, static_cast<std::int64_t>(std::stoll(line.value)));
        else object.add(line.label, line.value);
        // "place" and "place_offset" follow the "player" key directly.
        if (line.label == "player") {
            addPlace(object, line.value);
            placed = true;
        }
        // Checks whether the next line is "pid", so that the facts wait for it rather than going
        // after the state.
        const bool pidFollows = i + 1 < lines.size() && lines[i + 1].label == "pid";
        if (line.label == "pid" || (line.label == "state" && !pidFollows)) addFacts();
    }
    // Without a player line, an empty text still adds "place" and "place_offset", so every object
    // carries both keys.
    if (!placed) addPlace(object, {});
    // Map files of the data folder that were refused, each with its file, line, key and reason.
    if (!context.app.catalog().refusals().empty()) object.addRaw("refused_maps", refusedMapsJson(context.app.catalog()));
    context.out << object.text() << '\n';
}

// Declared here because runStatus calls it before its definition further down.
int printStatus(CommandContext& context, bool json);

// Removes --json from the arguments; anything left over is a usage error, so "status --foo" exits
// with kExitUsage and prints nothing on stdout.
int runStatus(CommandContext& context) {
    const bool json = takeFlag(context.args, "--json");
    if (!context.args.empty()) {
        context.err << "gearwick-cli: status takes no arguments but --json\n";
        return kExitUsage;
    }
    return printStatus(context, json);
}

// StatusSource::None, and any value outside the enumerators, falls through to "none".
std::string_view sourceName(StatusSource source) {
    switch (source) {
        case StatusSource::Memory: return "memory";
        case StatusSource::InSim: return "insim";
        case StatusSource::None: break;
    }
    return "none";
}

// The player's lines, from whichever source the last tick took them.
void addPlayerLines(const AppModel& app, std::vector<StatusLine>& lines) {
    const GameStrings& strings = app.strings();
    // Six fixed lines in a fixed order. The player line holds the panel text, which print() later
    // passes to addPlace.
    for (const StatusLine& line : std::vector<StatusLine>{{"name", strings.Name},
                                                          {"plate", strings.CarPlate},
                                                          {"car", strings.Car},
                                                          {"code", strings.CarCode},
                                                          {"track", strings.Track},
                                                          {"player", app.panelText(StatusPanel::Player)}}) {
        lines.push_back(line);
    }
}

// With --json: where each part came from, and what InSim said of the game.
void addSourceLines(const AppModel& app, std::vector<StatusLine>& lines, bool json) {
    // These lines appear only in JSON, so text output is unaffected by where the values came from.
    if (!json) return;
    const StatusSources& sources = app.sources();
    lines.push_back({"release source", std::string(sourceName(sources.release))});
    lines.push_back({"player source", std::string(sourceName(sources.player))});
    // The InSim lines require both a known version and a live connection; a version kept from an
    // earlier connection is not shown.
    if (const auto& version = app.inSim().version(); version && app.inSim().connected()) {
        lines.push_back({"insim version", version->version});
        lines.push_back({"insim product", version->product});
        lines.push_back({"insim protocol", std::to_string(version->inSimVersion), true});
    }
}

// Picks the lines and the exit code from the game state. The pid is formatted once up front and
// used by every state that has a game.
int printStatus(CommandContext& context, bool json) {
    const AppModel& app = context.app;
    const std::string pid = std::to_string(app.gameLink().pid());
    switch (app.gameState()) {
        case GameState::NotRunning:
            // Only the state line, with empty facts: running false, release null, access "none",
            // place "none".
            print(context, {{"state", std::string(kNotRunningText)}}, json, {});
            return kExitNoGame;
        case GameState::MemoryClosed: {
            std::vector<StatusLine> lines = {{"state", std::string(kMemoryClosedText)}, {"pid", pid, true}};
            // The reason goes to stderr in the text output; a script gets it in the object.
            if (json && !app.gameLink().openFailure().empty()) lines.push_back({"reason", app.gameLink().openFailure()});
            // InSim adds what it can; the memory stays closed all the same.
            const auto release = app.inSimRelease();
            // With a release from InSim, the player and source lines come from InSim even though
            // memory stays closed.
            if (release) {
                addPlayerLines(app, lines);
                addSourceLines(app, lines, json);
            }
            // The release may be nullopt here, which gives JSON null, while access is "closed".
            print(context, lines, json, {true, release, "closed"});
            if (!json && !app.gameLink().openFailure().empty())
                context.err << "gearwick-cli: " << app.gameLink().openFailure() << '\n';
            // The exit code stays kExitUnknownRelease even when InSim supplied a release.
            return kExitUnknownRelease;
        }
        case GameState::UnknownRelease: {
            const auto release = app.inSimRelease();
            // Memory is open but the release is unknown and InSim gives none, so only the state
            // and pid are printed, with access "open".
            if (!release) {
                print(context, {{"state", std::string(kUnknownReleaseText)}, {"pid", pid, true}}, json,
                      {true, std::nullopt, "open"});
                return kExitUnknownRelease;
            }
            std::vector<StatusLine> lines = {{"state", app.panelText(StatusPanel::GameState)}, {"pid", pid, true}};
            addPlayerLines(app, lines);
            addSourceLines(app, lines, json);
            // In JSON the hint is a key. Text output writes the same sentence on stderr after
            // stdout instead.
            if (json) lines.push_back({"hint", noMapText(*release)});
            print(context, lines, json, {true, release, "open"});
            if (!json) context.err << "gearwick-cli: " << noMapText(*release) << '\n';
            // A release known only through InSim still counts as success.
            return kExitOk;
        }
        case GameState::Attached:
            break;
    }
    // The attached case: the release in the facts is the code from app.releaseCode() rather than
    // InSim's text.
    std::vector<StatusLine> lines = {{"state", app.panelText(StatusPanel::GameState)}, {"pid", pid, true}};
    addPlayerLines(app, lines);
    addSourceLines(app, lines, json);
    print(context, lines, json, {true, std::string(app.releaseCode()), "open"});
    return kExitOk;
}

// Registers the command by name with its usage, summary, help text and handler; the trailing
// booleans are registration flags passed in order.
const CommandRegistration registration{{
    "status",
    "[--json]",
    "Show whether the game runs, its release, the player and where the player is.",
    "Attaches to the game like one supervisor tick and prints, one per line: the game state\n"
    "(\"LFS 7D is running.\"), pid, name, plate, car, code, track and player (\"In garage\",\n"
    "\"On track, \" and the slot's byte offset, or \"Idle\").\n"
    "Without a game it prints \"LFS is NOT running!\" and exits 3. With a release it does not know it\n"
    "prints \"Unknown LFS version!\" and the pid and exits 4 - unless the game's InSim answers (the game\n"
    "opened it with /insim PORT; --insim-port, 29999 by default): then the state is the release InSim\n"
    "gives (\"LFS 0.8C is running.\"), name, plate, car, code, track and player come from InSim, stderr\n"
    "says that editing needs a memory map, and the exit code is 0. With a game whose memory it may not\n"
    "open it prints \"LFS found, but its memory cannot be opened.\" and the pid (and what InSim gives),\n"
    "says on stderr why and how to allow it, and exits 4.\n"
    "Each map file of the data folder's maps folder that was refused adds a line \"Map file refused: \"\n"
    "with the file, line, key and reason.\n"
    "--json prints one JSON object instead, with the same labels as keys (\"state\" for the first line,\n"
    "\"reason\" for why the memory cannot be opened), \"release source\" and \"player source\" (memory,\n"
    "insim or none) and, while InSim is connected, \"insim version\", \"insim product\" and\n"
    "\"insim protocol\"; for a release only InSim knows, \"hint\" holds the line of stderr.\n"
    "Beside the sentences it gives machine values: \"running\" (true or false), \"release\" (the\n"
    "release code, or the version InSim gives; null when none is known), \"access\" to the game's\n"
    "memory (open, closed or none), \"place\" (track, garage, idle or none) and \"place_offset\"\n"
    "(the slot's byte offset on track; null when not known), and \"refused_maps\": one object per\n"
    "refused map file with \"file\", \"line\" and \"key\" (null when the fault has none),\n"
    "\"reason\" and \"text\" (the whole line).",
    runStatus,
    /*showsInGameMessages=*/false,
    /*startsGame=*/false,
    /*oneJournalEntry=*/true,
    /*waitsForGame=*/false,
    /*usesInSim=*/true,
}};

}  // namespace
}  // namespace gw::cli
