/*
 * Answers the Prompter's questions without a person. Messages are counted by kind and written to
 * the error stream, both file dialogs give back the one file set beforehand with the request's
 * default extension added, and colour picking always cancels.
 */
#include "cli/cli_prompter.h"

namespace gw::cli {
namespace {

// Like a file dialog, a typed name without an extension gets the default one.
std::filesystem::path withDefaultExtension(std::filesystem::path file, const FileDialogRequest& request) {
    if (!file.has_extension() && !request.defaultExtension.empty()) file += "." + request.defaultExtension;
    return file;
}

}  // namespace

void CliPrompter::showMessage(MessageKind kind, const std::string& text) {
    // Indexed by the kind's value, like counts_: only the second kind, shown as a warning, gets a
    // prefix.
    static constexpr const char* kPrefix[] = {"", "warning: ", ""};
    ++counts_[static_cast<std::size_t>(kind)];
    err_ << kPrefix[static_cast<std::size_t>(kind)] << text << '\n';
}

std::optional<FileDialogChoice> CliPrompter::chooseOpenFile(const FileDialogRequest& request) {
    if (!file_) return std::nullopt;
    return FileDialogChoice{withDefaultExtension(*file_, request), request.filterIndex};
}

std::optional<FileDialogChoice> CliPrompter::chooseSaveFile(const FileDialogRequest& request) {
    if (!file_) return std::nullopt;
    return FileDialogChoice{withDefaultExtension(*file_, request), request.filterIndex};
}

std::optional<ColourValue> CliPrompter::pickColour(ColourValue) { return std::nullopt; }

}  // namespace gw::cli
