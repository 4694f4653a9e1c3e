// gearwick: the desktop program. `gearwick --demo` starts the game simulator beside it first.
#include <QApplication>
#include <QCommandLineParser>
#include <QLoggingCategory>
#include <QFileInfo>
#include <QMessageBox>
#include <QTabWidget>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <optional>

#include "platform/data_folder.h"
#include "platform/global_hotkeys.h"
#include "platform/program_text.h"
#include "ui/app_icon.h"
#include "ui/dark_palette.h"
#include "app/application.h"
#include "ui/qt_scheduler.h"
#include "ui/chart_export.h"
#include "app/game_settings.h"
#include "files/ini_file.h"
#include "ui/demo_simulator.h"
#include "ui/hint_timing.h"
#include "ui/hotkey_pump.h"
#include "ui/main_window.h"
#include "ui/program_console.h"
#include "ui/qt_prompter.h"
#include "ui/single_instance.h"
#include "ui/termination_signals.h"
#include "ui/update_check.h"
#include "ui/window_settings.h"

// Which control has the keyboard, as it moves, for whoever drives the program from outside (a test of
// the built program): QT_LOGGING_RULES="gearwick.focus.info=true".
Q_LOGGING_CATEGORY(focusLog, "gearwick.focus", QtWarningMsg)

