/*
 * Checks the unit converters of the demo wheel page. A key-up in one size field recomputes its
 * partner field. Whole-number results round halves to even. A key-up in a field that has no
 * partner is reported as not handled.
 */
#include "editors/size_converters.h"

#include <gtest/gtest.h>

namespace gw {
namespace {

// One case: the field typed into, the value set there, the partner field that must change, and the
// value it must then hold.
struct ConverterCase {
    std::string_view typed;
    double value;
    std::string_view partner;
    double expected;
};

class SizeConverters : public ::testing::TestWithParam<ConverterCase> {};

TEST_P(SizeConverters, KeyUpRecomputesThePartner) {
    const ConverterCase& c = GetParam();
    DemoWheelFields fields;
    fields.findAs<FloatField>(c.typed)->setValue(c.value);
    ASSERT_TRUE(converterKeyUp(fields, c.typed));
    EXPECT_DOUBLE_EQ(fields.findAs<FloatField>(c.partner)->value(), c.expected);
}

// Traced from the cases: 15 inches times 0.0254 gives 0.381, and 7 J times 0.0127 gives 0.0889. A
// tyre height of 0.455 becomes 45.5, which rounds to 46, while 0.445 becomes 44.5, which rounds to
// 44.
INSTANTIATE_TEST_SUITE_P(Cases, SizeConverters,
                         ::testing::Values(ConverterCase{"veRimHeightInch", 15, "veRimHeightLFS", 0.381},
                                           ConverterCase{"veRimWidthJ", 7, "veRimWidthLFS", 0.0889},
                                           ConverterCase{"veRimHeightLFS", 0.19, "veRimHeightInch", 7.5},
                                           ConverterCase{"veRimWidthLFS", 0.1778, "veRimWidthJ", 14.0},
                                           ConverterCase{"veTyreWidthLFS", 0.185, "veTyreWidthMM", 185},
                                           ConverterCase{"veTyreWidthMM", 205, "veTyreWidthLFS", 0.205},
                                           ConverterCase{"veTyreHeightMM", 55, "veTyreHeightLFS", 0.55},
                                           ConverterCase{"veTyreHeightLFS", 0.455, "veTyreHeightMM", 46},
                                           ConverterCase{"veTyreHeightLFS", 0.445, "veTyreHeightMM", 44}));

TEST(SizeConverters, WholeNumbersRoundHalvesToEven) {
    EXPECT_EQ(tyreWidthMmFromLfs(0.1845), 184.0);
    EXPECT_EQ(tyreWidthMmFromLfs(0.1855), 186.0);
    EXPECT_EQ(tyreHeightRatioFromLfs(0.125), 12.0);
    EXPECT_EQ(tyreHeightRatioFromLfs(0.375), 38.0);
}

TEST(SizeConverters, KeyUpElsewhereDoesNothing) {
    DemoWheelFields fields;
    EXPECT_FALSE(converterKeyUp(fields, "veDemoXFGFrontTrack"));
}

}  // namespace
}  // namespace gw
