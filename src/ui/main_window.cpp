#include "ui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QLabel>
#include <QMessageBox>
#include <QUrl>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QKeySequence>
#include <QScreen>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>
#include <array>

#include "ui/car_type_page.h"
#include "ui/demo_pages.h"
#include "ui/engine_page.h"
#include "ui/on_track_page.h"
#include "ui/field_widgets.h"
#include "ui/game_command_dialog.h"
#include "ui/status_bar.h"
#include "ui/window_settings.h"

namespace gw {
namespace {

constexpr std::string_view kVersionText = "2.21";

struct PageEntry {
    PageId id;
    const char* name;
    const char* caption;  // "&&" shows one ampersand
};

constexpr std::array<PageEntry, 5> kPages = {{
    {PageId::CarType, "tabCarType", "Car Type Editor && tweaks"},
    {PageId::Engine, "tabEngine", "Engine Tweaker"},
    {PageId::OnTrack, "tabOnTrack", "On-Track Car Tweaker"},
    {PageId::DemoCars, "tabDemoCars", "Demo cars editor"},
    {PageId::DemoWheels, "tabDemoWheels", "Demo cars Wheels / Rims"},
}};

}  // namespace

QString windowCaption() { return QStringLiteral("Gearwick v") + toQtLines(kVersionText); }

QFont windowFont() {
    if (QFontDatabase::hasFamily(QStringLiteral("Tahoma"))) return QFont(QStringLiteral("Tahoma"), 8);
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(8);
    font.setStretch(QFont::SemiCondensed);
    return font;
}

MainWindow::MainWindow(WindowModel& model, std::filesystem::path settingsFile, QWidget* parent)
    : QMainWindow(parent), model_(model) {
    if (!settingsFile.empty()) settings_ = std::make_unique<WindowSettings>(std::move(settingsFile));
    // Before the pages exist, so the first page shows the stored choice and the first tick reads with it.
    if (settings_) model_.setCodePage(settings_->gameCodePage());
    if (settings_) gameCommand_ = settings_->gameCommand();
    if (settings_) model_.setInSimPort(settings_->inSimPort());
    if (settings_) model_.setUpLiveData(settings_->outSimPort(), gameCommand_.folder);
    setObjectName(QStringLiteral("AMain"));
    setWindowTitle(windowCaption());
    setFont(windowFont());
    createWidgets();
    connectWidgets();
    // Before the first show, so the window manager places the window there and it never jumps.
    restorePlacement();
    if (settings_) {
        model_.setDialogFolder(settings_->dialogFolder());
        model_.setApplyOnStartFiles(settings_->applyOnStartFiles());
    }
    // Ctrl+Z undoes the last write to the game, unless an edit field has the focus: there it undoes typing.
    auto* undo = new QAction(QStringLiteral("Undo last write"), this);
    undo->setObjectName(QStringLiteral("actUndo"));
    undo->setShortcut(QKeySequence::Undo);
    undo->setShortcutContext(Qt::WindowShortcut);
    connect(undo, &QAction::triggered, this, [this] {
        model_.run(UiAction::UndoLastWrite);
        refreshStatus();
    });
    addAction(undo);
    // A note shows when it is posted, not at the next tick; the tick takes it away when its time is up.
    model_.setNoteListener([this] { refreshStatus(); });
    model_.setUnwrittenListener([this] { markUnwrittenPages(); });
    markUnwrittenPages();
    refreshStatus();
    tTimer_->start();
}

MainWindow::~MainWindow() {
    model_.setNoteListener(nullptr);
    model_.setUnwrittenListener(nullptr);
}

void MainWindow::createWidgets() {
    pages_ = new QTabWidget(this);
    pages_->setObjectName(QStringLiteral("JvPageControl"));
    for (const PageEntry& entry : kPages) {
        QWidget* page = nullptr;
        switch (entry.id) {
            case PageId::CarType:
                page = new CarTypePage(model_, pages_);
                break;
            case PageId::Engine:
                page = new EnginePage(model_, pages_);
                break;
            case PageId::OnTrack:
                page = new OnTrackPage(model_, pages_);
                break;
            case PageId::DemoCars:
                page = new DemoCarsPage(model_, pages_);
                break;
            case PageId::DemoWheels:
                page = new DemoWheelsPage(model_, pages_);
                break;
        }
        // A page keeps the layout it needs; on a small or scaled screen it scrolls instead of being cut.
        auto* scroll = new QScrollArea(pages_);
        scroll->setObjectName(QString::fromLatin1(entry.name) + QStringLiteral("Scroll"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setWidget(page);
        pages_->addTab(scroll, QString::fromLatin1(entry.caption));
    }
    pages_->setCurrentIndex(0);
    setCentralWidget(pages_);

    lUpdate_ = new QLabel(QStringLiteral("New version available! Click here to open homepage."), pages_);
    lUpdate_->setObjectName(QStringLiteral("lUpdate"));
    QFont bold = lUpdate_->font();
    bold.setBold(true);
    lUpdate_->setFont(bold);
    lUpdate_->setForegroundRole(QPalette::Link);
    lUpdate_->setCursor(Qt::PointingHandCursor);
    lUpdate_->installEventFilter(this);
    // In the free room right of the tabs, on two lines; a corner widget would narrow the tab bar
    // even while hidden.
    lUpdate_->setWordWrap(true);
    lUpdate_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lUpdate_->hide();

    statusBar_ = new GameStatusBar(this);
    setStatusBar(statusBar_);

    tTimer_ = new QTimer(this);
    tTimer_->setObjectName(QStringLiteral("tTimer"));
    tTimer_->setInterval(kSupervisorIntervalMs);
    tVTEC_ = new QTimer(this);
    tVTEC_->setObjectName(QStringLiteral("tVTEC"));
    tVTEC_->setInterval(kVtecIntervalMs);

    setMinimumSize(kMinimumClientWidth, kMinimumClientHeight);
    resize(kClientWidth, kClientHeight);
}

void MainWindow::connectWidgets() {
    connect(tTimer_, &QTimer::timeout, this, &MainWindow::supervisorTick);
    connect(tVTEC_, &QTimer::timeout, this, [this] { model_.vtecTick(); });
    connect(pages_, &QTabWidget::currentChanged, this, &MainWindow::pageChanged);
    connect(statusBar_, &GameStatusBar::startGameRequested, this, &MainWindow::startGame);
    connect(statusBar_, &GameStatusBar::gameCommandRequested, this, [this] { editGameCommand(); });
    // `FormActivate`: coming back to the program from another one refreshes the page shown. A
    // dialog of the program itself closing is no return, or a message box raised by the refresh
    // would bring itself back for ever.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive && shownBefore_) model_.pageActivated(currentPage());
    });
    vtecObserver_ = ScopedObserver(model_.fields().tweaks.cVTEC, [this](Field&, FieldChange change) {
        if (change == FieldChange::Value || change == FieldChange::Enabled) followVtecBox();
    });
    followVtecBox();
}

PageId MainWindow::currentPage() const {
    const int index = pages_->currentIndex();
    return index >= 0 && index < static_cast<int>(kPages.size()) ? kPages[static_cast<std::size_t>(index)].id
                                                                  : PageId::CarType;
}

void MainWindow::pageChanged(int index) {
    if (index < 0) return;
    const PageId page = currentPage();
    model_.pageShown(page);
    model_.pageActivated(page);
}

void MainWindow::markUnwrittenPages() {
    for (std::size_t i = 0; i < kPages.size(); ++i) {
        const bool held = model_.holdsUnwritten(kPages[i].id);
        QString caption = QString::fromLatin1(kPages[i].caption);
        if (held) caption += QStringLiteral(" *");
        const int index = static_cast<int>(i);
        if (pages_->tabText(index) != caption) pages_->setTabText(index, caption);
        pages_->setTabToolTip(index, held ? QStringLiteral("This page holds values not written to LFS yet: \"Write\" "
                                                           "sends them, \"Read\" replaces them with the game's. "
                                                           "\"Write ALL\" on the first page writes every marked page.")
                                          : QString());
    }
}

void MainWindow::followVtecBox() {
    const CheckField& vtec = model_.fields().tweaks.cVTEC;
    if (vtec.checked() && vtec.enabled()) {
        tVTEC_->start();
    } else {
        tVTEC_->stop();
    }
}

void MainWindow::supervisorTick() {
    model_.supervisorTick();
    refreshStatus();
}

void MainWindow::showUpdateNotice(const QString& homepage) {
    homepage_ = homepage;
    placeUpdateNotice();
    lUpdate_->raise();
    lUpdate_->show();
}

void MainWindow::placeUpdateNotice() {
    const QRect lastTab = pages_->tabBar()->tabRect(pages_->count() - 1);
    const int left = lastTab.right() + 8;
    const int width = std::max(pages_->width() - left - 4, 1);
    // In a narrow window the text takes more lines; it stays whole, over the page's top if need be.
    lUpdate_->setGeometry(left, 0, width,
                          std::max({lastTab.height(), 2 * fontMetrics().height(), lUpdate_->heightForWidth(width)}));
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    if (lUpdate_->isVisibleTo(this)) placeUpdateNotice();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lUpdate_ && event->type() == QEvent::MouseButtonRelease && !homepage_.isEmpty()) {
        QDesktopServices::openUrl(QUrl(homepage_));
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::refreshStatus() { statusBar_->showStatus(model_.status()); }

void MainWindow::startGame() {
    if (gameCommand_.commandLine.find_first_not_of(" \t") == std::string::npos &&
        (!editGameCommand() || gameCommand_.commandLine.empty()))
        return;
    model_.startGame(gameCommand_);
    refreshStatus();
}

bool MainWindow::editGameCommand() {
    GameCommandDialog dialog(gameCommand_, this, model_.inSimPort());
    if (dialog.exec() != QDialog::Accepted) return false;
    gameCommand_ = dialog.command();
    model_.setInSimPort(dialog.inSimPort());
    model_.setUpLiveData(settings_ ? settings_->outSimPort() : kDefaultOutSimPort, gameCommand_.folder);
    // Kept at once: the command is worth having even if the program does not end in good order.
    if (settings_ && (!settings_->setGameCommand(gameCommand_) || !settings_->setInSimPort(dialog.inSimPort()))) {
        QMessageBox::warning(this, QStringLiteral("Warning"),
                             QStringLiteral("The game command could not be saved to %1; it holds until Gearwick ends.")
                                 .arg(QString::fromStdString(settings_->file().string())));
    }
    return true;
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (shownBefore_) return;
    shownBefore_ = true;
    restoreSettings();
    if (settings_ && settings_->readProblem()) {
        // Not modal: the window works meanwhile, and a settings file the user can fix is no reason to wait.
        const FileError& problem = *settings_->readProblem();
        auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Warning"),
                                    QStringLiteral("The settings file %1 cannot be read: %2. Gearwick starts with "
                                                   "its usual settings and leaves the file as it is.")
                                        .arg(QString::fromStdString(displayPath(problem.path)),
                                             QString::fromStdString(problem.reason)),
                                    QMessageBox::Ok, this);
        box->setObjectName(QStringLiteral("settingsUnreadable"));
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    }
    model_.pageShown(currentPage());
    model_.pageActivated(currentPage());
}

void MainWindow::restoreSettings() {
    if (settings_) settings_->restoreFields(model_.fields());
}

void MainWindow::restorePlacement() {
    std::optional<WindowSettings::Placement> stored;
    if (settings_) stored = settings_->windowPlacement();
    QRect client(QPoint(), QSize(kClientWidth, kClientHeight));
    if (stored && stored->client.width() > 0 && stored->client.height() > 0) client.setSize(stored->client.size());
    client.setSize(client.size().expandedTo(minimumSize()));
    const std::optional<QPoint> place = stored ? std::optional<QPoint>(stored->client.topLeft()) : std::nullopt;
    setGeometry(placeOnScreens(place, client.size(), availableScreenAreas()));
    if (stored && stored->maximised) setWindowState(windowState() | Qt::WindowMaximized);
}

std::vector<QRect> MainWindow::availableScreenAreas() {
    std::vector<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens()) areas.push_back(screen->availableGeometry());
    if (areas.empty()) areas.emplace_back(0, 0, kClientWidth, kClientHeight);
    return areas;
}

