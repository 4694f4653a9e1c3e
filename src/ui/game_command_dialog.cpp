/*
 * Edits the command line that starts the game, the folder it starts in and the InSim port. The
 * constructor fills the fields from the given GameCommand and port, and callers read command() and
 * inSimPort() once exec() has returned Accepted. The Browse buttons fill the command and folder
 * fields through file dialogs. accept() keeps the dialog open while splitCommandLine reports an
 * error and shows that error in a label under the form. The label hides again when the user types
 * in the command field or chooses a program.
 */
#include "ui/game_command_dialog.h"

#include "ui/dark_palette.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "platform/command_line.h"
#include "ui/field_widgets.h"

namespace gw {
namespace {

#ifdef _WIN32
// Shown as the placeholder of an empty command field; outside Windows the game is run through
// wine.
constexpr const char* kExample = "\"C:\\LFS\\LFS.exe\"";
constexpr const char* kExplanation =
    "The path of LFS.exe, in quotes when it holds spaces, and any options after it. Without a folder the "
    "game starts in the folder of LFS.exe.";
#else
constexpr const char* kExample = "wine \"C:\\LFS\\LFS.exe\"";
constexpr const char* kExplanation =
    "The command that starts the game, as you would type it, for example wine with the path of LFS.exe. "
    "No shell reads it: quotes keep spaces in a word, nothing else is special. A game that Gearwick starts "
    "itself opens without sysctl or setcap when kernel.yama.ptrace_scope is 1. Its output goes to game.log "
    "in Gearwick's data folder.";
#endif

std::string fromQt(const QString& text) { return text.toStdString(); }

// Goes through UTF-8 so that non-ASCII characters in a path survive whatever the local encoding
// is; pathOf below is the reverse.
QString qtPath(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    // u8string holds char8_t, which QString::fromUtf8 does not take, so the bytes are
    // reinterpreted and the length is passed explicitly.
    return QString::fromUtf8(reinterpret_cast<const char*>(text.data()), static_cast<qsizetype>(text.size()));
}

std::filesystem::path pathOf(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

}  // namespace

GameCommandDialog::GameCommandDialog(const GameCommand& command, QWidget* parent, std::uint16_t inSimPort)
    : QDialog(parent) {
    setObjectName(QStringLiteral("GameCommandDialog"));
    setWindowTitle(QStringLiteral("Game command"));

    auto* explanation = new QLabel(QString::fromUtf8(kExplanation), this);
    explanation->setWordWrap(true);

    command_ = new QLineEdit(toQt(command.commandLine), this);
    command_->setObjectName(QStringLiteral("eGameCommand"));
    command_->setPlaceholderText(QString::fromUtf8(kExample));
    command_->setMinimumWidth(420);
    auto* chooseProgram = new QPushButton(QStringLiteral("Browse..."), this);
    chooseProgram->setObjectName(QStringLiteral("sbGameProgram"));
    auto* commandRow = new QHBoxLayout;
    // Stretch 1 gives the spare width to the edit field, and the Browse button keeps its own size.
    commandRow->addWidget(command_, 1);
    commandRow->addWidget(chooseProgram);

    folder_ = new QLineEdit(qtPath(command.folder), this);
    folder_->setObjectName(QStringLiteral("eGameFolder"));
#ifdef _WIN32
    folder_->setPlaceholderText(QStringLiteral("the folder of LFS.exe"));
#else
    folder_->setPlaceholderText(QStringLiteral("the folder Gearwick runs in"));
#endif
    auto* chooseFolder = new QPushButton(QStringLiteral("Browse..."), this);
    chooseFolder->setObjectName(QStringLiteral("sbGameFolder"));
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(folder_, 1);
    folderRow->addWidget(chooseFolder);

    inSimPort_ = new QSpinBox(this);
    inSimPort_->setObjectName(QStringLiteral("seInSimPort"));
    // The range covers every uint16_t value, so the cast in inSimPort() cannot lose anything.
    inSimPort_->setRange(0, 65535);
    inSimPort_->setValue(inSimPort);
    // The special text replaces the minimum value, so 0 reads "never", matching the port setting
    // where 0 means no connection.
    inSimPort_->setSpecialValueText(QStringLiteral("never"));
    inSimPort_->setToolTip(QStringLiteral(
        "The port of the game's InSim: in the game type /insim 29999, or let Gearwick start the game, which "
        "adds /insim=PORT to the command unless it has an /insim argument. Through InSim Gearwick knows every "
        "release of the game, shows its messages on your screen alone and needs no game window in front. "
        "0: never connect."));
    auto* portNote = new QLabel(QStringLiteral("in the game: /insim PORT"), this);
    auto* portRow = new QHBoxLayout;
    portRow->addWidget(inSimPort_);
    portRow->addWidget(portNote, 1);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Command:"), commandRow);
    form->addRow(QStringLiteral("Start in folder:"), folderRow);
    form->addRow(QStringLiteral("InSim port:"), portRow);

    problem_ = new QLabel(this);
    problem_->setObjectName(QStringLiteral("lGameCommandProblem"));
    // The colour comes from the dialog's palette at construction, so it follows the dark scheme
    // when that scheme was set before.
    problem_->setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(failureColour(palette()).name()));
    problem_->setWordWrap(true);
    problem_->hide();

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(explanation);
    layout->addLayout(form);
    layout->addWidget(problem_);
    layout->addWidget(buttons);

