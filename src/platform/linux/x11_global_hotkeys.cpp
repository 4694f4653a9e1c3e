// The X11 backend of GlobalHotkeys: passive grabs on the root window of every key that gives a hotkey's
// keypad symbol in the current keyboard map, each also with Num Lock and Caps Lock on so that the lock
// state does not swallow a key. Presses come through the backend's own display connection, whose
// descriptor the window watches; a change of the keyboard map is followed by grabbing afresh.
#include "platform/global_hotkeys.h"

#include <string>
#include <utility>

namespace gw {
namespace {

// Nothing can be grabbed; the reason stays on record while the keys are registered.
class UnavailableHotkeys final : public GlobalHotkeys {
public:
    explicit UnavailableHotkeys(std::string reason) : reason_(std::move(reason)) {}
    HotkeyRegistration registerHotkeys(std::span<const HotkeyBinding>, PressHandler) override {
        registered_ = true;
        return registration();
    }
    void unregisterAll() override { registered_ = false; }
    HotkeyRegistration registration() const override {
        HotkeyRegistration result;
        if (registered_) result.unavailable = reason_;
        return result;
    }
    void pauseSingleKeys(bool) override {}
    std::optional<int> eventDescriptor() const override { return std::nullopt; }
    void deliverPending() override {}

private:
    std::string reason_;
    bool registered_ = false;
};

}  // namespace
}  // namespace gw

#ifdef GW_HAVE_X11

#include "platform/linux/x11_support.h"

#include <X11/keysym.h>

#include <algorithm>
#include <array>
#include <functional>
#include <vector>

namespace gw {
namespace {

// The symbols that make a key one of the hotkey's. The digit keys give a movement symbol without Num
// Lock (KP_End on the key of KP_1) and the digit in another column of the same key, so the digit finds
// them; the decimal key gives KP_Separator on layouts with a decimal comma.
std::vector<KeySym> keysymsOf(KeypadKey key) {
    switch (key) {
        case KeypadKey::Multiply: return {XK_KP_Multiply};
        case KeypadKey::Add: return {XK_KP_Add};
        case KeypadKey::Subtract: return {XK_KP_Subtract};
        case KeypadKey::Decimal: return {XK_KP_Decimal, XK_KP_Separator};
        default: {
            const auto digit = static_cast<KeySym>(key) - static_cast<KeySym>(KeypadKey::Digit1);
            return {XK_KP_1 + digit};
        }
    }
}

// The keyboard map as the server has it now: every symbol of every keycode. XKeysymToKeycode gives only
// the first key it meets column by column, which on the standard layout is not the keypad's decimal key.
class KeyboardMap {
public:
    explicit KeyboardMap(Display* display) {
        XDisplayKeycodes(display, &first_, &last_);
        if (last_ >= first_) {
            symbols_ = XGetKeyboardMapping(display, static_cast<KeyCode>(first_), last_ - first_ + 1, &perCode_);
        }
    }
    ~KeyboardMap() {
        if (symbols_ != nullptr) XFree(symbols_);
    }
    KeyboardMap(const KeyboardMap&) = delete;
    KeyboardMap& operator=(const KeyboardMap&) = delete;

    // Every keycode that gives one of `wanted` in any column, in keycode order.
    std::vector<KeyCode> codesGiving(const std::vector<KeySym>& wanted) const {
        std::vector<KeyCode> codes;
        if (symbols_ == nullptr) return codes;
        for (int code = first_; code <= last_; ++code) {
            const KeySym* row = symbols_ + (code - first_) * perCode_;
            const bool gives = std::any_of(row, row + perCode_, [&wanted](KeySym sym) {
                return std::find(wanted.begin(), wanted.end(), sym) != wanted.end();
            });
            if (gives) codes.push_back(static_cast<KeyCode>(code));
        }
        return codes;
    }

private:
    int first_ = 0;
    int last_ = -1;
    int perCode_ = 0;
    KeySym* symbols_ = nullptr;
};

class X11GlobalHotkeys final : public GlobalHotkeys {
public:
    explicit X11GlobalHotkeys(Display* display) : display_(display), root_(DefaultRootWindow(display)) {
        readModifierMasks();
    }
    ~X11GlobalHotkeys() override {
        unregisterAll();
        XCloseDisplay(display_);
    }
    X11GlobalHotkeys(const X11GlobalHotkeys&) = delete;
    X11GlobalHotkeys& operator=(const X11GlobalHotkeys&) = delete;

