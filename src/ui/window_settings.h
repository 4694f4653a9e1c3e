// The settings file "gearwick.ini": where the window stood, the graph and VTEC preferences, the
// folder the file dialogs open in and the code page of the game's texts, carried from one run to the
// next.
#pragma once

#include <QRect>
#include <filesystem>
#include <optional>
#include <vector>

#include "app/game_settings.h"
#include "fields/field_sets.h"
#include "files/ini_file.h"

namespace gw {

inline constexpr std::string_view kSystemSection = "sys";
inline constexpr std::string_view kWindowSection = "AMain";
// "File1", "File2", ...: the files the window applies whenever it attaches to the game.
inline constexpr std::string_view kApplyOnStartSection = "ApplyOnStart";

class WindowSettings {
public:
    // Reads the file at once; a missing or unreadable file leaves every value at its start value.
    explicit WindowSettings(std::filesystem::path file);

    const std::filesystem::path& file() const { return file_; }
    // Why the file could not be read when it was opened ("Permission denied"); nothing when it was
    // read or is missing.
    const std::optional<FileError>& readProblem() const { return readProblem_; }

    // Where the window's client area stood when it closed (left, top, width, height) and whether it was
    // maximised; the rectangle is the normal one even then. Nothing when the file has no place.
    struct Placement {
        QRect client;
        bool maximised = false;
    };
    std::optional<Placement> windowPlacement();
    std::filesystem::path dialogFolder();
    // The code page under [game] CodePage, which gearwick-cli reads too; Windows-1252 when the key is
    // missing or unreadable.
    CodePage gameCodePage();

    // [outsim] Port, the UDP port of the game's live data.
    std::uint16_t outSimPort();

    // The command of "Start LFS" under [game] Command and Folder; empty when none was set.
    GameCommand gameCommand();
    // Stores it and writes the file at once; false when the file could not be written.
    bool setGameCommand(const GameCommand& command);
    // [insim] Port, which gearwick-cli reads too: 29999 when missing or unreadable, 0 for never.
    std::uint16_t inSimPort();
    bool setInSimPort(std::uint16_t port);

    // The stored field values into the fields; check boxes run their click actions as a user's
    // click would. Keys that are missing or unreadable leave their field alone.
    void restoreFields(FieldSets& fields);

    // The value files of "Apply on start...", in their order.
    std::vector<std::filesystem::path> applyOnStartFiles();

    // Everything into the file in one write; false when the file could not be written.
    bool save(const Placement& placement, const FieldSets& fields, const std::filesystem::path& dialogFolder,
              CodePage codePage, const std::vector<std::filesystem::path>& applyOnStart);

private:
    static void write(IniFile& ini, const Placement& placement, const FieldSets& fields,
                      const std::filesystem::path& dialogFolder, CodePage codePage,
                      const std::vector<std::filesystem::path>& applyOnStart);

    std::filesystem::path file_;
    IniFile ini_;
    std::optional<FileError> readProblem_;
};

}  // namespace gw