    // The OK button reaches the overridden accept() below, so the command is checked before the
    // dialog can close.
    connect(buttons, &QDialogButtonBox::accepted, this, &GameCommandDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &GameCommandDialog::reject);
    connect(chooseProgram, &QPushButton::clicked, this, &GameCommandDialog::chooseProgram);
    connect(chooseFolder, &QPushButton::clicked, this, &GameCommandDialog::chooseFolder);
    // textEdited fires only for typing, not for setText, which is why chooseProgram hides the
    // label itself.
    connect(command_, &QLineEdit::textEdited, problem_, &QLabel::hide);
}

GameCommand GameCommandDialog::command() const {
    // Both fields are trimmed, so a folder field holding only spaces gives an empty path.
    return GameCommand{fromQt(command_->text().trimmed()), pathOf(folder_->text().trimmed())};
}

std::uint16_t GameCommandDialog::inSimPort() const { return static_cast<std::uint16_t>(inSimPort_->value()); }

void GameCommandDialog::accept() {
    // The split is made only to find an error; its words are dropped, and command() builds the
    // result from the field text.
    const SplitCommand split = splitCommandLine(fromQt(command_->text()));
    if (!split.error.empty()) {
        problem_->setText(toQt(split.error));
        problem_->show();
        // The dialog grows by the lines the problem takes instead of squeezing the explanation above it.
        layout()->activate();
        // totalHeightForWidth counts the wrapped lines of the problem label at the current width;
        // the dialog only grows here and never shrinks.
        const int needed = layout()->totalHeightForWidth(width());
        if (needed > height()) resize(width(), needed);
        // Focus goes back to the command field so the user can correct the line at once.
        command_->setFocus();
        return;
    }
    QDialog::accept();
}

void GameCommandDialog::chooseProgram() {
    // The file dialog opens in the folder currently named in the folder field.
    const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Choose LFS.exe"), folder_->text(),
                                                      QStringLiteral("Programs (*.exe);;All files (*)"));
    // An empty name means the user cancelled, and the command is left as it was.
    if (file.isEmpty()) return;
    const std::string path = fromQt(QDir::toNativeSeparators(file));
#ifdef _WIN32
    // On Windows the chosen program alone becomes the command line.
    command_->setText(toQt(joinCommandLine({path})));
#else
    // A Windows program runs under Wine, which takes its Linux path as well as a Windows one.
    const bool windowsProgram = file.endsWith(QStringLiteral(".exe"), Qt::CaseInsensitive);
    // For example, choosing /home/u/LFS/LFS.exe gives the words "wine" and that path; any file
    // without .exe runs directly.
    command_->setText(toQt(joinCommandLine(windowsProgram ? std::vector<std::string>{"wine", path}
                                                          : std::vector<std::string>{path})));
#endif
    // LFS looks for its data in the folder it starts in.
    if (folder_->text().trimmed().isEmpty()) folder_->setText(QFileInfo(file).absolutePath());
    // Setting the text programmatically emits no textEdited signal, so the old problem is hidden
    // here.
    problem_->hide();
}

void GameCommandDialog::chooseFolder() {
    const QString folder =
        QFileDialog::getExistingDirectory(this, QStringLiteral("Folder the game starts in"), folder_->text());
    // A cancelled dialog returns an empty string and leaves the folder field unchanged.
    if (!folder.isEmpty()) folder_->setText(QDir::toNativeSeparators(folder));
}

}  // namespace gw
