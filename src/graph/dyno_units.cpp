/*
 * Turns a dyno sample into torque and power in both unit systems, formats the peak labels and the
 * axis caption, and picks a point colour by gear; the arithmetic stays in float.
 */
#include "graph/dyno_units.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace gw {

DynoValues dynoValues(float torque, float rpm, float y) {
    DynoValues values;
    // For example, 200 Nm at 5000 RPM gives 1,000,000 / 9548.8, about 104.7 kW and about 140.4
    // bhp. The labels round these to 105 and 140, and the torque to 148 lbft.
    values.kw = torque * rpm / kPowerDivisor;
    values.bhp = values.kw * kBhpPerKw;
    values.nm = y;
    values.lbft = y * kLbftPerNm;
    return values;
}

std::string roundedText(float value) {
    if (std::isnan(value)) return "0";
    // The default rounding mode is to nearest with halves to even.
    const double rounded = std::nearbyint(static_cast<double>(value));
    // 9e18 lies below the int64 maximum of about 9.22e18, so the cast stays defined; infinities
    // end up at plus or minus 9e18.
    constexpr double kLimit = 9.0e18;
    const double clamped = std::fmax(-kLimit, std::fmin(kLimit, rounded));
    return std::to_string(static_cast<std::int64_t>(clamped));
}

std::string maxTorqueText(const DynoValues& values, float x) {
    return "Max Tq: " + roundedText(values.nm) + " Nm (" + roundedText(values.lbft) + " lbft) @ " +
           roundedText(x) + " RPM";
}

std::string maxPowerText(const DynoValues& values, float x) {
    return "Max HP: " + roundedText(values.kw) + " kW (" + roundedText(values.bhp) + " bhp) @ " +
           roundedText(x) + " RPM";
}

std::string_view unitCaption(bool si) { return si ? "Torque (Nm), Power (kW)" : "Torque (lbft), Power (BHP)"; }

ChartColour gearColour(std::optional<int> gear) {
    static constexpr std::array<ChartColour, 5> kByGear = {chart_colour::Red, chart_colour::Purple,
                                                          chart_colour::Green, chart_colour::Aqua,
                                                          chart_colour::Blue};
    // Gear 1 maps to index 0; gear 0, negative gears and gears above 5 are black.
    if (!gear || *gear < 1 || *gear > static_cast<int>(kByGear.size())) return chart_colour::Black;
    return kByGear[static_cast<std::size_t>(*gear - 1)];
}

}  // namespace gw