    HotkeyRegistration registerHotkeys(std::span<const HotkeyBinding> bindings, PressHandler onPress) override {
        ungrab(everyGrab);
        failed_.clear();
        bindings_.assign(bindings.begin(), bindings.end());
        handler_ = std::move(onPress);
        take(everyBinding);
        return registration();
    }

    void unregisterAll() override {
        ungrab(everyGrab);
        failed_.clear();
        bindings_.clear();
        handler_ = nullptr;
    }

    HotkeyRegistration registration() const override {
        HotkeyRegistration result;
        result.failed = failed_;
        return result;
    }

    void pauseSingleKeys(bool paused) override {
        if (paused == singleKeysPaused_) return;
        singleKeysPaused_ = paused;
        if (paused) {
            ungrab([](const Grab& grab) { return grab.modifier == HotkeyModifier::NoModifier; });
            // A paused key is given back, not missing; whether it can be had is seen when resuming.
            std::erase_if(failed_, [this](const FailedHotkey& failure) { return isSingleKey(failure.id); });
        } else {
            take([](const HotkeyBinding& binding) { return binding.modifier == HotkeyModifier::NoModifier; });
        }
    }

    std::optional<int> eventDescriptor() const override { return ConnectionNumber(display_); }

    void deliverPending() override {
        bool remapped = false;
        for (;;) {
            while (XPending(display_) > 0) {
                XEvent event{};
                XNextEvent(display_, &event);
                if (event.type == MappingNotify && event.xmapping.request != MappingPointer) {
                    XRefreshKeyboardMapping(&event.xmapping);
                    remapped = true;
                } else if (event.type == KeyPress) {
                    pressed(event.xkey);
                }
            }
            if (!remapped) return;
            // A new layout (setxkbmap, a second keyboard) may put the keypad on other keycodes and Num
            // Lock on another modifier. One map change sends several notices; they are taken together.
            remapped = false;
            ungrab(everyGrab);
            failed_.clear();
            readModifierMasks();
            take(everyBinding);
        }
    }

private:
    struct Grab {
        int id;
        HotkeyModifier modifier;
        KeyCode code;
        unsigned int modifiers;
    };

    static bool everyGrab(const Grab&) { return true; }
    static bool everyBinding(const HotkeyBinding&) { return true; }

    void pressed(const XKeyEvent& key) {
        const unsigned int relevant = ShiftMask | ControlMask | Mod1Mask | Mod2Mask | Mod3Mask | Mod4Mask | Mod5Mask;
        const unsigned int state = key.state & relevant & ~(numLockMask_ | LockMask);
        const auto grab = std::find_if(grabs_.begin(), grabs_.end(), [&](const Grab& candidate) {
            return candidate.code == key.keycode && candidate.modifiers == state;
        });
        if (grab == grabs_.end()) return;
        const int id = grab->id;
        // The press started a grab of the whole keyboard that would last until the key is let go: the
        // keys the action sends meanwhile (the game's chat chord) would come back here instead of
        // reaching the game. Ended before the action runs; the release then goes to the window in front.
        XUngrabKeyboard(display_, CurrentTime);
        XSync(display_, False);
        // The action may register anew, which replaces the handler while it runs.
        const PressHandler handler = handler_;
        if (handler) handler(id);
    }

    // Grabs the keys of each binding that `which` selects, except paused ones, in the current map.
    void take(const std::function<bool(const HotkeyBinding&)>& which) {
        const KeyboardMap map(display_);
        for (const HotkeyBinding& binding : bindings_) {
            if (!which(binding)) continue;
            if (singleKeysPaused_ && binding.modifier == HotkeyModifier::NoModifier) continue;
            takeBinding(binding, map);
        }
    }

