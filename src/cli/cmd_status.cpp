// `gearwick-cli status`: the game state as the status bar shows it, one fact per line.
#include "app/status_texts.h"
#include "cli/command.h"
#include "cli/json_output.h"

#include <string>
#include <vector>

namespace gw::cli {
namespace {

// The lines of the text output, label and value; the first line (the game state) has no label.
struct StatusLine {
    std::string_view label;
    std::string value;
    bool number = false;
};

void print(CommandContext& context, const std::vector<StatusLine>& lines, bool json) {
    if (!json) {
        for (const StatusLine& line : lines) {
            if (line.label != "state") context.out << line.label << ": ";
            context.out << line.value << '\n';
        }
        for (const auto& text : context.app.refusedMapTexts()) context.out << text << '\n';
        return;
    }
    JsonObject object;
    for (const StatusLine& line : lines) {
        if (line.number) object.add(line.label, static_cast<std::int64_t>(std::stoll(line.value)));
        else object.add(line.label, line.value);
    }
    // Map files of the data folder that were refused, each with its file, line, key and reason.
    if (!context.app.refusedMapTexts().empty()) object.addRaw("refused maps", jsonStrings(context.app.refusedMapTexts()));
    context.out << object.text() << '\n';
}

int printStatus(CommandContext& context, bool json);

int runStatus(CommandContext& context) {
    const bool json = takeFlag(context.args, "--json");
    if (!context.args.empty()) {
        context.err << "gearwick-cli: status takes no arguments but --json\n";
        return kExitUsage;
    }
    return printStatus(context, json);
}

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
    if (!json) return;
    const StatusSources& sources = app.sources();
    lines.push_back({"release source", std::string(sourceName(sources.release))});
    lines.push_back({"player source", std::string(sourceName(sources.player))});
    if (const auto& version = app.inSim().version(); version && app.inSim().connected()) {
        lines.push_back({"insim version", version->version});
        lines.push_back({"insim product", version->product});
        lines.push_back({"insim protocol", std::to_string(version->inSimVersion), true});
    }
}

int printStatus(CommandContext& context, bool json) {
    const AppModel& app = context.app;
    const std::string pid = std::to_string(app.gameLink().pid());
    switch (app.gameState()) {
        case GameState::NotRunning:
            print(context, {{"state", std::string(kNotRunningText)}}, json);
            return kExitNoGame;
        case GameState::MemoryClosed: {
            std::vector<StatusLine> lines = {{"state", std::string(kMemoryClosedText)}, {"pid", pid, true}};
            // The reason goes to stderr in the text output; a script gets it in the object.
            if (json && !app.gameLink().openFailure().empty()) lines.push_back({"reason", app.gameLink().openFailure()});
            // InSim adds what it can; the memory stays closed all the same.
            if (const auto release = app.inSimRelease()) {
                if (json) lines.push_back({"release", *release});
                addPlayerLines(app, lines);
                addSourceLines(app, lines, json);
            }
            print(context, lines, json);
            if (!json && !app.gameLink().openFailure().empty())
                context.err << "gearwick-cli: " << app.gameLink().openFailure() << '\n';
            return kExitUnknownRelease;
        }
        case GameState::UnknownRelease: {
            const auto release = app.inSimRelease();
            if (!release) {
                print(context, {{"state", std::string(kUnknownReleaseText)}, {"pid", pid, true}}, json);
                return kExitUnknownRelease;
            }
            std::vector<StatusLine> lines = {{"state", app.panelText(StatusPanel::GameState)}, {"pid", pid, true}};
            if (json) lines.push_back({"release", *release});
            addPlayerLines(app, lines);
            addSourceLines(app, lines, json);
            if (json) lines.push_back({"hint", noMapText(*release)});
            print(context, lines, json);
            if (!json) context.err << "gearwick-cli: " << noMapText(*release) << '\n';
            return kExitOk;
        }
        case GameState::Attached:
            break;
    }
    std::vector<StatusLine> lines = {{"state", app.panelText(StatusPanel::GameState)}, {"pid", pid, true}};
    if (json) lines.push_back({"release", std::string(app.releaseCode())});
    addPlayerLines(app, lines);
    addSourceLines(app, lines, json);
    print(context, lines, json);
    return kExitOk;
}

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
    "\"release\" for the release code, and \"reason\" for why the memory cannot be opened, and\n"
    "\"refused maps\" for the refused map files), \"release source\" and \"player source\" (memory,\n"
    "insim or none) and, while InSim is connected, \"insim version\", \"insim product\" and\n"
    "\"insim protocol\"; for a release only InSim knows, \"hint\" holds the line of stderr.",
    runStatus,
    /*showsInGameMessages=*/false,
    /*startsGame=*/false,
    /*oneJournalEntry=*/true,
    /*waitsForGame=*/false,
    /*usesInSim=*/true,
}};

}  // namespace
}  // namespace gw::cli
