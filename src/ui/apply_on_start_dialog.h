// "Apply on start...": the list of value files the window writes into the game whenever it attaches to
// it, with buttons to add and remove files. OK hands the list to the model; the window keeps it in the
// settings file.
#pragma once

#include <QDialog>
#include <filesystem>
#include <vector>

#include "app/window_model.h"

class QListWidget;
class QPushButton;

namespace gw {

class ApplyOnStartDialog : public QDialog {
    Q_OBJECT
public:
    ApplyOnStartDialog(WindowModel& model, QWidget* parent);

    std::vector<std::filesystem::path> files() const;
    // Adds files the way "Add..." does: each once, in the order given, after those listed.
    void addFiles(const std::vector<std::filesystem::path>& files);
    QListWidget* list() const { return list_; }
    QPushButton* removeButton() const { return remove_; }

    // Shows the dialog for `model` and stores the list when the user clicks OK.
    static void edit(WindowModel& model, QWidget* parent);

private:
    void chooseFiles();
    void removeSelected();
    void followSelection();

    WindowModel& model_;
    QListWidget* list_ = nullptr;
    QPushButton* remove_ = nullptr;
};

}  // namespace gw
