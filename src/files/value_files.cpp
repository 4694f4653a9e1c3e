#include "files/value_files.h"

#include <cerrno>
#include <system_error>

namespace gw {

ValueFiles::ValueFiles(Prompter& prompter, QuickSaveFolders folders)
    : prompter_(prompter), folders_(std::move(folders)) {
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

bool ValueFiles::load(const std::filesystem::path& path, std::span<const SectionLayout> sections,
                      bool missingIsError) {
    if (std::optional<FileError> error = store_.open(path)) {
        showFileError("read", *error);
        return false;
    }
    if (missingIsError && !store_.fileExists()) {
        showFileError("read", FileError{store_.path(), std::generic_category().message(ENOENT)});
        return false;
    }
    // Every section is checked before any field changes, so a bad value leaves all pages as they were.
    FieldValues values;
    for (const SectionLayout& layout : sections) {
        if (std::optional<ValueError> error = values.read(store_, layout)) {
            prompter_.showMessage(MessageKind::Error, describeValueError(store_.path(), *error));
            return false;
        }
    }
    values.apply();
    return true;
}

bool ValueFiles::saveFile(const std::filesystem::path& path, std::span<const SectionLayout> sections) {
    // A file that exists but cannot be read is not overwritten: its other sections would be lost.
    if (std::optional<FileError> error = store_.open(path)) {
        showFileError("read", *error);
        return false;
    }
    for (const SectionLayout& layout : sections) saveSection(store_, layout);
    if (std::optional<FileError> error = store_.save()) {
        showFileError("save", *error);
        return false;
    }
    return true;
}

bool ValueFiles::loadFile(const std::filesystem::path& path, std::span<const SectionLayout> sections) {
    return load(path, sections, true);
}

bool ValueFiles::loadFromFile(ValueFileType type, std::span<const SectionLayout> sections) {
    const std::optional<std::filesystem::path> path = dialogs_.chooseOpen(prompter_, type);
    return path && load(*path, sections, true);
}

bool ValueFiles::saveToFile(ValueFileType type, std::span<const SectionLayout> sections) {
    const std::optional<std::filesystem::path> path = dialogs_.chooseSave(prompter_, type);
    return path && saveFile(*path, sections);
}

std::filesystem::path ValueFiles::quickSlotPath(QuickSlot slot) const {
    return quickSaveFolder(folders_.executableFolder, folders_.dataFolder) /
           quickSlotFileName(slot, dialogs_.releaseCode());
}

bool ValueFiles::quickLoad(QuickSlot slot, const SectionLayout& layout) {
    const std::filesystem::path path = quickSlotPath(slot);
    if (std::optional<FileError> error = store_.open(path)) {
        showFileError("read", *error);
        return false;
    }
    if (!store_.fileExists()) {
        prompter_.showMessage(MessageKind::Warning, std::string(kQuickSlotEmpty));
        return false;
    }
    return load(path, std::span<const SectionLayout>(&layout, 1), true);
}

bool ValueFiles::quickSave(QuickSlot slot, const SectionLayout& layout) {
    return saveFile(quickSlotPath(slot), std::span<const SectionLayout>(&layout, 1));
}

std::optional<PositionSlots> ValueFiles::loadPositionsFile(std::string_view trackName) {
    const std::optional<std::filesystem::path> path =
        dialogs_.chooseOpen(prompter_, ValueFileType::CarPosition, std::string(trackName));
    if (!path) return std::nullopt;
    PositionsFileRead read = readPositionsFile(*path);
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
