// What both programs read from the settings file "gearwick.ini": the code page of the game's texts,
// under [game] CodePage (a Windows code page number such as 1251), and the command that starts the
// game, under [game] Command and Folder; the game's InSim port under [insim] Port. The window keeps the rest of the file (window place, graph and
// VTEC preferences, dialog folder).
#pragma once

#include "files/ini_file.h"
#include "game/ansi_text.h"
#include "platform/data_folder.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace gw {

inline constexpr std::string_view kSettingsFileName = "gearwick.ini";
inline constexpr std::string_view kGameSection = "game";
inline constexpr std::string_view kCodePageKey = "CodePage";
inline constexpr std::string_view kGameCommandKey = "Command";
inline constexpr std::string_view kGameFolderKey = "Folder";
inline constexpr std::string_view kInSimSection = "insim";
inline constexpr std::string_view kInSimPortKey = "Port";
// [outsim] Port: the UDP port Gearwick receives the game's live data on, and the one the OutSim lines of
// the game's cfg.txt name.
inline constexpr std::string_view kOutSimSection = "outsim";
inline constexpr std::string_view kOutSimPortKey = "Port";
inline constexpr std::uint16_t kDefaultOutSimPort = 29998;

// The game command: a command line as splitCommandLine reads it (on Linux typically
// wine "C:\LFS\LFS.exe", on Windows the quoted path of LFS.exe) and the folder it starts in (empty:
// the folder Gearwick runs in; on Windows the folder of LFS.exe).
struct GameCommand {
    std::string commandLine;
    std::filesystem::path folder;
    bool operator==(const GameCommand&) const = default;
};

// "gearwick.ini" in the user's settings folder; nothing is created.
std::filesystem::path settingsFilePath(const EnvironmentLookup& environment);

// The stored code page; nothing when the key is missing or names no code page the program offers, in
// which case `problem` (when given) says what was found.
std::optional<CodePage> readGameCodePage(IniFile& ini, std::string* problem = nullptr);
void writeGameCodePage(IniFile& ini, CodePage codePage);

// Missing keys read as empty.
GameCommand readGameCommand(IniFile& ini);
void writeGameCommand(IniFile& ini, const GameCommand& command);

// The port of the game's InSim, 0 for never; 29999 when the key is missing. A value that is no port
// (not 0 to 65535) reads as 29999 too, and `problem` (when given) says what was found.
std::uint16_t readInSimPort(IniFile& ini, std::string* problem = nullptr);
void writeInSimPort(IniFile& ini, std::uint16_t port);
// A port as the user writes it (--insim-port, the setting): 0 to 65535, digits only.
std::optional<std::uint16_t> parseInSimPort(std::string_view text);
// [outsim] Port; kDefaultOutSimPort when missing or no port (1 to 65535), in which case `problem` (when
// given) says what was found.
std::uint16_t readOutSimPort(IniFile& ini, std::string* problem = nullptr);

}  // namespace gw
