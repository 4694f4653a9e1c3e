// The Prompter of the desktop program: modal message boxes, the open and save file dialogs and the
// colour picker, all owned by the main window.
#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include "platform/prompter.h"

namespace gw {

class QtPrompter : public Prompter {
public:
    explicit QtPrompter(QWidget* parent = nullptr) : parent_(parent) {}
    void setParent(QWidget* parent) { parent_ = parent; }

    void showMessage(MessageKind kind, const std::string& text) override;
    std::optional<FileDialogChoice> chooseOpenFile(const FileDialogRequest& request) override;
    std::optional<FileDialogChoice> chooseSaveFile(const FileDialogRequest& request) override;
    std::optional<ColourValue> pickColour(ColourValue initial) override;
    bool ask(const std::string& question) override;

private:
    std::optional<FileDialogChoice> chooseFile(const FileDialogRequest& request, bool save);

    QPointer<QWidget> parent_;
};

// "Engine file|*.gw7Deng|All settings file|*.gw7Dall" as Qt name filters:
// "Engine file (*.gw7Deng)", "All settings file (*.gw7Dall)". A name that already ends in its
// patterns ("Bitmaps (*.bmp)|*.bmp") shows them once. A trailing name without a pattern is dropped.
QStringList nameFiltersOf(const std::string& filter);

}  // namespace gw
