// System-wide hotkeys: keys that reach this program whatever window is in front. The table of keys is
// the caller's; a backend registers them, tells which failed, and delivers presses on the UI thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace gw {

// NoModifier rather than None: X11 headers define None as a macro.
enum class HotkeyModifier : std::uint8_t { NoModifier, Alt, Control };

// Keypad keys by their Windows virtual-key codes.
enum class KeypadKey : std::uint16_t {
    Digit1 = 0x61, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
    Multiply = 0x6A, Add = 0x6B, Subtract = 0x6D, Decimal = 0x6E,
};

struct HotkeyBinding {
    int id = 0;
    HotkeyModifier modifier = HotkeyModifier::NoModifier;
    KeypadKey key = KeypadKey::Add;
};

// What registering found: the ids that could not be registered (held by another program, unknown on
// this keyboard), or a reason why none could.
struct HotkeyRegistration {
    std::vector<int> failedIds;
    std::string unavailable;
    bool complete() const { return failedIds.empty() && unavailable.empty(); }
};

class GlobalHotkeys {
public:
    using PressHandler = std::function<void(int id)>;
    virtual ~GlobalHotkeys() = default;

    virtual HotkeyRegistration registerHotkeys(std::span<const HotkeyBinding> bindings, PressHandler onPress) = 0;
    virtual void unregisterAll() = 0;
    // A descriptor that becomes readable when presses may be waiting (the window watches it with a socket
    // notifier and then calls `deliverPending`); nothing when presses arrive some other way.
    virtual std::optional<int> eventDescriptor() const = 0;
    // Hands every waiting press to the handler, on the calling thread.
    virtual void deliverPending() = 0;
};

std::unique_ptr<GlobalHotkeys> makeSystemGlobalHotkeys();

}  // namespace gw
