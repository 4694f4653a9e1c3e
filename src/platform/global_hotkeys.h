// System-wide hotkeys: keys that reach this program whatever window is in front. The table of keys is
// the caller's; a backend takes them, tells which failed and why, and delivers presses on the UI thread.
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

enum class HotkeyProblem : std::uint8_t {
    HeldElsewhere,  // another program has the key
    NotOnKeyboard,  // no key of the current keyboard layout gives it
};

struct FailedHotkey {
    int id = 0;
    HotkeyProblem problem = HotkeyProblem::HeldElsewhere;
    bool operator==(const FailedHotkey&) const = default;
};

// Which keys could not be taken and why, or a reason why none could.
struct HotkeyRegistration {
    std::vector<FailedHotkey> failed;
    // Why no key could be taken, as the end of a sentence: "no X display could be opened".
    std::string unavailable;
    bool complete() const { return failed.empty() && unavailable.empty(); }
};

// The same interface on every system (X11 key grabs here, RegisterHotKey on Windows), so the window's
// code does not know which one runs. Everything is called on the UI thread.
class GlobalHotkeys {
public:
    using PressHandler = std::function<void(int id)>;
    virtual ~GlobalHotkeys() = default;

    // Takes the keys of `bindings` (replacing any taken before) and hands their presses to `onPress`.
    virtual HotkeyRegistration registerHotkeys(std::span<const HotkeyBinding> bindings, PressHandler onPress) = 0;
    virtual void unregisterAll() = 0;
    // What holds now: a key may be lost or found after registering, when the keyboard layout changes or
    // when a paused key is taken again.
    virtual HotkeyRegistration registration() const = 0;

    // While paused, the bindings without a modifier are given back to the system, so their keys type as
    // usual into the window in front; the program pauses them while one of its own windows is active, so
    // that "-0.5" typed on the keypad reaches its field. The bindings with a modifier stay taken. Resuming
    // takes the paused keys again; one that another program took meanwhile shows in `registration()`.
    // Pausing lasts across `registerHotkeys`.
    virtual void pauseSingleKeys(bool paused) = 0;

    // A descriptor that becomes readable when presses may be waiting (the window watches it with a socket
    // notifier and then calls `deliverPending`); nothing when presses arrive some other way.
    virtual std::optional<int> eventDescriptor() const = 0;
    // Hands every waiting press to the handler, on the calling thread; returns at once when none waits.
    // Call it also after `pauseSingleKeys`, which may have read presses off the descriptor.
    virtual void deliverPending() = 0;
};

std::unique_ptr<GlobalHotkeys> makeSystemGlobalHotkeys();

}  // namespace gw
