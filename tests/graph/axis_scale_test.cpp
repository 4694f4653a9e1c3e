/*
 * Checks niceScale, which widens a data range to round tick steps and formats one label per tick.
 * Also checks groupedNumber, which prints a value with comma thousands separators and a fixed
 * number of decimals. Each table row is one range with the exact labels expected. The loop also
 * checks that the labels are distinct, that the scale covers the range, and that a non-negative
 * scale never starts below zero.
 */
#include <gtest/gtest.h>

#include <set>

#include "graph/axis_scale.h"

namespace gw {
namespace {

// One range fed to niceScale. nonNegative forbids a low end below zero, and labels lists the
// expected tick texts in order.
struct ScaleCase {
    const char* what;
    double min;
    double max;
    bool nonNegative;
    std::vector<std::string> labels;
};

// Runs as players make them; the short ones used to give repeated and negative labels.
const ScaleCase kCases[] = {
    {"a 3-second run", 0.0, 2.99, true, {"0", "1", "2", "3"}},
    {"a 120 km/h run", 1.0, 120.0, true, {"0", "50", "100", "150"}},
    {"a dyno pull", 2000.0, 6950.0, true, {"2,000", "3,000", "4,000", "5,000", "6,000", "7,000"}},
    {"speed held near 146 km/h", 145.2, 146.1, true, {"145.2", "145.4", "145.6", "145.8", "146.0", "146.2"}},
    {"the first 30 ms of a run", 0.0, 0.03, true, {"0.00", "0.01", "0.02", "0.03"}},
    {"one sample at time 0", 0.0, 0.0, true, {"0.0", "0.1", "0.2", "0.3", "0.4", "0.5"}},
    {"torque with engine braking", -30.0, 200.0, false, {"-50", "0", "50", "100", "150", "200"}},
    {"one RPM delta", -1.5, -1.5, false, {"-2.0", "-1.8", "-1.6", "-1.4", "-1.2", "-1.0"}},
};

// For 0..2.99 the step is 1 and the scale ends at 3. For 145.2..146.1 the step is 0.2, so the
// labels need one decimal to stay distinct. A single value at 0 still gets a 0..0.5 span.
TEST(AxisScale, RoundTicksWithLabelsThatNeverRepeatNorGoBelowZero) {
    for (const ScaleCase& c : kCases) {
        SCOPED_TRACE(c.what);
        const AxisScale scale = niceScale(c.min, c.max, c.nonNegative);
        std::vector<std::string> labels;
        for (const double tick : scale.ticks()) labels.push_back(scale.label(tick));
        EXPECT_EQ(labels, c.labels);
        // A set of the labels is as large as the list only when no two labels are equal.
        EXPECT_EQ(std::set<std::string>(labels.begin(), labels.end()).size(), labels.size());
        EXPECT_LE(scale.low, c.min);
        EXPECT_GE(scale.high, c.max);
        if (c.nonNegative) {
            EXPECT_GE(scale.low, 0.0);
        }
    }
}

TEST(AxisScale, GroupedNumbers) {
    EXPECT_EQ(groupedNumber(1234567.891, 2), "1,234,567.89");
    EXPECT_EQ(groupedNumber(-1234.0, 0), "-1,234");
    EXPECT_EQ(groupedNumber(999.0, 0), "999");
    // A value that rounds to zero at the given precision prints with no minus sign.
    EXPECT_EQ(groupedNumber(-0.0001, 1), "0.0");
    EXPECT_EQ(groupedNumber(-100000.0, 0), "-100,000");
}

}  // namespace
}  // namespace gw
