// The main window `AMain`: five pages in `JvPageControl`, the status bar, the supervisor timer and
// the settings that outlive a run.
#pragma once

#include <QMainWindow>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "fields/field.h"
#include "app/window_model.h"

class QLabel;
class QTabWidget;
class QTimer;

namespace gw {

class GameStatusBar;
class WindowSettings;

// The client size the window opens at; it can be resized down to the minimum, which fits a 1366×768
// screen at 100 % and a 1920×1080 screen at 150 % with room for panels and a title bar. Pages that do
// not fit scroll.
inline constexpr int kClientWidth = 856;
inline constexpr int kClientHeight = 691;
inline constexpr int kMinimumClientWidth = 640;
inline constexpr int kMinimumClientHeight = 480;
inline constexpr int kSupervisorIntervalMs = 500;
inline constexpr int kVtecIntervalMs = 10;

// "Gearwick v2.21"
QString windowCaption();

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // The model must outlive the window. An empty settings path keeps nothing between runs.
    MainWindow(WindowModel& model, std::filesystem::path settingsFile, QWidget* parent = nullptr);
    ~MainWindow() override;

    QTabWidget* pages() const { return pages_; }
    GameStatusBar* gameStatusBar() const { return statusBar_; }
    QTimer* supervisorTimer() const { return tTimer_; }

    // `tTimerTimer`: the supervisor tick, then the status bar.
    void supervisorTick();
    void refreshStatus();

    // `lUpdate`: shown for the rest of the run; a click opens `homepage` in the user's browser.
    void showUpdateNotice(const QString& homepage);
    QLabel* updateLabel() const { return lUpdate_; }

    // "Start LFS": the game command, asked for first when none is set.
    void startGame();
    // "Game command...": the dialog; true when the user confirmed it.
    bool editGameCommand();
    const GameCommand& gameCommand() const { return gameCommand_; }

Q_SIGNALS:
    // The window is closing; its settings are saved by now.
    void closing();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void createWidgets();
    void connectWidgets();
    void restoreSettings();
    void restorePlacement();
    void placeUpdateNotice();
    static std::vector<QRect> availableScreenAreas();
    void saveSettings();
    void pageChanged(int index);
    void followVtecBox();
    // A page holding values not yet written to the game carries a mark on its tab.
    void markUnwrittenPages();
    PageId currentPage() const;

    WindowModel& model_;
    std::unique_ptr<WindowSettings> settings_;
    QTabWidget* pages_ = nullptr;
    GameStatusBar* statusBar_ = nullptr;
    QTimer* tTimer_ = nullptr;
    QTimer* tVTEC_ = nullptr;
    QLabel* lUpdate_ = nullptr;
    QString homepage_;
    GameCommand gameCommand_;
    bool shownBefore_ = false;
    bool settingsSaved_ = false;
    ScopedObserver vtecObserver_;
};

// The client rectangle the window opens at: the stored place when its top can still be grabbed on one
// of the screens (available areas), else centred on the first; never larger than that screen.
QRect placeOnScreens(std::optional<QPoint> stored, QSize size, const std::vector<QRect>& screens);

// Tahoma 8 pt, or the system's sans-serif at 8 pt, narrowed where the system has a narrower cut,
// so the pages keep the proportions they were laid out for.
QFont windowFont();

}  // namespace gw
