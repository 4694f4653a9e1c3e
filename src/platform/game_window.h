// The game's window as the in-game messages need it: find the window of a process, tell whether it is
// in front, and send it a key chord as if typed. Backends: X11 (the game runs under Wine there), a fake.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

namespace gw {

using WindowId = std::uint64_t;
using ProcessId = std::uint32_t;

// Keys by their Windows virtual-key codes, which the game's own shortcuts are known by.
enum class VirtualKey : std::uint16_t { Control = 0x11, F12 = 0x7B };

struct KeyInput {
    VirtualKey key;
    bool up = false;
    bool operator==(const KeyInput&) const = default;
};

class GameWindows {
public:
    virtual ~GameWindows() = default;
    // The first visible, enabled top-level window of the process in the system's order; nothing for
    // process 0, when no window qualifies or when there is no window system to ask.
    virtual std::optional<WindowId> findProcessWindow(ProcessId process) = 0;
    // Whether `window` (or a window inside it) has the keyboard now.
    virtual bool isForeground(WindowId window) = 0;
    // Sends the inputs in order as one sequence; false when they could not be sent.
    virtual bool sendKeys(std::span<const KeyInput> inputs) = 0;
};

// Where there is no window system to ask: no window is found, nothing is in front, no key is sent.
class NoGameWindows final : public GameWindows {
public:
    std::optional<WindowId> findProcessWindow(ProcessId) override { return std::nullopt; }
    bool isForeground(WindowId) override { return false; }
    bool sendKeys(std::span<const KeyInput>) override { return false; }
};

// The backend of this system: X11 when built with it and a display can be opened, else one that finds
// no window and sends nothing.
std::unique_ptr<GameWindows> makeSystemGameWindows();

}  // namespace gw
