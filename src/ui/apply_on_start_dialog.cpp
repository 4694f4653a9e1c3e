/*
 * Builds a modal dialog that edits the model's list of value files to apply on start. The
 * constructor fills a multi-select list from the model's current files. "Add..." merges the picked
 * files through addFiles, so each text appears once, and "Remove" deletes the selected rows, while
 * followSelection keeps Remove enabled only while something is selected. Nothing reaches the model
 * until edit sees the dialog accepted; then files() turns the list's texts back into paths and
 * hands them over, and Cancel drops every change.
 */
#include "ui/apply_on_start_dialog.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace gw {
namespace {

// Goes through the path's UTF-8 form so characters outside ASCII reach the QString unchanged; the
// bytes are char8_t and have to be cast to char for fromUtf8.
QString toQt(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return QString::fromUtf8(reinterpret_cast<const char*>(text.data()), static_cast<qsizetype>(text.size()));
}

// The reverse of toQt: building the path from a u8string makes it read the bytes as UTF-8 rather
// than in the system's narrow encoding.
std::filesystem::path fromQt(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

}  // namespace

ApplyOnStartDialog::ApplyOnStartDialog(WindowModel& model, QWidget* parent) : QDialog(parent), model_(model) {
    setObjectName(QStringLiteral("ApplyOnStartDialog"));
    setWindowTitle(QStringLiteral("Apply on start"));
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(QStringLiteral("Each time Gearwick finds LFS running, it loads these value files into "
                                            "their pages and writes them: the car types and demo cars at once, the "
                                            "engine on track or in the garage, the on-track values on track.\n"
                                            "A change here takes effect the next time LFS starts."),
                             this);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("lbApplyOnStart"));
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setMinimumSize(480, 160);
    layout->addWidget(list_);

    auto* row = new QHBoxLayout();
    auto* add = new QPushButton(QStringLiteral("Add..."), this);
    add->setObjectName(QStringLiteral("sbApplyOnStartAdd"));
    remove_ = new QPushButton(QStringLiteral("Remove"), this);
    remove_->setObjectName(QStringLiteral("sbApplyOnStartRemove"));
    row->addWidget(add);
    row->addWidget(remove_);
    row->addStretch(1);
    layout->addLayout(row);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);

    connect(add, &QPushButton::clicked, this, &ApplyOnStartDialog::chooseFiles);
    connect(remove_, &QPushButton::clicked, this, &ApplyOnStartDialog::removeSelected);
    connect(list_, &QListWidget::itemSelectionChanged, this, &ApplyOnStartDialog::followSelection);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    addFiles(model_.applyOnStartFiles());
    // No row is selected yet, so this starts the dialog with Remove disabled.
    followSelection();
}

std::vector<std::filesystem::path> ApplyOnStartDialog::files() const {
    std::vector<std::filesystem::path> files;
    // Paths come back in list order, read from the shown texts, so the order the user sees is the
    // order that is stored.
    for (int i = 0; i < list_->count(); ++i) files.push_back(fromQt(list_->item(i)->text()));
    return files;
}

void ApplyOnStartDialog::addFiles(const std::vector<std::filesystem::path>& files) {
    for (const std::filesystem::path& file : files) {
        const QString text = toQt(file);
        // An exact text match skips a file already listed, so picking the same file twice adds it
        // once; two different spellings of one file are both kept.
        if (list_->findItems(text, Qt::MatchExactly).isEmpty()) list_->addItem(text);
    }
}

void ApplyOnStartDialog::chooseFiles() {
    // Opens in the model's dialog folder; a cancelled picker returns an empty list, which adds
    // nothing.
    const QStringList chosen =
        QFileDialog::getOpenFileNames(this, QStringLiteral("Choose value files to apply on start"),
                                      toQt(model_.dialogFolder()),
                                      QStringLiteral("Gearwick value files (*.gw*);;All files (*)"));
    std::vector<std::filesystem::path> files;
    for (const QString& file : chosen) files.push_back(fromQt(file));
    addFiles(files);
}

void ApplyOnStartDialog::removeSelected() {
    // Deleting a QListWidgetItem takes it out of its list; followSelection runs again so Remove
    // turns off once the rows are gone.
    qDeleteAll(list_->selectedItems());
    followSelection();
}

void ApplyOnStartDialog::followSelection() { remove_->setEnabled(!list_->selectedItems().isEmpty()); }

void ApplyOnStartDialog::edit(WindowModel& model, QWidget* parent) {
    ApplyOnStartDialog dialog(model, parent);
    // Only OK writes the list back; Cancel or closing the window leaves the model's files as they
    // were.
    if (dialog.exec() == QDialog::Accepted) model.setApplyOnStartFiles(dialog.files());
}

}  // namespace gw
