// The state of the open and save dialogs between uses: the release's file types, the folder they open
// in (remembered between runs through the settings) and the selected type of each.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "files/file_types.h"
#include "platform/prompter.h"

namespace gw {

inline constexpr std::string_view kOpenDialogTitle = "Choose saved file";
inline constexpr std::string_view kSaveDialogTitle = "Choose save name";

class FileDialogs {
public:
    FileDialogs();

    // Rebuilds the filter text and the default extension for the release; the selected types and
    // the folder stay.
    void applyReleaseFileTypes(std::string_view releaseCode);
    const std::string& filter() const { return filter_; }
    const std::string& defaultExtension() const { return defaultExtension_; }
    const std::string& releaseCode() const { return releaseCode_; }

    // The folder both dialogs open in; empty for the platform's default.
    const std::filesystem::path& folder() const { return folder_; }
    void setFolder(std::filesystem::path folder) { folder_ = std::move(folder); }
    int openFilterIndex() const { return openFilterIndex_; }
    int saveFilterIndex() const { return saveFilterIndex_; }

    // What a dialog for the type is opened with. A name typed without an extension gets the type's
    // own extension, so an engine file saved as "street" becomes "street.gw7Deng".
    FileDialogRequest openRequest(ValueFileType type, std::string fileName = {}) const;
    FileDialogRequest saveRequest(ValueFileType type, std::string fileName = {}) const;

    // Shows the dialog; the chosen path, or nothing when the user cancelled. The next dialog opens in
    // the chosen file's folder.
    std::optional<std::filesystem::path> chooseOpen(Prompter& prompter, ValueFileType type,
                                                    std::string fileName = {});
    std::optional<std::filesystem::path> chooseSave(Prompter& prompter, ValueFileType type,
                                                    std::string fileName = {});

private:
    FileDialogRequest request(std::string_view title, ValueFileType type, std::string fileName) const;
    void remember(const std::optional<FileDialogChoice>& choice, int& filterIndex);

    std::string releaseCode_;
    std::string filter_;
    std::string defaultExtension_;
    std::filesystem::path folder_;
    int openFilterIndex_ = 1;
    int saveFilterIndex_ = 1;
};

}  // namespace gw
