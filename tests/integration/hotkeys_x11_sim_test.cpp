// The hotkeys end to end under an X server, against gearwick-sim --window: a keypad key held as a driver
// holds it runs its action and its message reaches the game's window. Skipped without a DISPLAY.
#include "app/app_model.h"
#include "fields/tweak_fields.h"
#include "hotkeys/hotkey_dispatch.h"
#include "hotkeys/in_game_messages.h"
#include "hotkeys/teleport_slots.h"
#include "platform/fake/recording_prompter.h"
#include "platform/game_window.h"
#include "platform/global_hotkeys.h"
#include "platform/process_list.h"
#include "support/sim_process.h"
#include "tweaks/car_maintenance.h"

#include <gtest/gtest.h>

#ifdef GW_HAVE_X11

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <poll.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace gw {
namespace {

using namespace std::chrono_literals;
using testing::SimProcess;

// The program's hotkey side, wired as the window wires it, attached to one simulator.
class HotkeysOnSimulator : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no DISPLAY";
        keyboard_ = XOpenDisplay(nullptr);
        ASSERT_NE(keyboard_, nullptr);
        sim_ = std::make_unique<SimProcess>(
            std::vector<std::string>{"--release", "7D", "--state", "track", "--window"});
        if (!sim_->ready()) GTEST_SKIP() << "the simulator could not open its window";
        app_.gameLink().restrictTo(static_cast<ProcessId>(sim_->pid()));
        app_.supervisorTick();
        ASSERT_TRUE(app_.mapSelected());
        ASSERT_TRUE(app_.isOnTrack());
        ASSERT_EQ(dispatcher_.registerGlobalHotkeys(*hotkeys_), "");
    }
    void TearDown() override {
        dispatcher_.releaseGlobalHotkeys(*hotkeys_);
        if (keyboard_ != nullptr) XCloseDisplay(keyboard_);
    }

    // Presses the keys in order as a player would, keeps them down for `held` while the program runs
    // its event loop, then lets go in reverse order.
    void hold(const std::vector<KeyCode>& keys, std::chrono::milliseconds held) {
        for (KeyCode key : keys) XTestFakeKeyEvent(keyboard_, key, True, CurrentTime);
        XSync(keyboard_, False);
        pump(held);
        for (auto it = keys.rbegin(); it != keys.rend(); ++it) XTestFakeKeyEvent(keyboard_, *it, False, CurrentTime);
        XSync(keyboard_, False);
        pump(50ms);
    }
    void pump(std::chrono::milliseconds span) {
        const auto end = std::chrono::steady_clock::now() + span;
        pollfd fd{*hotkeys_->eventDescriptor(), POLLIN, 0};
        while (std::chrono::steady_clock::now() < end) {
            poll(&fd, 1, 5);
            hotkeys_->deliverPending();
        }
    }
    KeyCode code(KeySym sym) const { return XKeysymToKeycode(keyboard_, sym); }

    Display* keyboard_ = nullptr;
    std::unique_ptr<SimProcess> sim_;
    std::unique_ptr<ProcessList> processes_ = makeSystemProcessList();
    AppModel app_{*processes_};
    std::unique_ptr<GameWindows> windows_ = makeSystemGameWindows();
    ManualClock clock_;
    InGameMessages messages_{app_, *windows_, clock_, [this] { return app_.gameLink().pid(); }};
    TweakFields fields_;
    SyncingFromGame syncing_;
    RecordingPrompter prompter_;
    FreezeCarCode freezeCode_;
    CarMaintenance maintenance_{app_, fields_, syncing_, messages_, prompter_, freezeCode_};
    TeleportSlots teleport_{app_, messages_};
    HotkeyDispatcher dispatcher_{app_, messages_, maintenance_, fields_.cFreezeTyres, teleport_};
    std::unique_ptr<GlobalHotkeys> hotkeys_ = makeSystemGlobalHotkeys();
};

TEST_F(HotkeysOnSimulator, AHeldHotkeysMessageReachesTheGame) {
    struct Case {
        std::vector<KeyCode> keys;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{code(XK_KP_Add)}, "Warming tyres..."},
        {{code(XK_Alt_L), code(XK_KP_3)}, "Saved position 3"},
        {{code(XK_Control_L), code(XK_KP_3)}, "Loaded position 3"},
        // The keypad's decimal key on the standard layout, whatever symbol Num Lock gives it.
        {{91}, "Repaired clutch, struts and dampers."},
    };
    for (const Case& c : cases) {
        hold(c.keys, 100ms);
        const auto line = sim_->readLine(2s);
        EXPECT_EQ(line.value_or("nothing"), "chat /echo ^3Gearwick:^2 " + c.message);
    }
    EXPECT_TRUE(teleport_.lit(3));
}

}  // namespace
}  // namespace gw

#endif
