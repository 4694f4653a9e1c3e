// The Prompter of the command line: messages go to stderr with their kind in front; a file dialog is
// answered with the file the command was given, a colour picker is cancelled.
#pragma once

#include "platform/prompter.h"

#include <filesystem>
#include <optional>
#include <ostream>

namespace gw::cli {

class CliPrompter final : public Prompter {
public:
    explicit CliPrompter(std::ostream& err) : err_(err) {}

    // The file every later open or save dialog picks; nothing makes the dialogs cancel.
    void answerFilesWith(std::optional<std::filesystem::path> file) { file_ = std::move(file); }
    int messageCount(MessageKind kind) const { return counts_[static_cast<std::size_t>(kind)]; }

    void showMessage(MessageKind kind, const std::string& text) override;
    std::optional<FileDialogChoice> chooseOpenFile(const FileDialogRequest& request) override;
    std::optional<FileDialogChoice> chooseSaveFile(const FileDialogRequest& request) override;
    std::optional<ColourValue> pickColour(ColourValue initial) override;

private:
    std::ostream& err_;
    std::optional<std::filesystem::path> file_;
    int counts_[3] = {0, 0, 0};
};

}  // namespace gw::cli
