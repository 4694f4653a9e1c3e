/*
 * Drives loading and saving of page values through one IniFile store, and of the raw positions
 * files. load checks every present section before it applies any field. save merges each section
 * into the current file content before a single write. Errors and warnings go through the
 * prompter. The dialog-driven, exact-name and quick-slot entry points all lead into these two,
 * with quickSave taking a file lock around its save. The release code set through
 * applyReleaseFileTypes decides the dialogs' file types, the store's default section and the
 * quick-slot file names.
 */
#include "files/value_files.h"

#include "files/file_lock.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace gw {

bool LoadResult::missing(std::string_view section) const {
    // Compares section names exactly, letter case included, unlike the store's own lookups.
    return std::find(missingSections.begin(), missingSections.end(), section) != missingSections.end();
}

ValueFiles::ValueFiles(Prompter& prompter, QuickSaveFolders folders)
    : prompter_(prompter), folders_(std::move(folders)) {
    // An empty release code sets up the dialogs and the default section before any file is
    // touched.
    applyReleaseFileTypes({});
}

void ValueFiles::applyReleaseFileTypes(std::string_view releaseCode) {
    dialogs_.applyReleaseFileTypes(releaseCode);
    store_.setDefaultSection(defaultSectionName(releaseCode));
}

void ValueFiles::showFileError(std::string_view action, const FileError& error) {
    prompter_.showMessage(MessageKind::Error, "Cannot " + std::string(action) + " \"" + displayPath(error.path) +
                                                  "\": " + error.reason + ".");
}

LoadResult ValueFiles::load(const std::filesystem::path& path, std::span<const SectionLayout> sections,
                            bool exactName) {
    // exactName is negated because open's flag asks for ".ini" to be added.
    if (std::optional<FileError> error = store_.open(path, !exactName)) {
        showFileError("read", *error);
        return {};
    }
    // A missing file opens without error, so it is reported here as missing.
    if (!store_.fileExists()) {
        showFileError("read", FileError{store_.path(), std::generic_category().message(ENOENT)});
        return {};
    }
    // Every hasSection and value read below sees the same content, even if another program
    // replaces the file meanwhile.
    const IniFile::Hold oneMoment(store_);
    // Without its section a page would only get every field's default (zeros, first items, black),
    // so a page whose section is missing keeps its values.
    std::vector<const SectionLayout*> present;
    std::vector<std::string> missing;
    for (const SectionLayout& layout : sections) {
        if (store_.hasSection(layout.section)) {
            present.push_back(&layout);
        } else {
            missing.push_back(layout.section);
        }
    }
    // With no section found, nothing is applied; the message lists every missing section.
    if (present.empty()) {
        prompter_.showMessage(MessageKind::Error, describeMissingSections(store_.path(), missing, false));
        return {};
    }
    // Every section is checked before any field changes, so a bad value leaves all pages as they were.
    FieldValues values;
    for (const SectionLayout* layout : present) {
        // The first bad value stops the load before apply, so no page changes.
        if (std::optional<ValueError> error = values.read(store_, *layout)) {
            prompter_.showMessage(MessageKind::Error, describeValueError(store_.path(), *error));
            return {};
        }
    }
    values.apply();
    if (!missing.empty()) {
        prompter_.showMessage(MessageKind::Warning, describeMissingSections(store_.path(), missing, true));
    }
    if (!values.missingKeys().empty()) {
        prompter_.showMessage(MessageKind::Warning, describeMissingKeys(store_.path(), values.missingKeys()));
    }
    // loaded is true even when some sections or keys were missing; those lists come back for the
    // caller.
    return LoadResult{true, std::move(missing), values.missingKeys()};
}

bool ValueFiles::save(const std::filesystem::path& path, std::span<const SectionLayout> sections, bool exactName) {
    // A file that exists but cannot be read is not overwritten: its other sections would be lost.
    if (std::optional<FileError> error = store_.open(path, !exactName)) {
        showFileError("read", *error);
        return false;
    }
    // The sections are merged into what the file holds: into a picture or a positions file they would
    // only damage it.
    if (const std::optional<std::string> foreign = store_.notIniText()) {
        showFileError("save", FileError{store_.path(), *foreign + ", so it is no value file to save into"});
        return false;
    }
    // Sections are written into the open content, so the file's other sections and lines stay.
    for (const SectionLayout& layout : sections) saveSection(store_, layout);
    if (std::optional<FileError> error = store_.save()) {
        showFileError("save", *error);
        return false;
    }
    return true;
}

LoadResult ValueFiles::loadFile(const std::filesystem::path& path, std::span<const SectionLayout> sections) {
    return load(path, sections, true);
}

bool ValueFiles::saveFile(const std::filesystem::path& path, std::span<const SectionLayout> sections) {
    return save(path, sections, true);
}

LoadResult ValueFiles::loadFromFile(ValueFileType type, std::span<const SectionLayout> sections) {
    const std::optional<std::filesystem::path> path = dialogs_.chooseOpen(prompter_, type);
    if (!path) return {};
    return load(*path, sections, false);
}

bool ValueFiles::saveToFile(ValueFileType type, std::span<const SectionLayout> sections) {
    const std::optional<std::filesystem::path> path = dialogs_.chooseSave(prompter_, type);
    return path && save(*path, sections, false);
}

std::filesystem::path ValueFiles::quickSlotPath(QuickSlot slot) const {
    return quickSaveFolder(folders_.executableFolder, folders_.dataFolder) /
           quickSlotFileName(slot, dialogs_.releaseCode());
}

bool ValueFiles::quickLoad(QuickSlot slot, const SectionLayout& layout) {
    const std::filesystem::path path = quickSlotPath(slot);
    // This open only checks that the slot file exists; load opens the file again itself.
    if (std::optional<FileError> error = store_.open(path)) {
        showFileError("read", *error);
        return false;
    }
    if (!store_.fileExists()) {
        prompter_.showMessage(MessageKind::Warning, std::string(kQuickSlotEmpty));
        return false;
    }
    return load(path, std::span<const SectionLayout>(&layout, 1), false).loaded;
}

bool ValueFiles::quickSave(QuickSlot slot, const SectionLayout& layout) {
    // A slot is shared by every Gearwick program of the user, each of which may save it at any moment.
    const std::filesystem::path path = quickSlotPath(slot);
    // The lock is held from the open inside save until the new file is written.
    const FileLock lock(lockFileOf(path));
    return save(path, std::span<const SectionLayout>(&layout, 1), false);
}

std::optional<PositionSlots> ValueFiles::loadPositionsFile(std::string_view trackName) {
    const std::optional<std::filesystem::path> path =
        dialogs_.chooseOpen(prompter_, ValueFileType::CarPosition, std::string(trackName));
    if (!path) return std::nullopt;
    PositionsFileRead read = readPositionsFile(*path);
    // Without slots, the error field holds the reason.
    if (!read.slots) {
        showFileError("read", read.error);
        return std::nullopt;
    }
    return read.slots;
}

bool ValueFiles::savePositionsFile(std::string_view trackName, const PositionSlots& slots) {
    const std::optional<std::filesystem::path> path =
        dialogs_.chooseSave(prompter_, ValueFileType::CarPosition, std::string(trackName));
    if (!path) return false;
    if (std::optional<FileError> error = writePositionsFile(*path, slots)) {
        showFileError("save", *error);
        return false;
    }
    return true;
}

}  // namespace gw
