// The X11 backend of GlobalHotkeys: passive grabs of the keypad keys with their modifiers on the root
// window, repeated with Num Lock and Caps Lock on so that the lock state does not swallow a key. Presses
// come through the backend's own display connection, whose descriptor the window watches.
#include "platform/global_hotkeys.h"

#ifdef GW_HAVE_X11

#include "platform/linux/x11_support.h"

#include <X11/keysym.h>

#include <array>

namespace gw {
namespace {

class X11GlobalHotkeys final : public GlobalHotkeys {
public:
    explicit X11GlobalHotkeys(Display* display) : display_(display), root_(DefaultRootWindow(display)) {
        altMask_ = maskOf(XK_Alt_L, Mod1Mask);
        numLockMask_ = maskOf(XK_Num_Lock, Mod2Mask);
    }
    ~X11GlobalHotkeys() override {
        unregisterAll();
        XCloseDisplay(display_);
    }
    X11GlobalHotkeys(const X11GlobalHotkeys&) = delete;
    X11GlobalHotkeys& operator=(const X11GlobalHotkeys&) = delete;

    HotkeyRegistration registerHotkeys(std::span<const HotkeyBinding> bindings, PressHandler onPress) override {
        unregisterAll();
        handler_ = std::move(onPress);
        HotkeyRegistration result;
        x11::ErrorTrap trap(display_);
        for (const HotkeyBinding& binding : bindings) {
            const KeyCode code = keycodeOf(binding.key);
            if (code == 0) {
                result.failedIds.push_back(binding.id);
                continue;
            }
            const Grab grab{binding.id, code, modifierMask(binding.modifier)};
            trap.reset();
            for (unsigned int locks : lockCombinations()) {
                XGrabKey(display_, code, grab.modifiers | locks, root_, False, GrabModeAsync, GrabModeAsync);
            }
            if (trap.sync() != 0) {
                // Another program holds at least one of the combinations: give back the ones we got.
                ungrab(grab);
                trap.sync();
                trap.reset();
                result.failedIds.push_back(binding.id);
                continue;
            }
            grabs_.push_back(grab);
        }
        return result;
    }

    void unregisterAll() override {
        if (grabs_.empty()) return;
        x11::ErrorTrap trap(display_);
        for (const Grab& grab : grabs_) ungrab(grab);
        grabs_.clear();
    }

    std::optional<int> eventDescriptor() const override { return ConnectionNumber(display_); }

    void deliverPending() override {
        while (XPending(display_) > 0) {
            XEvent event{};
            XNextEvent(display_, &event);
            if (event.type != KeyPress) continue;
            const unsigned int relevant = ShiftMask | ControlMask | Mod1Mask | Mod2Mask | Mod3Mask | Mod4Mask | Mod5Mask;
            const unsigned int state = event.xkey.state & relevant & ~(numLockMask_ | LockMask);
            for (const Grab& grab : grabs_) {
                if (grab.code == event.xkey.keycode && grab.modifiers == state && handler_) {
                    handler_(grab.id);
                    break;
                }
            }
        }
    }

private:
    struct Grab {
        int id;
        KeyCode code;
        unsigned int modifiers;
    };

    std::array<unsigned int, 4> lockCombinations() const {
        return {0U, numLockMask_, static_cast<unsigned int>(LockMask), numLockMask_ | LockMask};
    }

    void ungrab(const Grab& grab) {
        for (unsigned int locks : lockCombinations()) XUngrabKey(display_, grab.code, grab.modifiers | locks, root_);
    }

    unsigned int modifierMask(HotkeyModifier modifier) const {
        switch (modifier) {
            case HotkeyModifier::Alt: return altMask_;
            case HotkeyModifier::Control: return ControlMask;
            case HotkeyModifier::NoModifier: return 0;
        }
        return 0;
    }

    KeyCode keycodeOf(KeypadKey key) const {
        switch (key) {
            case KeypadKey::Multiply: return XKeysymToKeycode(display_, XK_KP_Multiply);
            case KeypadKey::Add: return XKeysymToKeycode(display_, XK_KP_Add);
            case KeypadKey::Subtract: return XKeysymToKeycode(display_, XK_KP_Subtract);
            case KeypadKey::Decimal: {
                // Keyboards with a decimal comma name the key KP_Separator; without Num Lock it is KP_Delete.
                for (const auto sym : {XK_KP_Decimal, XK_KP_Separator, XK_KP_Delete}) {
                    if (const KeyCode code = XKeysymToKeycode(display_, static_cast<KeySym>(sym)); code != 0) return code;
                }
                return 0;
            }
            default: {
                const auto digit = static_cast<unsigned int>(key) - static_cast<unsigned int>(KeypadKey::Digit1);
                return XKeysymToKeycode(display_, static_cast<KeySym>(XK_KP_1 + digit));
            }
        }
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
    std::vector<Grab> grabs_;
    PressHandler handler_;
};

// No display: nothing can be grabbed, and the reason is told once.
class UnavailableHotkeys final : public GlobalHotkeys {
public:
    HotkeyRegistration registerHotkeys(std::span<const HotkeyBinding>, PressHandler) override {
        HotkeyRegistration result;
        result.unavailable = "Global hotkeys are off: no X display could be opened.";
        return result;
    }
    void unregisterAll() override {}
    std::optional<int> eventDescriptor() const override { return std::nullopt; }
    void deliverPending() override {}
};

}  // namespace

std::unique_ptr<GlobalHotkeys> makeSystemGlobalHotkeys() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return std::make_unique<UnavailableHotkeys>();
    return std::make_unique<X11GlobalHotkeys>(display);
}

}  // namespace gw

#else

namespace gw {
namespace {

class UnavailableHotkeys final : public GlobalHotkeys {
public:
    HotkeyRegistration registerHotkeys(std::span<const HotkeyBinding>, PressHandler) override {
        HotkeyRegistration result;
        result.unavailable = "Global hotkeys are off: this build has no X11 support.";
        return result;
    }
    void unregisterAll() override {}
    std::optional<int> eventDescriptor() const override { return std::nullopt; }
    void deliverPending() override {}
};

}  // namespace

std::unique_ptr<GlobalHotkeys> makeSystemGlobalHotkeys() { return std::make_unique<UnavailableHotkeys>(); }

}  // namespace gw

#endif
