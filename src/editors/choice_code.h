// How a choice list's items map onto the game's byte codes, in both directions. A list with no
// selection has no byte: callers leave the game's byte as it is rather than invent one.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace gw {

struct ChoiceCode {
    // bytes[i] is the game's code of item i.
    std::span<const std::uint8_t> bytes;
    // The item a byte outside `bytes` shows; -1 leaves the list without a selection.
    int otherIndex = -1;

    int indexOf(std::uint8_t byte) const;
    std::optional<std::uint8_t> byteOf(int index) const;
};

// The codes of the editor pages' lists.
namespace choice_codes {
extern const ChoiceCode carTypeDrivetrain;  // "Rear", "Front", "All", "Default" = 1..4
extern const ChoiceCode engineType;         // "Inline", "Flat", "V" = 0..2
extern const ChoiceCode gearBoxType;        // the eight on-track gear-box types = 0..7
extern const ChoiceCode demoCarType;        // "1", "2", "4", "5", "10", "11"
extern const ChoiceCode demoTurbo;          // "No" = 12, "Yes" = 13; any byte but 13 reads as "No"
extern const ChoiceCode demoDrivetrain;     // "Rear", "Front", "All" = 1..3
extern const ChoiceCode demoGearboxType;    // "H-pattern" ... "Paddle shift" = 1..5
}  // namespace choice_codes

}  // namespace gw
