/*
 * Reads and writes the settings file's [game], [insim] and [outsim] entries. Every reader takes a
 * value that is missing or unreadable as a fallback: nothing, empty, or a default port. When a
 * value is present but bad and a `problem` string is given, the reader writes a message there that
 * quotes the value it found.
 */
#include "app/game_settings.h"

#include "game/insim_client.h"
#include "platform/shown_text.h"

#include <charconv>

namespace gw {

std::filesystem::path settingsFilePath(const EnvironmentLookup& environment) {
    return settingsFolderPath(environment) / kSettingsFileName;
}

std::optional<CodePage> readGameCodePage(IniFile& ini, std::string* problem) {
    const auto text = ini.read(kGameSection, kCodePageKey);
    if (!text) return std::nullopt;
    const auto codePage = parseCodePage(*text);
    if (!codePage && problem != nullptr)
        *problem = "[" + std::string(kGameSection) + "] " + std::string(kCodePageKey) + "=" + shownText(*text) +
                   " is not a code page Gearwick knows";
    return codePage;
}

void writeGameCodePage(IniFile& ini, CodePage codePage) {
    ini.writeInteger(kGameSection, kCodePageKey, codePageNumber(codePage));
}

GameCommand readGameCommand(IniFile& ini) {
    GameCommand command;
    command.commandLine = ini.read(kGameSection, kGameCommandKey).value_or(std::string());
    const std::string folder = ini.read(kGameSection, kGameFolderKey).value_or(std::string());
    // The folder is kept in the file as UTF-8 bytes, and they are copied byte for byte into a
    // u8string so non-ASCII folder names survive; writeGameCommand does the reverse copy.
    command.folder = std::filesystem::path(std::u8string(folder.begin(), folder.end()));
    return command;
}

void writeGameCommand(IniFile& ini, const GameCommand& command) {
    ini.write(kGameSection, kGameCommandKey, command.commandLine);
    const std::u8string folder = command.folder.u8string();
    ini.write(kGameSection, kGameFolderKey, std::string(folder.begin(), folder.end()));
}

// Spaces and tabs are trimmed from both ends, so " 29999\t" reads as 29999.
std::optional<std::uint16_t> parseInSimPort(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    // A leading sign is refused outright, so "+5" fails instead of depending on how from_chars
    // treats signs.
    if (text.empty() || text.front() == '+' || text.front() == '-') return std::nullopt;
    std::uint16_t port = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    // "70000" fails with an out-of-range error and "12ab" stops short of the end, so both give
    // nothing.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return port;
}

std::uint16_t readInSimPort(IniFile& ini, std::string* problem) {
    const auto text = ini.read(kInSimSection, kInSimPortKey);
    // A missing key is normal: the default comes back with no problem text.
    if (!text) return kDefaultInSimPort;
    if (const auto port = parseInSimPort(*text)) return *port;
    if (problem != nullptr)
        *problem = "[" + std::string(kInSimSection) + "] " + std::string(kInSimPortKey) + "=" + shownText(*text) +
                   " is no port (0 to 65535)";
    return kDefaultInSimPort;
}

void writeInSimPort(IniFile& ini, std::uint16_t port) { ini.writeInteger(kInSimSection, kInSimPortKey, port); }

}  // namespace gw

namespace gw {

// Unlike the InSim port, this value is not trimmed and 0 is refused. It is parsed as unsigned, so
// "70000" parses but fails the range check and gives 29998 with a problem text.
std::uint16_t readOutSimPort(IniFile& ini, std::string* problem) {
    const auto text = ini.read(kOutSimSection, kOutSimPortKey);
    if (!text) return kDefaultOutSimPort;
    unsigned port = 0;
    const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), port);
    if (error == std::errc() && end == text->data() + text->size() && port >= 1 && port <= 65535)
        return static_cast<std::uint16_t>(port);
    if (problem != nullptr)
        *problem = "[" + std::string(kOutSimSection) + "] " + std::string(kOutSimPortKey) + "=" + shownText(*text) +
                   " is no UDP port (1 to 65535)";
    return kDefaultOutSimPort;
}

}  // namespace gw
