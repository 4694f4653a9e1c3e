// Value rules of the field kinds: rounding, limits, clamping, selection and colour values.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "fields/choice_field.h"
#include "fields/colour_field.h"
#include "fields/float_field.h"
#include "fields/int_field.h"
#include "fields/rpm.h"

namespace gw {
namespace {

// One row of the FloatRules table. It holds a FloatField's decimals and optional limits, the value
// passed to setValue, and the exact double expected back. what labels the row in failure output.
struct FloatCase {
    const char* what;
    int decimals;
    std::optional<double> minimum;
    std::optional<double> maximum;
    double given;
    double expected;
};

class FloatRules : public ::testing::TestWithParam<FloatCase> {};

// Each row checks the value after setValue. For example, the turbo row gives 0.001, which at three
// decimals holds 0.0, and the minimum of 0.01 then lifts it to 0.01.
TEST_P(FloatRules, RoundsThenLimits) {
    const FloatCase& c = GetParam();
    FloatField field("veTest", c.decimals);
    field.setLimits(c.minimum, c.maximum);
    field.setValue(c.given);
    EXPECT_EQ(field.value(), c.expected) << c.what;
    // Negative zero compares equal to 0.0, so signbit catches it separately. The -0.0004 row
    // rounds to -0.000 and must come back as plain zero.
    EXPECT_FALSE(std::signbit(field.value()) && field.value() == 0.0) << c.what << ": negative zero";
}

// An empty optional leaves that side of the range unlimited.
constexpr auto kNone = std::nullopt;
// Worked rows: at zero decimals 2.5 gives 2 and 3.5 gives 4 (half to even). 7 * 0.0127 at four
// decimals gives 0.0889. NaN becomes 0. 1e20 passes unchanged when there are no limits, while
// infinity is clamped to the maximum of 100.
INSTANTIATE_TEST_SUITE_P(
    Cases, FloatRules,
    ::testing::Values(FloatCase{"toe-in keeps three decimals", 3, kNone, kNone, 0.0123456, 0.012},
                      FloatCase{"stored as the nearest double of the shown number", 3, kNone, kNone, 0.15000001, 0.15},
                      FloatCase{"no limits, no clamping", 3, kNone, kNone, -12345.6789, -12345.679},
                      FloatCase{"a Single read from the game", 3, kNone, kNone, static_cast<double>(1.417F), 1.417},
                      FloatCase{"rear rim width default", 3, kNone, kNone, 0.1778, 0.178},
                      FloatCase{"four decimals of the converters", 4, kNone, kNone, 7 * 0.0127, 0.0889},
                      FloatCase{"whole numbers: halves to even", 0, kNone, kNone, 2.5, 2.0},
                      FloatCase{"whole numbers: halves to even, upwards", 0, kNone, kNone, 3.5, 4.0},
                      FloatCase{"tiny negative shows as zero", 3, kNone, kNone, -0.0004, 0.0},
                      FloatCase{"huge values are left alone", 3, kNone, kNone, 1e20, 1e20},
                      FloatCase{"NaN becomes zero", 3, kNone, kNone, std::nan(""), 0.0},
                      FloatCase{"turbo speed lower limit", 3, 0.01, kNone, 0.001, 0.01},
                      FloatCase{"muffler below zero", 3, 0.0, kNone, -1.0, 0.0},
                      FloatCase{"gravity above its limit", 3, -100.0, 100.0, 150.0, 100.0},
                      FloatCase{"gravity below its limit", 3, -100.0, 100.0, -150.0, -100.0},
                      FloatCase{"infinity meets the limit", 3, -100.0, 100.0,
                                std::numeric_limits<double>::infinity(), 100.0}));

// text() always uses a dot and the display decimals. setText trims spaces and takes a leading plus
// or a decimal comma, then rounds to the stored three decimals. So "+3.1239" holds 3.124 even
// though one decimal is displayed.
TEST(FloatField, TextIsTheShownNumberWhateverTheLocale) {
    FloatField field("veTest", 3);
    field.setValue(1.5);
    EXPECT_EQ(field.text(), "1.500");
    field.setDisplayDecimals(1);
    EXPECT_EQ(field.text(), "1.5");

    EXPECT_TRUE(field.setText(" 2,25 "));
    EXPECT_EQ(field.value(), 2.25);
    EXPECT_TRUE(field.setText("+3.1239"));
    EXPECT_EQ(field.value(), 3.124);
    // Empty text, letters, a bare sign, trailing characters, "nan", exponent notation and a
    // doubled sign all return false and keep 3.124.
    for (const char* bad : {"", "abc", "-", "1.5x", "nan", "1e3", "++1"}) {
        EXPECT_FALSE(field.setText(bad)) << bad;
        EXPECT_EQ(field.value(), 3.124) << bad;
    }
}

// The constructor's third argument is the start value, 50.0. Lowering the maximum below it clamps
// the held value at once.
TEST(FloatField, ChangingALimitReappliesIt) {
    FloatField field("veTest", 3, 50.0);
    field.setMaximum(10.0);
    EXPECT_EQ(field.value(), 10.0);
}

// given is 64-bit so rows can pass values beyond int, which lets the saturation row exercise the
// conversion.
struct IntCase {
    const char* what;
    std::optional<int> minimum;
    std::optional<int> maximum;
    std::int64_t given;
    int expected;
};

class IntRules : public ::testing::TestWithParam<IntCase> {};

TEST_P(IntRules, Clamps) {
    const IntCase& c = GetParam();
    IntField field("seTest", c.minimum, c.maximum, 1, 0);
    field.setValue(c.given);
    EXPECT_EQ(field.value(), c.expected) << c.what;
    // clamp must give the same result as setValue for every row.
    EXPECT_EQ(field.clamp(c.given), c.expected) << c.what;
}

// A minimum of 0 leaves -3 unchanged, while minimums of 10 and -1 do clamp. With no range, 2^40
// saturates to the largest int.
INSTANTIATE_TEST_SUITE_P(
    Cases, IntRules,
    ::testing::Values(IntCase{"gears above the maximum", 0, 9, 10, 9}, IntCase{"gears at the maximum", 0, 9, 9, 9},
                      IntCase{"a lower bound of 0 does not clamp", 0, 9, -3, -3},
                      IntCase{"capacity below its lower bound", 10, 65000, 5, 10},
                      IntCase{"capacity above its upper bound", 100, 65000, 70000, 65000},
                      IntCase{"start gear below -1", -1, 9, -5, -1},
                      IntCase{"no range: kept", kNone, kNone, 123456789, 123456789},
                      IntCase{"no range: saturates to 32 bits", kNone, kNone, std::int64_t{1} << 40,
                              std::numeric_limits<int>::max()}));

// Raising the maximum back to 16 does not restore 12: the clamped 8 is what the field holds.
TEST(IntField, RangeChangesReclampAtOnce) {
    IntField cylinders("seCylinders", 0, 16, 1, 12);
    cylinders.setMaximum(8);
    EXPECT_EQ(cylinders.value(), 8);
    cylinders.setMaximum(16);
    EXPECT_EQ(cylinders.value(), 8);
}

// setRoundedValue rounds half to even, so 2.5 gives 2 and 3.5 gives 4. -0.6 becomes -1, and NaN
// becomes 0.
TEST(IntField, RoundedValuesGoHalfToEven) {
    IntField field("seTest", kNone, kNone);
    field.setRoundedValue(2.5);
    EXPECT_EQ(field.value(), 2);
    field.setRoundedValue(3.5);
    EXPECT_EQ(field.value(), 4);
    field.setRoundedValue(-0.6);
    EXPECT_EQ(field.value(), -1);
    field.setRoundedValue(std::nan(""));
    EXPECT_EQ(field.value(), 0);
}

// setText trims spaces and clamps what it parses, so "100000" is accepted as 99000. Decimals and
// letters return false, and text() still shows 99000 afterwards.
TEST(IntField, TextTakesWholeNumbersOnly) {
    IntField field("seTest", 0, 99000, 100, 0);
    EXPECT_TRUE(field.setText(" 7000 "));
    EXPECT_EQ(field.value(), 7000);
    EXPECT_TRUE(field.setText("100000"));
    EXPECT_EQ(field.value(), 99000);
    for (const char* bad : {"", "1.5", "x", "12a"}) EXPECT_FALSE(field.setText(bad)) << bad;
    EXPECT_EQ(field.text(), "99000");
}

// Any index outside 0 to size minus one, negative or 255 alike, stores -1, and selectedText is
// then nullopt. The constructor applies the same rule, and indexOf is case sensitive.
TEST(ChoiceField, IndexOutsideTheItemsMeansNoSelection) {
    ChoiceField field("cbEngineType", {"Inline", "Flat", "V"}, 1);
    EXPECT_EQ(field.selectedText(), "Flat");
    for (int index : {3, 255, -2}) {
        // Resetting to 1 each pass makes every out-of-range index a change from a valid selection.
        field.setIndex(1);
        field.setIndex(index);
        EXPECT_EQ(field.index(), -1) << index;
        EXPECT_EQ(field.selectedText(), std::nullopt);
    }
    EXPECT_EQ(field.indexOf("V"), 2);
    EXPECT_EQ(field.indexOf("v"), -1);
    EXPECT_EQ(ChoiceField("cbX", {"a"}, 4).index(), -1);
}

// The start colour is 0xC0C0C0. makeColour puts red in the low byte, so (0x10, 0x20, 0x30) packs
// to 0x302010. setColour keeps only the low three bytes: -1 gives 0xFFFFFF and 0x7F123456 gives
// 0x123456.
TEST(ColourField, KeepsTheThreeColourBytes) {
    ColourField panel("pcFrontOuter1");
    EXPECT_EQ(panel.colour(), 0xC0C0C0U);
    panel.setColour(makeColour(0x10, 0x20, 0x30));
    EXPECT_EQ(panel.colour(), 0x302010U);
    EXPECT_EQ(colourRed(panel.colour()), 0x10);
    EXPECT_EQ(colourGreen(panel.colour()), 0x20);
    EXPECT_EQ(colourBlue(panel.colour()), 0x30);
    panel.setColour(-1);
    EXPECT_EQ(panel.colour(), 0xFFFFFFU);
    panel.setColour(0x7F123456);
    EXPECT_EQ(panel.colour(), 0x123456U);
}

// rpmFromRadPerSec returns whole rpm, so 104.71 gives 1000. radPerSecFromRpm divides in double by
// kRpmFactor and then narrows to float, and 8000 gives about 837.7578. roundHalfEven saturates
// infinity to the largest int64.
TEST(Rpm, ConvertsTheGameAngularSpeed) {
    EXPECT_EQ(rpmFromRadPerSec(104.71F), 1000);
    EXPECT_EQ(rpmFromRadPerSec(837.76F), 8000);
    EXPECT_EQ(rpmFromRadPerSec(418.84F), 4000);
    EXPECT_EQ(rpmFromRadPerSec(0.0F), 0);
    EXPECT_NEAR(radPerSecFromRpm(8000), 837.7578F, 0.0001F);
    EXPECT_EQ(radPerSecFromRpm(1000), static_cast<float>(1000.0 / static_cast<double>(kRpmFactor)));
    EXPECT_EQ(roundHalfEven(0.5), 0);
    EXPECT_EQ(roundHalfEven(1.5), 2);
    EXPECT_EQ(roundHalfEven(std::numeric_limits<double>::infinity()), std::numeric_limits<std::int64_t>::max());
}

}  // namespace
}  // namespace gw