QRect placeOnScreens(std::optional<QPoint> stored, QSize size, const std::vector<QRect>& screens) {
    if (screens.empty()) return {stored.value_or(QPoint()), size};
    // Room for the title bar and frame the window manager puts around the client area.
    constexpr int kFrameRoom = 48;
    constexpr int kGrip = 100;
    if (stored) {
        for (const QRect& screen : screens) {
            // Reachable: enough of the client's top edge, under the title bar, lies on this screen.
            const QRect top = QRect(*stored, QSize(size.width(), 1)).intersected(screen);
            if (top.width() >= std::min(kGrip, size.width())) {
                return {*stored, size.boundedTo(screen.size() - QSize(0, kFrameRoom))};
            }
        }
    }
    const QRect& screen = screens.front();
    QRect client(QPoint(), size.boundedTo(screen.size() - QSize(kFrameRoom / 2, kFrameRoom)));
    client.moveCenter(screen.center() + QPoint(0, kFrameRoom / 4));
    return client;
}

void MainWindow::saveSettings() {
    if (settingsSaved_) return;
    settingsSaved_ = true;
    if (settings_) {
        // The client area, as it is restored: the frame's place would move the window by a title bar each run.
        const bool maximised = isMaximized() || isFullScreen();
        const WindowSettings::Placement placement{maximised ? normalGeometry() : geometry(), maximised};
        settings_->save(placement, model_.fields(), model_.dialogFolder(), model_.codePage(), model_.applyOnStartFiles());
    }
}

void MainWindow::closeEvent(QCloseEvent* event) {
    tTimer_->stop();
    tVTEC_->stop();
    saveSettings();
    QMainWindow::closeEvent(event);
    Q_EMIT closing();
}

}  // namespace gw
