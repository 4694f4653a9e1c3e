/*
 * Defines the hotkey table, the order presses are matched in, and the names keys are shown by. Row
 * order matters: ids default to the row index plus one, registration follows it, and the sentence
 * about unavailable keys lists keys in it, folding adjacent keypad digits of one modifier into a
 * range.
 */
#include "hotkeys/hotkey_table.h"

namespace gw {

using enum HotkeyAction;
using enum HotkeyModifier;

// Loads come first with Ctrl, then saves with Alt, each with a slot equal to its digit and in
// rising order, so `keyList` can fold adjacent rows into "Num 1 to 9"; the four tyre and repair
// keys take slot 0 and no modifier.
const std::array<HotkeyRow, kHotkeyCount> kHotkeys = {{
    {"Gearwick1l", Control, KeypadKey::Digit1, LoadSlot, 1},
    {"Gearwick2l", Control, KeypadKey::Digit2, LoadSlot, 2},
    {"Gearwick3l", Control, KeypadKey::Digit3, LoadSlot, 3},
    {"Gearwick4l", Control, KeypadKey::Digit4, LoadSlot, 4},
    {"Gearwick5l", Control, KeypadKey::Digit5, LoadSlot, 5},
    {"Gearwick6l", Control, KeypadKey::Digit6, LoadSlot, 6},
    {"Gearwick7l", Control, KeypadKey::Digit7, LoadSlot, 7},
    {"Gearwick8l", Control, KeypadKey::Digit8, LoadSlot, 8},
    {"Gearwick9l", Control, KeypadKey::Digit9, LoadSlot, 9},
    {"Gearwick1s", Alt, KeypadKey::Digit1, SaveSlot, 1},
    {"Gearwick2s", Alt, KeypadKey::Digit2, SaveSlot, 2},
    {"Gearwick3s", Alt, KeypadKey::Digit3, SaveSlot, 3},
    {"Gearwick4s", Alt, KeypadKey::Digit4, SaveSlot, 4},
    {"Gearwick5s", Alt, KeypadKey::Digit5, SaveSlot, 5},
    {"Gearwick6s", Alt, KeypadKey::Digit6, SaveSlot, 6},
    {"Gearwick7s", Alt, KeypadKey::Digit7, SaveSlot, 7},
    {"Gearwick8s", Alt, KeypadKey::Digit8, SaveSlot, 8},
    {"Gearwick9s", Alt, KeypadKey::Digit9, SaveSlot, 9},
    {"GearwickPlus", NoModifier, KeypadKey::Add, WarmTyres, 0},
    {"GearwickMinus", NoModifier, KeypadKey::Subtract, CoolTyres, 0},
    {"GearwickMultiply", NoModifier, KeypadKey::Multiply, ToggleTyreFreeze, 0},
    {"GearwickDecimal", NoModifier, KeypadKey::Decimal, Repair, 0},
}};

// Each action appears once; this order changes which row a press reaches only when two rows share
// an id.
const std::array<HotkeyAction, 6> kHotkeyDispatchOrder = {WarmTyres, CoolTyres, ToggleTyreFreeze,
                                                          Repair,    SaveSlot,  LoadSlot};

std::string_view hotkeyKeyName(KeypadKey key) {
    switch (key) {
        case KeypadKey::Digit1: return "Num 1";
        case KeypadKey::Digit2: return "Num 2";
        case KeypadKey::Digit3: return "Num 3";
        case KeypadKey::Digit4: return "Num 4";
        case KeypadKey::Digit5: return "Num 5";
        case KeypadKey::Digit6: return "Num 6";
        case KeypadKey::Digit7: return "Num 7";
        case KeypadKey::Digit8: return "Num 8";
        case KeypadKey::Digit9: return "Num 9";
        case KeypadKey::Multiply: return "Num *";
        case KeypadKey::Add: return "Num +";
        case KeypadKey::Subtract: return "Num -";
        case KeypadKey::Decimal: return "Num .";
    }
    // A key outside the listed cases gets no name.
    return "";
}

}  // namespace gw
