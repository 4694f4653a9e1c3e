#include "ui/qt_prompter.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QMessageBox>

#include "ui/field_widgets.h"

namespace gw {

namespace {

// The name without patterns it already shows at its end: "Bitmaps (*.bmp)" gives "Bitmaps". A closing
// remark in brackets that holds no wildcard ("Values (old)") is part of the name.
QString bareFilterName(const QString& name) {
    const QString trimmed = name.trimmed();
    if (!trimmed.endsWith(QLatin1Char(')'))) return trimmed;
    const qsizetype open = trimmed.lastIndexOf(QLatin1Char('('));
    if (open < 0) return trimmed;
    const QString inside = trimmed.mid(open + 1, trimmed.size() - open - 2);
    if (!inside.contains(QLatin1Char('*')) && !inside.contains(QLatin1Char('?'))) return trimmed;
    return trimmed.left(open).trimmed();
}

}  // namespace

QStringList nameFiltersOf(const std::string& filter) {
    const QStringList parts = toQt(filter).split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        // Qt separates several patterns of one entry with blanks where the filter text uses ";".
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // Qt shows the name as it is given and takes the patterns from the brackets at its end, so a
        // name that already shows them gets them once, from the pattern part that really filters.
        filters << QStringLiteral("%1 (%2)").arg(bareFilterName(parts[i]), patterns.trimmed());
    }
    return filters;
}

void QtPrompter::showMessage(MessageKind kind, const std::string& text) {
    struct Look {
        QMessageBox::Icon icon;
        const char* caption;
    };
    static constexpr Look kLooks[] = {
        {QMessageBox::Critical, "Error"},
        {QMessageBox::Warning, "Warning"},
        {QMessageBox::Information, "Information"},
    };
    const Look& look = kLooks[static_cast<int>(kind)];
    QMessageBox box(look.icon, QString::fromLatin1(look.caption), toQtLines(text), QMessageBox::Ok, parent_);
    box.setObjectName(QStringLiteral("MessageBox"));
    box.exec();
}

bool QtPrompter::ask(const std::string& question) {
    QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm"), toQtLines(question),
                    QMessageBox::Yes | QMessageBox::No, parent_);
    box.setObjectName(QStringLiteral("QuestionBox"));
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

std::optional<FileDialogChoice> QtPrompter::chooseFile(const FileDialogRequest& request, bool save) {
    QFileDialog dialog(parent_, toQt(request.title));
    dialog.setObjectName(save ? QStringLiteral("SaveDialog") : QStringLiteral("OpenDialog"));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (save) dialog.setOption(QFileDialog::DontConfirmOverwrite);
    const QStringList filters = nameFiltersOf(request.filter);
    dialog.setNameFilters(filters);
    if (request.filterIndex >= 1 && request.filterIndex <= filters.size()) {
        dialog.selectNameFilter(filters[request.filterIndex - 1]);
    }
    dialog.setDefaultSuffix(toQt(request.defaultExtension));
    if (!request.initialFolder.empty()) {
        dialog.setDirectory(QString::fromStdU16String(request.initialFolder.u16string()));
    }
    if (!request.fileName.empty()) dialog.selectFile(toQt(request.fileName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;

    FileDialogChoice choice;
    choice.path = std::filesystem::path(dialog.selectedFiles().front().toStdU16String());
    const qsizetype selected = filters.indexOf(dialog.selectedNameFilter());
    choice.filterIndex = selected >= 0 ? static_cast<int>(selected) + 1 : request.filterIndex;
    return choice;
}

std::optional<FileDialogChoice> QtPrompter::chooseOpenFile(const FileDialogRequest& request) {
    return chooseFile(request, false);
}

std::optional<FileDialogChoice> QtPrompter::chooseSaveFile(const FileDialogRequest& request) {
    return chooseFile(request, true);
}

std::optional<ColourValue> QtPrompter::pickColour(ColourValue initial) {
    const QColor start(colourRed(initial), colourGreen(initial), colourBlue(initial));
    const QColor chosen = QColorDialog::getColor(start, parent_);
    if (!chosen.isValid()) return std::nullopt;
    return makeColour(static_cast<std::uint8_t>(chosen.red()), static_cast<std::uint8_t>(chosen.green()),
                      static_cast<std::uint8_t>(chosen.blue()));
}

}  // namespace gw
