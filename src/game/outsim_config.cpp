/*
 * Reads and rewrites the OutSim lines of the game's cfg.txt text. splitLines cuts the text into
 * lines that keep their own breaks, outSimEntry picks out "OutSim <key> <value>" lines, and
 * readOutSimLines turns their values into typed fields. planOutSimConfig compares those lines with
 * the five values it wants and builds both the complete new text and the list of changed lines,
 * which describeChanges prints. Only readOutSimOpts reads the file and only writeOutSimConfig
 * writes it, after it has backed up the old text.
 */
#include "game/outsim_config.h"

#include <array>
#include <charconv>

#include "platform/safe_file.h"

namespace gw {

namespace {

// Matched case-sensitively, with exactly one space before the key. It also starts every line the
// plan writes, so what is written reads back as an entry.
constexpr std::string_view kPrefix = "OutSim ";

struct Line {
    std::string_view text;    // without its line break
    std::string_view ending;  // "\r\n", "\n" or empty at the end of the file
};

// Cuts at each '\n' and moves a '\r' just before it into the ending. A text that ends in a break
// yields no empty last line, and an empty text yields no lines: "a\r\nb" gives {"a", "\r\n"} and
// {"b", ""}.
std::vector<Line> splitLines(std::string_view text) {
    std::vector<Line> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        if (end == std::string_view::npos) {
            lines.push_back({text, {}});
            break;
        }
        const bool crlf = end > 0 && text[end - 1] == '\r';
        lines.push_back({text.substr(0, crlf ? end - 1 : end), text.substr(crlf ? end - 1 : end, crlf ? 2 : 1)});
        text.remove_prefix(end + 1);
    }
    return lines;
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

// "OutSim Port 30000" -> key "Port", value "30000"; nothing for any other line.
std::optional<std::pair<std::string_view, std::string_view>> outSimEntry(std::string_view line) {
    // The line is trimmed both before and after the prefix, so "  OutSim   Port  30000 " still
    // gives "Port" and "30000". A key with no value gets an empty value, which no parser below
    // accepts.
    line = trim(line);
    if (line.substr(0, kPrefix.size()) != kPrefix) return std::nullopt;
    line = trim(line.substr(kPrefix.size()));
    const std::size_t space = line.find_first_of(" \t");
    if (space == std::string_view::npos) return std::make_pair(line, std::string_view());
    return std::make_pair(line.substr(0, space), trim(line.substr(space)));
}

// The whole text must be a number in `base`, because from_chars stops at the first other
// character. "30000x", an empty text and "0x3d" in base 16 (it reads only the 0) are refused, as
// is a value beyond long long.
std::optional<long long> parseNumber(std::string_view text, int base) {
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<int> parseInt(std::string_view text) {
    const auto value = parseNumber(text, 10);
    if (!value || *value < -2147483647LL || *value > 2147483647LL) return std::nullopt;
    return static_cast<int>(*value);
}

bool isLoopback(std::string_view ip) { return ip == "127.0.0.1" || ip == "localhost"; }

}  // namespace

std::string hexText(std::uint32_t value) {
    std::array<char, 9> digits{};
    const auto [end, error] = std::to_chars(digits.data(), digits.data() + digits.size(), value, 16);
    return error == std::errc() ? std::string(digits.data(), end) : std::string("0");
}

OutSimLines readOutSimLines(std::string_view cfgText) {
    OutSimLines lines;
    // A later line of a key overrides an earlier one even when its value does not read, and that
    // key then ends up unset.
    for (const Line& line : splitLines(cfgText)) {
        const auto entry = outSimEntry(line.text);
        if (!entry) continue;
        const auto [key, value] = *entry;
        if (key == "Mode") {
            lines.mode = parseInt(value);
        } else if (key == "Delay") {
            lines.delay = parseInt(value);
        } else if (key == "IP") {
            lines.ip = std::string(value);
        } else if (key == "Port") {
            const auto port = parseInt(value);
            lines.port = port && *port >= 0 && *port <= 65535 ? port : std::nullopt;
        } else if (key == "Opts") {
            const auto opts = parseNumber(value, 16);
            lines.opts = opts && *opts >= 0 && *opts <= 0xFFFFFFFFLL ? std::optional<std::uint32_t>(static_cast<std::uint32_t>(*opts))
                                                                    : std::nullopt;
        }
    }
    return lines;
}

OutSimConfigPlan planOutSimConfig(std::string_view cfgText, std::uint16_t port) {
    const OutSimLines now = readOutSimLines(cfgText);
    // With a user Opts of 40, the plan writes (0x40 | 0x3D) & 0x1FF = 0x7D, written as "7d". A
    // user bit above 0x1FF, as in 0x200, is dropped, which gives 0x3D.
    OutSimConfigPlan plan;
    // Gearwick's blocks beside the user's own: the packet only grows, and Gearwick reads its layout here.
    plan.opts = (now.opts.value_or(0) | 0x3Du) & 0x1FFu;
    const std::string ip = now.ip.value_or("");
    if (now.port && *now.port != 0 && (*now.port != port || !isLoopback(ip))) {
        plan.otherTarget = (ip.empty() ? std::string("?") : ip) + ":" + std::to_string(*now.port);
    }

    struct Wanted {
        std::string_view key;
        std::string value;
        bool seen = false;
    };
    std::array<Wanted, 5> wanted = {{
        {"Mode", "1"},
        {"Delay", "1"},
        {"IP", "127.0.0.1"},
        {"Port", std::to_string(port)},
        {"Opts", hexText(plan.opts)},
    }};

    const std::vector<Line> lines = splitLines(cfgText);
    // The file's own line break for the lines added.
    std::string_view ending = "\r\n";
    for (const Line& line : lines) {
        if (!line.ending.empty()) {
            ending = line.ending;
            break;
        }
    }
    std::size_t lastOutSim = lines.size();
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (outSimEntry(lines[i].text)) lastOutSim = i;

    // Appends every key not yet seen and marks it seen, so a second call adds nothing. Each added
    // line is recorded as a change with an empty before.
    const auto addMissing = [&](std::string& out) {
        for (Wanted& line : wanted) {
            if (line.seen) continue;
            line.seen = true;
            const std::string text = std::string(kPrefix) + std::string(line.key) + " " + line.value;
            plan.changes.push_back({"", text});
            out += text;
            out += ending;
        }
    };

    std::string& out = plan.content;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        std::string text(line.text);
        // Values compare as text, so a Mode of "01" or an Opts of "3D" is rewritten even though it
        // reads the same. A matching line keeps its spacing, and OutSim keys outside the five pass
        // through untouched.
        if (const auto entry = outSimEntry(line.text)) {
            for (Wanted& want : wanted) {
                if (want.key != entry->first) continue;
                const std::string after = std::string(kPrefix) + std::string(want.key) + " " + want.value;
                // A second line of the same key: the game reads one, so both say the same.
                if (entry->second != want.value) {
                    plan.changes.push_back({text, after});
                    text = after;
                }
                want.seen = true;
            }
        }
        out += text;
        // A last line without a break gets one when lines follow it.
        std::string_view lineEnding = line.ending;
        if (lineEnding.empty() && i == lastOutSim) lineEnding = ending;
        out += lineEnding;
        if (i == lastOutSim) addMissing(out);
    }
    // When there is no OutSim line, a break closes the text if needed before the added lines. An
    // empty file gets only the new lines.
    if (lastOutSim == lines.size()) {
        if (!out.empty() && out.back() != '\n') out += ending;
        addMissing(out);
    }
    return plan;
}

std::string describeChanges(const OutSimConfigPlan& plan) {
    std::string text;
    for (const CfgLineChange& change : plan.changes) {
        if (!change.before.empty()) text += "- " + change.before + "\n";
        text += "+ " + change.after + "\n";
    }
    return text;
}

std::optional<std::uint32_t> readOutSimOpts(const std::filesystem::path& gameFolder) {
    if (gameFolder.empty()) return std::nullopt;
    const FileRead read = readRegularFile(gameFolder / kGameConfigFileName, kGameConfigLimit, Links::Follow);
    if (!read.exists || !read.error.empty()) return std::nullopt;
    return readOutSimLines(read.bytes).opts;
}

OutSimConfigWrite writeOutSimConfig(const std::filesystem::path& cfgFile, const std::string& original,
                                    const OutSimConfigPlan& plan) {
    if (plan.changes.empty()) return {};
    // The backup is taken from `original`, not read again, so the caller must pass the text the
    // plan was made from.
    const std::filesystem::path backup = cfgFile.parent_path() / kGameConfigBackupName;
    std::error_code error;
    // symlink_status does not follow a link, so a link at the backup's name counts as present and
    // is judged by notRegularFile, not followed.
    const bool kept = std::filesystem::exists(std::filesystem::symlink_status(backup, error));
    if (kept) {
        // Only a file can be the backup; anything else there is no copy of cfg.txt to rely on.
        if (const auto problem = notRegularFile(backup, Links::Refuse))
            return {false, "cannot keep a backup in " + backup.string() + ": " + *problem};
    } else if (const auto problem = replaceRegularFile(backup, original, Links::Refuse)) {
        return {false, "cannot keep a backup in " + backup.string() + ": " + *problem};
    }
    // cfg.txt is written only after a backup exists, so a failed backup leaves it as it was.
    if (const auto problem = replaceRegularFile(cfgFile, plan.content, Links::Follow))
        return {false, "cannot write " + cfgFile.string() + ": " + *problem};
    return {true, {}};
}

}  // namespace gw
