// The dyno's arithmetic and texts: power from torque and engine speed, the imperial units, the peak
// label texts and the left-axis caption. Everything is Single, as the chart's numbers are.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "graph/chart_model.h"

namespace gw {

inline constexpr float kPowerDivisor = 9548.8f;  // Nm x RPM / kW
inline constexpr float kBhpPerKw = 1.34102209f;
inline constexpr float kLbftPerNm = 0.7375621492772656f;

struct DynoValues {
    float nm = 0.0f;
    float lbft = 0.0f;
    float kw = 0.0f;
    float bhp = 0.0f;
};

// Power from the shown torque and engine speed; the torque values from the chart's Y.
DynoValues dynoValues(float torque, float rpm, float y);

// Nearest integer, halves to even, without separators ("-3", "148"). Values beyond the integer range
// are clamped and a NaN gives "0", so a garbage reading never makes an unreadable label.
std::string roundedText(float value);

// "Max Tq: 200 Nm (148 lbft) @ 5000 RPM" and "Max HP: 105 kW (140 bhp) @ 5000 RPM".
std::string maxTorqueText(const DynoValues& values, float x);
std::string maxPowerText(const DynoValues& values, float x);

// "Torque (Nm), Power (kW)" or "Torque (lbft), Power (BHP)".
std::string_view unitCaption(bool si);

// 1 red, 2 purple, 3 green, 4 aqua, 5 blue; anything else, and an unknown gear, black.
ChartColour gearColour(std::optional<int> gear);

}  // namespace gw
