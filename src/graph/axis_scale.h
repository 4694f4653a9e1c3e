// Axis scales for the chart: round bounds and steps that hold the data, and tick labels that never
// repeat ("#,##0" from a step of 1 up, one decimal more for each tenth below that).
#pragma once

#include <string>
#include <vector>

namespace gw {

struct AxisScale {
    double low = 0.0;
    double high = 1.0;
    double step = 0.2;
    // Digits after the point that the step needs.
    int decimals = 1;

    std::vector<double> ticks() const;
    std::string label(double value) const;
    friend bool operator==(const AxisScale&, const AxisScale&) = default;
};

// The smallest scale of 1, 2 or 5 times a power of ten per step, with about `targetTicks` steps, whose
// bounds are ticks and hold [min, max]. A quantity that cannot be negative never gets a bound below 0,
// even when a single value has to be widened into a range. `min` and `max` must be finite.
AxisScale niceScale(double min, double max, bool nonNegative, int targetTicks = 5);

// `value` with `decimals` digits after the point and thousands grouped by commas ("12,345.5").
std::string groupedNumber(double value, int decimals);

}  // namespace gw
