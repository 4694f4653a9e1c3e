#include "ui/status_bar.h"

#include "ui/dark_palette.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLoggingCategory>
#include <QMenu>
#include <QToolButton>

#include <algorithm>

#include "ui/field_widgets.h"

namespace gw {
namespace {

// What the status bar shows, as it changes, for whoever watches the program from outside (a test of the
// built program, a user chasing a fault): QT_LOGGING_RULES="gearwick.status.info=true".
Q_LOGGING_CATEGORY(statusLog, "gearwick.status", QtWarningMsg)

struct PanelEntry {
    int width;
    Qt::Alignment alignment;
    bool raised;
};

// Widths in pixels as the panels have always had them; the last one also takes what is left, so
// "On track, 12" is never cut off.
constexpr std::array<PanelEntry, 6> kPanels = {{
    {20, Qt::AlignLeft | Qt::AlignVCenter, true},
    {150, Qt::AlignLeft | Qt::AlignVCenter, true},
    {200, Qt::AlignCenter, false},
    {160, Qt::AlignCenter, false},
    {200, Qt::AlignCenter, false},
    {50, Qt::AlignCenter, false},
}};

}  // namespace

GameStatusBar::GameStatusBar(QWidget* parent) : QStatusBar(parent) {
    setObjectName(QStringLiteral("StatusBar"));
    setSizeGripEnabled(false);
    for (std::size_t i = 0; i < kPanels.size(); ++i) {
        const PanelEntry& entry = kPanels[i];
        auto* label = new QLabel(this);
        label->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        label->setFrameStyle(QFrame::Panel | (entry.raised ? QFrame::Raised : QFrame::Sunken));
        label->setAlignment(entry.alignment);
        label->setMinimumWidth(entry.width);
        if (i + 1 < kPanels.size()) label->setFixedWidth(entry.width);
        addWidget(label, i + 1 < kPanels.size() ? 0 : 1);
        panels_[i] = label;
    }
    lamp_ = new Led(panels_[0], kGameLampColour);
    lamp_->setObjectName(QStringLiteral("JvLEDLFS"));
    lamp_->move(3, 2);

    // Not in the layout: it covers panels 2 to 5 and follows them wherever the layout puts them.
    note_ = new QLabel(this);
    note_->setObjectName(QStringLiteral("StatusNote"));
    note_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    note_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    note_->setAutoFillBackground(true);
    note_->setIndent(6);
    note_->hide();
    panels_[2]->installEventFilter(this);
    panels_[5]->installEventFilter(this);

    startButton_ = new QToolButton(this);
    startButton_->setObjectName(QStringLiteral("sbStartLFS"));
    startButton_->setText(QStringLiteral("Start LFS"));
    startButton_->setToolTip(QStringLiteral("Start the game with the game command (right-click to set it). A game "
                                            "that Gearwick starts opens without sysctl or setcap on Linux."));
    startButton_->setAutoRaise(false);
    startButton_->hide();
    connect(startButton_, &QToolButton::clicked, this, &GameStatusBar::startGameRequested);
    for (QWidget* widget : {static_cast<QWidget*>(panels_[0]), static_cast<QWidget*>(panels_[1]),
                            static_cast<QWidget*>(lamp_), static_cast<QWidget*>(startButton_)}) {
        widget->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(widget, &QWidget::customContextMenuRequested, this,
                [this, widget](const QPoint& position) { showGameMenu(widget, position); });
    }
}

void GameStatusBar::showGameMenu(QWidget* source, const QPoint& position) {
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("GameMenu"));
    QAction* start = menu.addAction(QStringLiteral("Start LFS"));
    start->setEnabled(!running_);
    connect(start, &QAction::triggered, this, &GameStatusBar::startGameRequested);
    QAction* command = menu.addAction(QStringLiteral("Game command..."));
    connect(command, &QAction::triggered, this, &GameStatusBar::gameCommandRequested);
    menu.exec(source->mapToGlobal(position));
}

void GameStatusBar::showStatus(const StatusTexts& status) {
    lamp_->setLitColour(status.warning ? kGameWarningLampColour : kGameLampColour);
    lamp_->setLit(status.running);
    for (std::size_t i = 1; i < panels_.size(); ++i) {
        const QString text = toQt(status.panels[i]);
        if (panels_[i]->text() == text) continue;
        panels_[i]->setText(text);
        qCInfo(statusLog, "panel %d: %s", static_cast<int>(i), qPrintable(text));
    }
    fitGameState();
    const QString hint = toQt(status.hint);
    if (toolTip() != hint) setToolTip(hint);

    running_ = status.running;
    startButton_->setVisible(!status.running);

    noteText_ = toQt(status.note);
    note_->setToolTip(noteText_);
    const QString sheet = status.noteIsFailure
                              ? QStringLiteral("QLabel { color: %1; }").arg(failureColour(palette()).name())
                              : QString();
    if (note_->styleSheet() != sheet) note_->setStyleSheet(sheet);
    placeNote();
    note_->setVisible(!noteText_.isEmpty());
    if (!noteText_.isEmpty()) note_->raise();
}

void GameStatusBar::fitGameState() {
    // "LFS found, but its memory cannot be opened." is wider than the panel was made for. It borrows the
    // room from the driver's panel, which has nothing to show while the game cannot be read.
    QLabel* state = panels_[1];
    const int needed = state->fontMetrics().horizontalAdvance(state->text()) + 2 * state->frameWidth() +
                       state->fontMetrics().horizontalAdvance(QLatin1Char('x')) + 4;
    const int borrowed = std::clamp(needed - kPanels[1].width, 0, kPanels[2].width / 2);
    if (state->minimumWidth() == kPanels[1].width + borrowed) return;
    state->setFixedWidth(kPanels[1].width + borrowed);
    panels_[2]->setFixedWidth(kPanels[2].width - borrowed);
}

bool GameStatusBar::eventFilter(QObject* watched, QEvent* event) {
    if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) &&
        (watched == panels_[2] || watched == panels_[5])) {
        placeNote();
    }
    return QStatusBar::eventFilter(watched, event);
}

void GameStatusBar::placeNote() {
    // The button sits in the driver's panel, which has nothing to show while no game runs.
    const QRect driver = panels_[2]->geometry();
    const int buttonWidth = std::min(startButton_->sizeHint().width() + 8, driver.width() - 4);
    startButton_->setGeometry(driver.left() + 2, driver.top() + 1, buttonWidth, std::max(driver.height() - 2, 0));

    const QRect area = panels_[2]->geometry().united(panels_[5]->geometry());
    note_->setGeometry(area);
    // Cut at the end rather than lose the start, which says what happened.
    const int room = area.width() - 2 * note_->frameWidth() - note_->indent() - 4;
    note_->setText(note_->fontMetrics().elidedText(noteText_, Qt::ElideRight, std::max(room, 0)));
}

}  // namespace gw
