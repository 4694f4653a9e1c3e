// The value-file operations behind the pages' Load, Save, Quick Load and Quick Save buttons, Load ALL
// and Save ALL, and the positions file's Load and Save: dialogs, the one INI store, and every failure
// told to the user through the Prompter.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "files/field_group_io.h"
#include "files/file_dialogs.h"
#include "files/file_types.h"
#include "files/ini_file.h"
#include "files/positions_file.h"
#include "files/quick_save.h"
#include "platform/prompter.h"

namespace gw {

// What a load did: nothing (cancelled, or an error already shown), or the fields of every section the
// file holds were set; the sections and keys it lacks are named here, their pages and fields kept their
// values, and the user was told which.
struct LoadResult {
    bool loaded = false;
    std::vector<std::string> missingSections;
    std::vector<std::string> missingKeys;

    explicit operator bool() const { return loaded; }
    bool missing(std::string_view section) const;
};

struct QuickSaveFolders {
    std::filesystem::path executableFolder;
    std::filesystem::path dataFolder;
};

class ValueFiles {
public:
    ValueFiles(Prompter& prompter, QuickSaveFolders folders);

    // `ApplyReleaseFileTypes`: the dialogs' file types and the store's default section follow the
    // release detected last.
    void applyReleaseFileTypes(std::string_view releaseCode);
    const std::string& releaseCode() const { return dialogs_.releaseCode(); }

    IniFile& store() { return store_; }
    FileDialogs& dialogs() { return dialogs_; }

    // A page's "Load" button and Load ALL: open dialog with the type, then every section from the
    // chosen file. A bad value anywhere changes nothing. A file without a section leaves that page as
    // it is; when it holds none of the sections, that is an error and nothing changes.
    LoadResult loadFromFile(ValueFileType type, std::span<const SectionLayout> sections);
    // A page's "Save" button: save dialog with the type, then every section into the chosen file,
    // which keeps whatever else it holds (a file that is no value file is refused). True when the file
    // was written.
    bool saveToFile(ValueFileType type, std::span<const SectionLayout> sections);

    // The same without a dialog (command line): the name is used as given, with no ".ini" added.
    // Loading a file that does not exist is an error.
    LoadResult loadFile(const std::filesystem::path& path, std::span<const SectionLayout> sections);
    bool saveFile(const std::filesystem::path& path, std::span<const SectionLayout> sections);

    // An empty slot shows "Quick save slot is empty." and loads nothing; so does, with an error, a
    // slot file without the layout's section.
    bool quickLoad(QuickSlot slot, const SectionLayout& layout);
    bool quickSave(QuickSlot slot, const SectionLayout& layout);
    std::filesystem::path quickSlotPath(QuickSlot slot) const;

    // The teleport page's Load and Save: the dialogs open on the car-position type with the track
    // name as file name. Loading gives nothing when cancelled or on an error (already shown), so the
    // caller leaves its slots and lamps alone.
    std::optional<PositionSlots> loadPositionsFile(std::string_view trackName);
    bool savePositionsFile(std::string_view trackName, const PositionSlots& slots);

private:
    LoadResult load(const std::filesystem::path& path, std::span<const SectionLayout> sections, bool exactName);
    // Refuses to merge into a file whose content is no INI text.
    bool save(const std::filesystem::path& path, std::span<const SectionLayout> sections, bool exactName);
    void showFileError(std::string_view action, const FileError& error);

    Prompter& prompter_;
    QuickSaveFolders folders_;
    IniFile store_;
    FileDialogs dialogs_;
};

}  // namespace gw
