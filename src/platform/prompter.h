// The one road from program logic to the person at the screen: modal message boxes, the open and save
// file dialogs and the colour picker. The desktop program shows real dialogs, the CLI writes to stderr,
// tests answer from a script.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace gw {

// Every message box has a single OK button; the kind picks the icon and the caption.
enum class MessageKind : std::uint8_t { Error, Warning, Information };

// What a file dialog is opened with. The filter text is a list of "Name|pattern" pairs joined by "|"
// ("Engine file|*.gw7Deng|All settings file|*.gw7Dall"); filterIndex counts those pairs from 1.
struct FileDialogRequest {
    std::string title;
    std::string filter;
    int filterIndex = 1;
    // Added to a typed name that has no extension, without the leading dot ("gw7Dct").
    std::string defaultExtension;
    // Empty: the platform's own default folder.
    std::filesystem::path initialFolder;
    // Pre-filled file name (no folder); empty for none.
    std::string fileName;
};

struct FileDialogChoice {
    std::filesystem::path path;
    // The filter pair selected when the user confirmed, counted from 1.
    int filterIndex = 1;
};

// A colour as red + green * 0x100 + blue * 0x10000.
using ColourValue = std::uint32_t;

class Prompter {
public:
    virtual ~Prompter() = default;

    virtual void showMessage(MessageKind kind, const std::string& text) = 0;
    // Lets the user pick an existing file in an existing folder; nothing when cancelled.
    virtual std::optional<FileDialogChoice> chooseOpenFile(const FileDialogRequest& request) = 0;
    // Lets the user name a file to write; an existing file is taken without asking. Nothing when cancelled.
    virtual std::optional<FileDialogChoice> chooseSaveFile(const FileDialogRequest& request) = 0;
    // Nothing when cancelled.
    virtual std::optional<ColourValue> pickColour(ColourValue initial) = 0;
    // A question the user answers Yes or No; true for Yes. Where there is nobody to ask, the answer is No.
    virtual bool ask(const std::string& /*question*/) { return false; }
};

}  // namespace gw
