#include "fields/rpm.h"

#include <cmath>
#include <limits>

namespace gw {

std::int64_t roundHalfEven(double value) {
    if (std::isnan(value)) return 0;
    constexpr double kLimit = 9223372036854775807.0;
    if (value >= kLimit) return std::numeric_limits<std::int64_t>::max();
    if (value <= -kLimit) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(std::nearbyint(value));
}

std::int64_t rpmFromRadPerSec(float radPerSec) {
    // The product of two Singles is exact in a double, so only the final rounding happens.
    return roundHalfEven(static_cast<double>(radPerSec) * static_cast<double>(kRpmFactor));
}

float radPerSecFromRpm(std::int64_t rpm) {
    return static_cast<float>(static_cast<double>(rpm) / static_cast<double>(kRpmFactor));
}

}  // namespace gw
