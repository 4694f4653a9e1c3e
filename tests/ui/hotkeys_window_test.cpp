// The window's side of the global hotkeys: the keys without modifier are paused while the program is
// the active application, and the status bar's hint names the keys that could not be taken.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/fake/fake_global_hotkeys.h"
#include "platform/fake/recording_prompter.h"
#include "app/application.h"
#include "ui/qt_scheduler.h"
#include "ui/hotkey_pump.h"
#include "ui/main_window.h"
#include "ui/status_bar.h"
#include "ui/ui_test_support.h"

namespace gw::test {
namespace {

int idOf(const HotkeyDispatcher& dispatcher, HotkeyModifier modifier, KeypadKey key) {
    for (std::size_t i = 0; i < kHotkeys.size(); ++i) {
        if (kHotkeys[i].modifier == modifier && kHotkeys[i].key == key) return dispatcher.ids()[i];
    }
    return -1;
}

TEST(HotkeysInTheWindow, SingleKeysArePausedWhileTheProgramIsActive) {
    application();
    FakeGlobalHotkeys hotkeys;
    const HotkeyBinding bindings[] = {{1, HotkeyModifier::NoModifier, KeypadKey::Add},
                                      {2, HotkeyModifier::Control, KeypadKey::Digit5}};
    std::vector<int> pressed;
    hotkeys.registerHotkeys(bindings, [&pressed](int id) { pressed.push_back(id); });
    HotkeyPump pump(hotkeys, nullptr);

    QWidget window;
    window.show();
    window.activateWindow();
    QElapsedTimer waited;
    waited.start();
    while (QGuiApplication::applicationState() != Qt::ApplicationActive && waited.elapsed() < 2000) QTest::qWait(10);
    ASSERT_EQ(QGuiApplication::applicationState(), Qt::ApplicationActive);
    EXPECT_TRUE(hotkeys.singleKeysPaused);
    hotkeys.press(HotkeyModifier::NoModifier, KeypadKey::Add);
    hotkeys.press(HotkeyModifier::Control, KeypadKey::Digit5);
    EXPECT_EQ(pressed, (std::vector<int>{2}));

    // The offscreen platform has no other application to hand the focus to.
    pump.followApplicationState(Qt::ApplicationInactive);
    EXPECT_FALSE(hotkeys.singleKeysPaused);
    hotkeys.press(HotkeyModifier::NoModifier, KeypadKey::Add);
    EXPECT_EQ(pressed, (std::vector<int>{2, 1}));
}

TEST(HotkeysInTheWindow, TheStatusBarHintNamesTheKeysThatAreNotAvailable) {
    application();
    RecordingPrompter prompter;
    const std::filesystem::path folder = std::filesystem::temp_directory_path();
    QtScheduler scheduler;
    Application model(makeSystemProcessList(), prompter, scheduler, QuickSaveFolders{folder, folder});
    // This test process, never lfs.exe, stands for "no game".
    model.app().gameLink().restrictTo(static_cast<ProcessId>(getpid()));
    MainWindow window(model, std::filesystem::path());

    FakeGlobalHotkeys hotkeys;
    hotkeys.refuse = {idOf(model.hotkeys(), HotkeyModifier::Alt, KeypadKey::Digit5),
                      idOf(model.hotkeys(), HotkeyModifier::NoModifier, KeypadKey::Add)};
    model.hotkeys().registerGlobalHotkeys(hotkeys);
    window.supervisorTick();
    // Below the game's process line, when a game was ever found.
    EXPECT_EQ(window.gameStatusBar()->toolTip().split(QLatin1Char('\n')).last(),
              QStringLiteral("Hotkeys not available: Alt+Num 5, Num + (held by another program)."));

    model.hotkeys().releaseGlobalHotkeys(hotkeys);
    window.supervisorTick();
    EXPECT_FALSE(window.gameStatusBar()->toolTip().contains(QStringLiteral("Hotkeys")));
}

}  // namespace
}  // namespace gw::test