int main(int argc, char* argv[]) {
    gw::useStartingConsole();
    // A dyno sheet, the help and the version need no display: without a platform chosen, they run offscreen.
    bool dark = false;
    for (int i = 1; i < argc; ++i) {
        const bool exporting = std::strcmp(argv[i], "--export-chart") == 0 || std::strncmp(argv[i], "--export-chart=", 15) == 0;
        const bool telling = std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0 ||
                             std::strcmp(argv[i], "--help-all") == 0 || std::strcmp(argv[i], "--version") == 0 ||
                             std::strcmp(argv[i], "-v") == 0;
        if ((exporting || telling) && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        if (std::strcmp(argv[i], "--dark") == 0) dark = true;
    }
    QApplication application(argc, argv);
    // Watched from the start: a signal during the simulator's start is acted on once the loop runs.
    gw::TerminationSignals terminationSignals;
    // Until there is a window to close, a termination signal ends whatever loop runs, such as a message
    // box of the start ("already running"), and so the program.
    const QMetaObject::Connection endStart = QObject::connect(
        &terminationSignals, &gw::TerminationSignals::received, &application, [] { QCoreApplication::exit(0); });
    QApplication::setApplicationName(QStringLiteral("Gearwick"));
    QApplication::setApplicationVersion(QStringLiteral("2.21"));
    QApplication::setDesktopFileName(QStringLiteral("gearwick"));
    QApplication::setWindowIcon(gw::applicationIcon());
    gw::installHintTimings(application);
    // Before any widget exists, so every window and dialog takes it from the start.
    if (dark) {
        QApplication::setStyle(QStringLiteral("Fusion"));
        QApplication::setPalette(gw::darkPalette());
    }

    QCommandLineParser options;
    options.setApplicationDescription(QStringLiteral("Edits a running Live for Speed game."));
    options.addHelpOption();
    options.addVersionOption();
    const QCommandLineOption demo(QStringLiteral("demo"),
                                  QStringLiteral("Start the game simulator and work on it instead of the game."));
    options.addOption(demo);
    const QCommandLineOption darkOption(QStringLiteral("dark"),
                                        QStringLiteral("Use a dark colour scheme, whatever the desktop's theme."));
    options.addOption(darkOption);
    const QCommandLineOption screenshot(
        QStringLiteral("screenshot"),
        QStringLiteral("Save a picture of the window to <file> two seconds after start, then quit."),
        QStringLiteral("file"));
    options.addOption(screenshot);
    const QCommandLineOption page(QStringLiteral("page"),
                                  QStringLiteral("Open on page <index> (0 to 4) instead of the first."),
                                  QStringLiteral("index"));
    options.addOption(page);
    const QCommandLineOption screenshotDelay(
        QStringLiteral("screenshot-delay"),
        QStringLiteral("Take the --screenshot picture after <ms> milliseconds instead of two seconds."),
        QStringLiteral("ms"));
    options.addOption(screenshotDelay);
    const QCommandLineOption exportChart(
        QStringLiteral("export-chart"),
        QStringLiteral("Draw the runs saved as CSV (given after the options) into the picture <file> (.png, "
                       ".jpg or .bmp) as the engine page draws them, then quit without showing a window."),
        QStringLiteral("file"));
    options.addOption(exportChart);
    options.addPositionalArgument(QStringLiteral("runs"), QStringLiteral("With --export-chart: the run CSV files."),
                                  QStringLiteral("[RUN.csv ...]"));
    // The help as a terminal or a man page shows it, within 80 columns (COLUMNS when it is narrower).
    if (options.parse(QCoreApplication::arguments()) && options.isSet(QStringLiteral("help"))) {
        // Named as the program is, not by the path it was started from, which would crowd the usage line.
        QString help = options.helpText();
        const QString started = QCoreApplication::arguments().constFirst();
        help.replace(QStringLiteral("Usage: ") + started, QStringLiteral("Usage: ") + QFileInfo(started).fileName());
        std::fputs(gw::wrapForTerminal(help.toStdString(), gw::helpColumns()).c_str(), stdout);
        return 0;
    }
    options.process(application);

    if (options.isSet(exportChart)) {
        const std::string problem = gw::exportChart(options.value(exportChart), options.positionalArguments());
        if (problem.empty()) return 0;
        gw::reportError(problem);
        return 1;
    }

    // Picture runs for the docs and tests end by themselves: they neither hand over nor take calls.
    gw::SingleInstance instance;
    if (!options.isSet(screenshot)) {
        switch (instance.claim(qEnvironmentVariable("XDG_ACTIVATION_TOKEN"))) {
            case gw::SingleInstance::Claim::First: break;
            case gw::SingleInstance::Claim::HandedOver:
                std::fputs("Gearwick is already running; its window has been brought to the front.\n", stderr);
                return 0;
            case gw::SingleInstance::Claim::NoAnswer:
                QMessageBox::critical(nullptr, QStringLiteral("Error"),
                                      QStringLiteral("Gearwick is already running, but its window does not answer."));
                return 1;
        }
    }

    gw::DemoSimulator simulator;
    std::optional<qint64> simulatorPid;
    if (options.isSet(demo)) {
        const QString program = gw::findSimulator(QCoreApplication::applicationDirPath());
        if (program.isEmpty()) {
            QMessageBox::critical(nullptr, QStringLiteral("Error"),
                                  QStringLiteral("The game simulator gearwick-sim was not found next to gearwick "
                                                 "or on the PATH."));
            return 1;
        }
        // The simulator listens for InSim where the settings make Gearwick connect.
        int inSimPort = gw::kDemoInSimPort;
        if (const gw::FolderResult folder = gw::settingsFolder(); folder.error.empty()) {
            gw::IniFile ini;
            if (!ini.open(folder.folder / gw::kSettingsFileName)) inSimPort = gw::readInSimPort(ini);
        }
        simulatorPid = simulator.start(program, gw::demoArguments(inSimPort));
        if (!simulatorPid) {
            QMessageBox::critical(nullptr, QStringLiteral("Error"),
                                  QStringLiteral("The game simulator could not be started: %1").arg(simulator.error()));
            return 1;
        }
    }

    const gw::FolderResult data = gw::dataFolder();
    const gw::FolderResult settings = gw::settingsFolder();
    gw::QtPrompter prompter;
    std::filesystem::path freezeCarFile;
    if (data.error.empty()) freezeCarFile = data.folder / gw::kFreezeCarCodeFileName;
    gw::QtScheduler scheduler;
    gw::Application model(gw::makeSystemProcessList(), prompter, scheduler,
                          gw::QuickSaveFolders{gw::executableFolder(), data.folder}, nullptr, freezeCarFile);
    // In the demo only the simulator counts as the game, even when the real one runs too.
    if (simulatorPid) model.app().gameLink().restrictToStarted(static_cast<gw::ProcessId>(*simulatorPid));

    std::filesystem::path settingsFile;
    if (settings.error.empty()) settingsFile = settings.folder / gw::kSettingsFileName;
    gw::MainWindow window(model, settingsFile);
    prompter.setParent(&window);
    // The numeric-keypad hotkeys work while the game has the keyboard; they are the system's until
    // the window closes.
    const std::unique_ptr<gw::GlobalHotkeys> hotkeys = gw::makeSystemGlobalHotkeys();
    const std::string unregistered = model.hotkeys().registerGlobalHotkeys(*hotkeys);
    if (!unregistered.empty()) qWarning("%s", unregistered.c_str());
    gw::HotkeyPump hotkeyPump(*hotkeys, &window);
    QObject::connect(&window, &gw::MainWindow::closing, &window, [&simulator, &model, &hotkeys] {
        model.hotkeys().releaseGlobalHotkeys(*hotkeys);
        simulator.stop();
    });
    // Also ends any dialog that is open, which would otherwise keep the program alive.
    QObject::disconnect(endStart);
    QObject::connect(&terminationSignals, &gw::TerminationSignals::received, &window, [&window] {
        window.close();
        QApplication::quit();
    });
    QObject::connect(&instance, &gw::SingleInstance::activationRequested, &window,
                     [&window](const QString& token) { gw::bringToFront(window, token); });
    if (simulatorPid) {
        // A simulator that was closed or crashed comes back, and the game link follows it.
        QObject::connect(window.supervisorTimer(), &QTimer::timeout, &window, [&simulator, &model, &window] {
            const gw::DemoSimulator::Restart restart = simulator.restartIfEnded();
            if (restart.pid) {
                model.app().gameLink().restrictToStarted(static_cast<gw::ProcessId>(*restart.pid));
            } else if (restart.attempted) {
                QMessageBox::critical(&window, QStringLiteral("Error"),
                                      QStringLiteral("The game simulator ended and could not be started again: %1")
                                          .arg(simulator.error()));
            }
        });
    }
    // About a second after start, one look for a newer release (only when the settings name a service).
    gw::UpdateCheck updateCheck(gw::readUpdateService(settingsFile), [&model] { return std::string(model.app().releaseCode()); },
                                &window);
    QObject::connect(&updateCheck, &gw::UpdateCheck::newerRelease, &window,
                     [&window, &updateCheck] { window.showUpdateNotice(updateCheck.service().homepage); });
    updateCheck.start();
    if (options.isSet(page)) {
        // After the first supervisor ticks, so the page reads the game it has just attached to.
        const int index = options.value(page).toInt();
        QTimer::singleShot(1200, &window, [&window, index] { window.pages()->setCurrentIndex(index); });
    }
    QObject::connect(&application, &QApplication::focusChanged, &window, [](QWidget*, QWidget* now) {
        // A spin box's edit line has the focus on its behalf: the field is named.
        while (now != nullptr && now->parentWidget() != nullptr && now->parentWidget()->focusProxy() == now)
            now = now->parentWidget();
        if (now != nullptr) qCInfo(focusLog, "focus: %s", qPrintable(now->objectName()));
    });
    window.show();
    if (options.isSet(screenshot)) {
        const QString target = options.value(screenshot);
        const int delay = options.isSet(screenshotDelay) ? options.value(screenshotDelay).toInt() : 2000;
        QTimer::singleShot(delay, &window, [&window, target] {
            if (!window.grab().save(target)) qWarning("could not write %s", qPrintable(target));
            window.close();
        });
    }
    return QApplication::exec();
}
