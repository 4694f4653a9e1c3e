// The twenty-two global hotkeys: Ctrl or Alt with keypad 1 to 9 for the position slots, and keypad Add,
// Subtract, Multiply and Decimal for the tyres and repairs. Registration and release follow this order.
#pragma once

#include "platform/global_hotkeys.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace gw {

enum class HotkeyAction : std::uint8_t { LoadSlot, SaveSlot, WarmTyres, CoolTyres, ToggleTyreFreeze, Repair };

struct HotkeyRow {
    std::string_view name;  // the key's global name where the system keeps one
    HotkeyModifier modifier;
    KeypadKey key;
    HotkeyAction action;
    int slot;  // 1 to 9 for the slot actions, else 0
};

inline constexpr std::size_t kHotkeyCount = 22;

extern const std::array<HotkeyRow, kHotkeyCount> kHotkeys;

// The actions in the order a press is matched against them: Plus, Minus, Multiply, Decimal, the saves,
// the loads.
extern const std::array<HotkeyAction, 6> kHotkeyDispatchOrder;

// "Num 5", "Num +": how the status bar names a key that could not be taken, as its cap reads.
std::string_view hotkeyKeyName(KeypadKey key);

inline constexpr std::string_view kHotkeyHelpText =
    "Global hotkeys:\r\nNumeric Multiply ( * ) toggles tyre temperature freezing, \r\nSubtract ( - ) cools tires, "
    "Add ( + ) warms them.\r\nNumpad Decimal ( , ) repairs clutch, struts / dampers.";
inline constexpr std::string_view kTeleportHelpText =
    "Press Alt+[1-9] (numeric keypad) to save current position and Ctrl+[1-9] to load it.";

}  // namespace gw
