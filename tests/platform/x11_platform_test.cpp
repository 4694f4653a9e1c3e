// The X11 backends against a real X server (run under Xvfb); skipped without a DISPLAY.
#include "platform/game_window.h"
#include "platform/global_hotkeys.h"

#include <gtest/gtest.h>

#ifdef GW_HAVE_X11

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <poll.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace gw {
namespace {

// Shares one static display across the suite, and every test skips when there is none. The
// backends keep their own connections. The tests use display to make windows, to fake keys through
// XTest, and to grab keys as another client would.
class X11Test : public ::testing::Test {
protected:
    // One connection for the whole suite: a bare X server resets when its last client leaves.
    static void SetUpTestSuite() {
        // Without DISPLAY no connection is tried, and display stays null.
        if (std::getenv("DISPLAY") != nullptr) display = XOpenDisplay(nullptr);
    }
    static void TearDownTestSuite() {
        if (display != nullptr) XCloseDisplay(display);
        display = nullptr;
    }
    void SetUp() override {
        if (display == nullptr) GTEST_SKIP() << "no X display";
    }

    // A mapped top-level window of this process, with the keyboard focus.
    Window openWindow(long pid) {
        Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 64, 64, 0, 0, 0);
        // Sets _NET_WM_PID as one 32-bit CARDINAL. Format-32 data is passed to Xlib as long, which
        // is why pid is a long.
        XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
        // The test's own connection receives the key events that reach this window, and
        // pressesSeen and the first test read them.
        XSelectInput(display, window, KeyPressMask | KeyReleaseMask | StructureNotifyMask);
        XMapWindow(display, window);
        // The test waits for MapNotify because focus cannot be given to an unmapped window.
        for (XEvent event{}; event.type != MapNotify;) XNextEvent(display, &event);
        XSetInputFocus(display, window, RevertToParent, CurrentTime);
        // XSync makes sure the focus is set before any backend queries it.
        XSync(display, False);
        return window;
    }

    // Presses the keys in order and releases them in reverse, as a held chord would be.
    void tap(const std::vector<KeySym>& chord) {
        std::vector<KeyCode> codes;
        // The keysym is looked up in the current keyboard map; a keysym on no key gives keycode 0.
        for (KeySym sym : chord) codes.push_back(XKeysymToKeycode(display, sym));
        tapCodes(codes);
    }
    void tapCodes(const std::vector<KeyCode>& chord) {
        for (KeyCode code : chord) XTestFakeKeyEvent(display, code, True, CurrentTime);
        for (auto it = chord.rbegin(); it != chord.rend(); ++it) XTestFakeKeyEvent(display, *it, False, CurrentTime);
        // XSync makes sure the server has handled the fake events before the backend is asked to
        // deliver.
        XSync(display, False);
    }

    // Lets the backend read its connection until `count` presses have come, or for a second.
    static void deliverUntil(GlobalHotkeys& hotkeys, const std::vector<int>& pressed, std::size_t count) {
        // eventDescriptor must hold a value here, because it is dereferenced.
        pollfd fd{*hotkeys.eventDescriptor(), POLLIN, 0};
        // At most 50 polls of 20 ms, about a second, stopping once the callback has filled pressed
        // to count.
        for (int round = 0; round < 50 && pressed.size() < count; ++round) {
            poll(&fd, 1, 20);
            hotkeys.deliverPending();
        }
    }

    // The keysyms of the key presses that reached this connection's windows so far.
    std::vector<KeySym> pressesSeen() {
        std::vector<KeySym> seen;
        // XSync first, so events from earlier requests are queued. The loop then drains the whole
        // queue, so a call also discards what came before.
        XSync(display, False);
        while (XPending(display) > 0) {
            XEvent event{};
            XNextEvent(display, &event);
            // Index 0 is the symbol without Shift.
            if (event.type == KeyPress) seen.push_back(XLookupKeysym(&event.xkey, 0));
        }
        return seen;
    }

    static inline Display* display = nullptr;
};

TEST_F(X11Test, FindsTheProcessWindowSeesItInFrontAndSendsTheChord) {
    const Window window = openWindow(static_cast<long>(getpid()));
    auto windows = makeSystemGameWindows();
    const auto found = windows->findProcessWindow(static_cast<ProcessId>(getpid()));
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(*found, window);
    // Process id 0 matches no window.
    EXPECT_FALSE(windows->findProcessWindow(0).has_value());
    EXPECT_TRUE(windows->isForeground(*found));

    // The second field marks a release, as the expected press and release order shows.
    const KeyInput chord[] = {{VirtualKey::Control, false}, {VirtualKey::F12, false}, {VirtualKey::F12, true},
                              {VirtualKey::Control, true}};
    ASSERT_TRUE(windows->sendKeys(chord));
    std::vector<std::pair<int, KeySym>> seen;
    // Blocks on the test's connection until four key events have reached the focused window; other
    // events are skipped.
    while (seen.size() < 4) {
        XEvent event{};
        XNextEvent(display, &event);
        if (event.type == KeyPress || event.type == KeyRelease) {
            seen.emplace_back(event.type, XLookupKeysym(&event.xkey, 0));
        }
    }
    EXPECT_EQ(seen, (std::vector<std::pair<int, KeySym>>{
                        {KeyPress, XK_Control_L}, {KeyPress, XK_F12}, {KeyRelease, XK_F12}, {KeyRelease, XK_Control_L}}));

    // Moving the focus to the root window means the window is no longer in front.
    XSetInputFocus(display, DefaultRootWindow(display), RevertToParent, CurrentTime);
    XSync(display, False);
    EXPECT_FALSE(windows->isForeground(*found));
    XDestroyWindow(display, window);
}

TEST_F(X11Test, KeypadHotkeysArriveWithAndWithoutNumLock) {
    auto hotkeys = makeSystemGlobalHotkeys();
    const HotkeyBinding bindings[] = {{1, HotkeyModifier::Alt, KeypadKey::Digit5},
                                      {2, HotkeyModifier::Control, KeypadKey::Digit5},
                                      {3, HotkeyModifier::NoModifier, KeypadKey::Add}};
    std::vector<int> pressed;
    const HotkeyRegistration registration = hotkeys->registerHotkeys(bindings, [&](int id) { pressed.push_back(id); });
    ASSERT_TRUE(registration.complete());
    ASSERT_TRUE(hotkeys->eventDescriptor().has_value());

    auto waitFor = [&](std::size_t count) { deliverUntil(*hotkeys, pressed, count); };
    // Control is tapped before Alt, so the expected order is 2 then 1: the order of the taps, not
    // of the ids.
    tap({XK_Control_L, XK_KP_5});
    waitFor(1);
    tap({XK_Alt_L, XK_KP_5});
    waitFor(2);
    // Num Lock is turned on around the Add tap, so the binding must fire in that state too. The
    // second toggle turns it off again for later tests.
    tap({XK_Num_Lock});
    tap({XK_KP_Add});
    waitFor(3);
    tap({XK_Num_Lock});
    EXPECT_EQ(pressed, (std::vector<int>{2, 1, 3}));

    // Held by another client: registration names the key.
    hotkeys->unregisterAll();
    // The test's connection grabs KP_Add with no modifiers, so the backend's grab of that key
    // cannot succeed.
    XGrabKey(display, XKeysymToKeycode(display, XK_KP_Add), 0, DefaultRootWindow(display), False, GrabModeAsync,
             GrabModeAsync);
    XSync(display, False);
    const HotkeyRegistration again = hotkeys->registerHotkeys(bindings, [](int) {});
    // Only binding 3 is reported, and registration() keeps the same list.
    EXPECT_EQ(again.failed, (std::vector<FailedHotkey>{{3, HotkeyProblem::HeldElsewhere}}));
    EXPECT_EQ(hotkeys->registration().failed, again.failed);
    // The grab is released so later tests can take the key.
    XUngrabKey(display, XKeysymToKeycode(display, XK_KP_Add), 0, DefaultRootWindow(display));
    XSync(display, False);
}

TEST_F(X11Test, TheKeypadDecimalKeyRepairsWhateverSymbolNumLockGivesIt) {
    auto hotkeys = makeSystemGlobalHotkeys();
    const HotkeyBinding bindings[] = {{22, HotkeyModifier::NoModifier, KeypadKey::Decimal}};
    std::vector<int> pressed;
    ASSERT_TRUE(hotkeys->registerHotkeys(bindings, [&](int id) { pressed.push_back(id); }).complete());
    // 91 is the keypad's Delete and Decimal key on the standard layout; another keycode gives
    // KP_Decimal in an earlier column, which is the one a single-keycode lookup finds.
    tapCodes({91});
    // The first tap comes with Num Lock off and the second with it on; both must deliver id 22.
    deliverUntil(*hotkeys, pressed, 1);
    tap({XK_Num_Lock});
    tapCodes({91});
    deliverUntil(*hotkeys, pressed, 2);
    tap({XK_Num_Lock});
    EXPECT_EQ(pressed, (std::vector<int>{22, 22}));
}

TEST_F(X11Test, AKeyboardMapChangeIsFollowed) {
    auto hotkeys = makeSystemGlobalHotkeys();
    const HotkeyBinding bindings[] = {{20, HotkeyModifier::NoModifier, KeypadKey::Subtract}};
    std::vector<int> pressed;
    ASSERT_TRUE(hotkeys->registerHotkeys(bindings, [&](int id) { pressed.push_back(id); }).complete());

    // A second keypad minus on a keycode that gave nothing before, as a new layout might bring.
    constexpr KeyCode kSpare = 248;
    KeySym minus = XK_KP_Subtract;
    // Gives the spare keycode a single keysym, KP_Subtract.
    XChangeKeyboardMapping(display, kSpare, 1, &minus, 1);
    XSync(display, False);
    // Nothing is pressed yet, so this runs the full second and lets the backend take the map
    // change before the tap.
    deliverUntil(*hotkeys, pressed, 1);  // takes the map change
    tapCodes({kSpare});
    deliverUntil(*hotkeys, pressed, 1);
    KeySym nothing = NoSymbol;
    // The keycode is emptied again so later tests see the old map.
    XChangeKeyboardMapping(display, kSpare, 1, &nothing, 1);
    XSync(display, False);
    EXPECT_EQ(pressed, (std::vector<int>{20}));
}

TEST_F(X11Test, PausedSingleKeysTypeIntoTheActiveWindowWhileTheChordsStayHotkeys) {
    const Window window = openWindow(static_cast<long>(getpid()));
    auto hotkeys = makeSystemGlobalHotkeys();
    const HotkeyBinding bindings[] = {{2, HotkeyModifier::Control, KeypadKey::Digit5},
                                      {3, HotkeyModifier::NoModifier, KeypadKey::Add}};
    std::vector<int> pressed;
    ASSERT_TRUE(hotkeys->registerHotkeys(bindings, [&](int id) { pressed.push_back(id); }).complete());
    // Drains events already queued, such as those from openWindow.
    pressesSeen();

    // While paused, the plain Add reaches the focused window. Ctrl+5 still goes to the hotkey, so
    // the window sees only KP_Add and the Control press.
    hotkeys->pauseSingleKeys(true);
    tap({XK_KP_Add});
    tap({XK_Control_L, XK_KP_5});
    deliverUntil(*hotkeys, pressed, 1);
    EXPECT_EQ(pressed, (std::vector<int>{2}));
    EXPECT_EQ(pressesSeen(), (std::vector<KeySym>{XK_KP_Add, XK_Control_L}));
    // Pausing is not reported as a failed registration.
    EXPECT_TRUE(hotkeys->registration().complete());

    hotkeys->pauseSingleKeys(false);
    tap({XK_KP_Add});
    deliverUntil(*hotkeys, pressed, 2);
    EXPECT_EQ(pressed, (std::vector<int>{2, 3}));
    // After resuming, the Add key is grabbed again and the window sees nothing.
    EXPECT_TRUE(pressesSeen().empty());

    // Taken by another client while paused: resuming reports it.
    hotkeys->pauseSingleKeys(true);
    XGrabKey(display, XKeysymToKeycode(display, XK_KP_Add), 0, DefaultRootWindow(display), False, GrabModeAsync,
             GrabModeAsync);
    XSync(display, False);
    // Resuming grabs the single keys again and reports the one another client took while paused.
    hotkeys->pauseSingleKeys(false);
    EXPECT_EQ(hotkeys->registration().failed, (std::vector<FailedHotkey>{{3, HotkeyProblem::HeldElsewhere}}));
    XUngrabKey(display, XKeysymToKeycode(display, XK_KP_Add), 0, DefaultRootWindow(display));
    XDestroyWindow(display, window);
    XSync(display, False);
}

}  // namespace
}  // namespace gw

#endif
