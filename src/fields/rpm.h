// Engine-speed conversion between the game's rad/s Singles and the revolutions per minute shown.
#pragma once

#include <cstdint>

namespace gw {

// The game value r (rad/s) shows as r * kRpmFactor; the factor is a Single (bits 0x4118C9EF).
inline constexpr float kRpmFactor = 9.5493F;

// r * kRpmFactor rounded to the nearest integer, halves to even.
std::int64_t rpmFromRadPerSec(float radPerSec);
// The Single nearest to n / kRpmFactor.
float radPerSecFromRpm(std::int64_t rpm);

// Nearest integer, halves to even (the rounding of every shown whole number); NaN gives 0 and
// values beyond the 64-bit range saturate.
std::int64_t roundHalfEven(double value);

}  // namespace gw