    void takeBinding(const HotkeyBinding& binding, const KeyboardMap& map) {
        const std::vector<KeyCode> codes = map.codesGiving(keysymsOf(binding.key));
        if (codes.empty()) {
            failed_.push_back({binding.id, HotkeyProblem::NotOnKeyboard});
            return;
        }
        std::vector<Grab> taken;
        const unsigned int modifiers = modifierMask(binding.modifier);
        for (KeyCode code : codes) taken.push_back({binding.id, binding.modifier, code, modifiers});
        x11::ErrorTrap trap(display_);
        for (const Grab& grab : taken) {
            for (unsigned int locks : lockCombinations()) {
                XGrabKey(display_, grab.code, grab.modifiers | locks, root_, False, GrabModeAsync, GrabModeAsync);
            }
        }
        if (trap.sync() != 0) {
            // Another program holds at least one combination: give back the ones we got, so that a key
            // is either wholly ours or reported.
            for (const Grab& grab : taken) ungrabOne(grab);
            failed_.push_back({binding.id, HotkeyProblem::HeldElsewhere});
            return;
        }
        grabs_.insert(grabs_.end(), taken.begin(), taken.end());
    }

    void ungrab(const std::function<bool(const Grab&)>& which) {
        if (grabs_.empty()) return;
        x11::ErrorTrap trap(display_);
        for (const Grab& grab : grabs_) {
            if (which(grab)) ungrabOne(grab);
        }
        std::erase_if(grabs_, which);
    }

    void ungrabOne(const Grab& grab) {
        for (unsigned int locks : lockCombinations()) XUngrabKey(display_, grab.code, grab.modifiers | locks, root_);
    }

    bool isSingleKey(int id) const {
        return std::any_of(bindings_.begin(), bindings_.end(), [id](const HotkeyBinding& binding) {
            return binding.id == id && binding.modifier == HotkeyModifier::NoModifier;
        });
    }

    std::array<unsigned int, 4> lockCombinations() const {
        return {0U, numLockMask_, static_cast<unsigned int>(LockMask), numLockMask_ | LockMask};
    }

    unsigned int modifierMask(HotkeyModifier modifier) const {
        switch (modifier) {
            case HotkeyModifier::Alt: return altMask_;
            case HotkeyModifier::Control: return ControlMask;
            case HotkeyModifier::NoModifier: return 0;
        }
        return 0;
    }

    void readModifierMasks() {
        altMask_ = maskOf(XK_Alt_L, Mod1Mask);
        numLockMask_ = maskOf(XK_Num_Lock, Mod2Mask);
    }

    // The modifier bit that carries `sym` in the current modifier map, or `fallback`.
    unsigned int maskOf(KeySym sym, unsigned int fallback) const {
        const KeyCode code = XKeysymToKeycode(display_, sym);
        XModifierKeymap* map = XGetModifierMapping(display_);
        unsigned int mask = fallback;
        if (map != nullptr && code != 0) {
            for (int modifier = 0; modifier < 8; ++modifier) {
                for (int k = 0; k < map->max_keypermod; ++k) {
                    if (map->modifiermap[modifier * map->max_keypermod + k] == code) {
                        mask = 1U << static_cast<unsigned int>(modifier);
                    }
                }
            }
        }
        if (map != nullptr) XFreeModifiermap(map);
        return mask;
    }

    Display* display_;
    Window root_;
    unsigned int altMask_ = Mod1Mask;
    unsigned int numLockMask_ = Mod2Mask;
    std::vector<HotkeyBinding> bindings_;
    std::vector<Grab> grabs_;
    std::vector<FailedHotkey> failed_;
    bool singleKeysPaused_ = false;
    PressHandler handler_;
};

}  // namespace

std::unique_ptr<GlobalHotkeys> makeSystemGlobalHotkeys() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return std::make_unique<UnavailableHotkeys>("no X display could be opened");
    return std::make_unique<X11GlobalHotkeys>(display);
}

}  // namespace gw

#else

namespace gw {

std::unique_ptr<GlobalHotkeys> makeSystemGlobalHotkeys() {
    return std::make_unique<UnavailableHotkeys>("this build has no X11 support");
}

}  // namespace gw

#endif
