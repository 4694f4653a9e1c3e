/*
 * Maps list item indices to game byte codes and back for the editor pages' choice lists, each list
 * backed by a constant byte array defined here.
 */
#include "editors/choice_code.h"

#include <array>
#include <cstddef>

namespace gw {

int ChoiceCode::indexOf(std::uint8_t byte) const {
    // Linear search where the first matching position wins; a byte not in the list gives
    // otherIndex.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == byte) return static_cast<int>(i);
    }
    return otherIndex;
}

std::optional<std::uint8_t> ChoiceCode::byteOf(int index) const {
    // A negative index, as from a list with no selection, or one past the end gives no byte.
    if (index < 0 || static_cast<std::size_t>(index) >= bytes.size()) return std::nullopt;
    return bytes[static_cast<std::size_t>(index)];
}

namespace {
constexpr std::array<std::uint8_t, 4> kCarTypeDrivetrainBytes = {1, 2, 3, 4};
constexpr std::array<std::uint8_t, 3> kEngineTypeBytes = {0, 1, 2};
constexpr std::array<std::uint8_t, 8> kGearBoxTypeBytes = {0, 1, 2, 3, 4, 5, 6, 7};
constexpr std::array<std::uint8_t, 6> kDemoCarTypeBytes = {1, 2, 4, 5, 10, 11};
constexpr std::array<std::uint8_t, 2> kDemoTurboBytes = {12, 13};
constexpr std::array<std::uint8_t, 3> kDemoDrivetrainBytes = {1, 2, 3};
constexpr std::array<std::uint8_t, 5> kDemoGearboxTypeBytes = {1, 2, 3, 4, 5};
}  // namespace

namespace choice_codes {
const ChoiceCode carTypeDrivetrain{kCarTypeDrivetrainBytes};
const ChoiceCode engineType{kEngineTypeBytes};
const ChoiceCode gearBoxType{kGearBoxTypeBytes};
const ChoiceCode demoCarType{kDemoCarTypeBytes};
// Only this code has a fallback item; every other list keeps the default -1 and shows no selection
// for an unknown byte.
const ChoiceCode demoTurbo{kDemoTurboBytes, 0};
const ChoiceCode demoDrivetrain{kDemoDrivetrainBytes};
const ChoiceCode demoGearboxType{kDemoGearboxTypeBytes};
}  // namespace choice_codes

}  // namespace gw
