#include "graph/axis_scale.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace gw {

namespace {

// Beyond this many steps a scale is unreadable anyway; it also keeps a degenerate step finite.
constexpr int kMostTicks = 50;

double niceStep(double span, int targetTicks) {
    const double raw = span / std::max(1, targetTicks);
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double factor : {1.0, 2.0, 5.0}) {
        if (raw <= factor * magnitude * (1.0 + 1e-9)) return factor * magnitude;
    }
    return 10.0 * magnitude;
}

}  // namespace

std::vector<double> AxisScale::ticks() const {
    std::vector<double> values;
    const double first = std::round(low / step);
    const double last = std::round(high / step);
    for (double k = first; k <= last && values.size() <= static_cast<std::size_t>(kMostTicks); k += 1.0) values.push_back(k * step);
    return values;
}

std::string AxisScale::label(double value) const { return groupedNumber(value, decimals); }

AxisScale niceScale(double min, double max, bool nonNegative, int targetTicks) {
    if (min > max) std::swap(min, max);
    if (nonNegative) {
        min = std::max(min, 0.0);
        max = std::max(max, 0.0);
    }
    double span = max - min;
    if (!(span > 0.0)) {
        // One value: a small range round it, so its neighbours' labels still differ.
        const double half = std::max(std::fabs(min) * 0.01, 0.5);
        min -= half;
        max += half;
        if (nonNegative) min = std::max(min, 0.0);
        span = max - min;
    }
    AxisScale scale;
    scale.step = niceStep(span, std::clamp(targetTicks, 1, kMostTicks));
    // A value that is a tick must not fall to the tick below by a rounding error of the division.
    scale.low = std::floor(min / scale.step + 1e-9) * scale.step;
    scale.high = std::ceil(max / scale.step - 1e-9) * scale.step;
    // ... nor the bound lie outside the value by that error.
    scale.low = std::min(scale.low, min);
    scale.high = std::max(scale.high, max);
    if (nonNegative) scale.low = std::max(scale.low, 0.0);
    if (scale.high <= scale.low) scale.high = scale.low + scale.step;
    scale.decimals = std::max(0, static_cast<int>(-std::floor(std::log10(scale.step) + 1e-9)));
    return scale;
}

std::string groupedNumber(double value, int decimals) {
    decimals = std::clamp(decimals, 0, 15);
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    std::string text = buffer;
    // "-0" and "-0.0" are zero.
    if (text.front() == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
    const std::size_t sign = text.front() == '-' ? 1 : 0;
    std::size_t digitsEnd = text.find('.');
    if (digitsEnd == std::string::npos) digitsEnd = text.size();
    for (std::size_t at = digitsEnd; at > sign + 3; at -= 3) text.insert(at - 3, 1, ',');
    return text;
}

}  // namespace gw
