/*
 * Builds the requests the open and save dialogs are shown with, from the release's file types and
 * the remembered folder, and keeps what the user picked. chooseOpen and chooseSave each reset
 * their filter index to the requested type, show the dialog through the Prompter, then remember
 * the chosen filter and folder.
 */
#include "files/file_dialogs.h"

namespace gw {

// With no release code yet, extensions lack it ("gwct") until applyReleaseFileTypes is given the
// release.
FileDialogs::FileDialogs() { applyReleaseFileTypes({}); }

void FileDialogs::applyReleaseFileTypes(std::string_view releaseCode) {
    releaseCode_ = std::string(releaseCode);
    filter_ = fileFilterText(releaseCode);
    defaultExtension_ = defaultFileExtension(releaseCode);
}

FileDialogRequest FileDialogs::request(std::string_view title, ValueFileType type, std::string fileName) const {
    FileDialogRequest request;
    request.title = std::string(title);
    request.filter = filter_;
    request.filterIndex = filterIndex(type);
    // The requested type's own extension, not defaultExtension_, so an engine save gets the engine
    // extension.
    request.defaultExtension = fileTypeExtension(type, releaseCode_);
    request.initialFolder = folder_;
    request.fileName = std::move(fileName);
    return request;
}

FileDialogRequest FileDialogs::openRequest(ValueFileType type, std::string fileName) const {
    return request(kOpenDialogTitle, type, std::move(fileName));
}

FileDialogRequest FileDialogs::saveRequest(ValueFileType type, std::string fileName) const {
    return request(kSaveDialogTitle, type, std::move(fileName));
}

// A cancelled dialog changes nothing. A chosen path without a parent part keeps the previous
// folder.
void FileDialogs::remember(const std::optional<FileDialogChoice>& choice, int& filterIndex) {
    if (!choice) return;
    filterIndex = choice->filterIndex;
    if (choice->path.has_parent_path()) folder_ = choice->path.parent_path();
}

std::optional<std::filesystem::path> FileDialogs::chooseOpen(Prompter& prompter, ValueFileType type,
                                                             std::string fileName) {
    // Set before showing, so the dialog preselects the type asked for rather than the one picked
    // last time.
    openFilterIndex_ = filterIndex(type);
    std::optional<FileDialogChoice> choice = prompter.chooseOpenFile(openRequest(type, std::move(fileName)));
    remember(choice, openFilterIndex_);
    if (!choice) return std::nullopt;
    return choice->path;
}

std::optional<std::filesystem::path> FileDialogs::chooseSave(Prompter& prompter, ValueFileType type,
                                                             std::string fileName) {
    saveFilterIndex_ = filterIndex(type);
    std::optional<FileDialogChoice> choice = prompter.chooseSaveFile(saveRequest(type, std::move(fileName)));
    remember(choice, saveFilterIndex_);
    if (!choice) return std::nullopt;
    return choice->path;
}

}  // namespace gw
