#include "files/extended_float.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace gw {
namespace {

struct Example {
    double value;
    const char* text;
};

// Values of the value-file format description and of its engine and car-type examples.
const Example kExamples[] = {
    {1.0, "0000000000000080FF3F"},    {8.0, "00000000000000800240"},   {0.5, "0000000000000080FE3F"},
    {-1.0, "0000000000000080FFBF"},   {0.0, "00000000000000000000"},   {0.15, "0098999999999999FC3F"},
    {1.5, "00000000000000C0FF3F"},    {2000.0, "00000000000000FA0940"}, {0.25, "0000000000000080FD3F"},
    {-0.0, "00000000000000000080"},
};

TEST(ExtendedFloat, EncodesAndDecodesEveryExampleExactly) {
    for (const Example& example : kExamples) {
        SCOPED_TRACE(example.text);
        EXPECT_EQ(formatExtendedHex(example.value), example.text);
        const FloatText parsed = parseFloatText(example.text);
        ASSERT_EQ(parsed.status, FloatTextStatus::Value);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(parsed.value), std::bit_cast<std::uint64_t>(example.value));
    }
}

TEST(ExtendedFloat, RoundTripsDoublesBitForBitIncludingSubnormalsAndExtremes) {
    std::mt19937_64 random(20240521);
    std::vector<double> values = {std::numeric_limits<double>::denorm_min(), -std::numeric_limits<double>::denorm_min(),
                                  std::numeric_limits<double>::min(),       std::numeric_limits<double>::max(),
                                  -std::numeric_limits<double>::max(),      9.81,
                                  1e-310,                                   123456.789};
    for (int i = 0; i < 20000; ++i) {
        const double value = std::bit_cast<double>(random());
        if (std::isfinite(value)) values.push_back(value);
    }
    for (double value : values) {
        const std::optional<double> back = fromExtended(toExtended(value));
        ASSERT_TRUE(back.has_value()) << value;
        ASSERT_EQ(std::bit_cast<std::uint64_t>(*back), std::bit_cast<std::uint64_t>(value)) << value;
    }
}

#if LDBL_MANT_DIG == 64
// Where long double is the x87 format, the hardware's own conversions are the reference.
TEST(ExtendedFloat, AgreesWithTheHardwareExtendedFormat) {
    std::mt19937_64 random(7);
    for (int i = 0; i < 20000; ++i) {
        const double value = std::bit_cast<double>(random());
        if (!std::isfinite(value)) continue;
        const long double wide = value;
        ExtendedBytes expected{};
        std::memcpy(expected.data(), &wide, expected.size());
        ASSERT_EQ(toExtended(value), expected) << value;
    }
    // Narrowing: random 64-bit mantissas over the whole double range and the subnormal edge.
    for (int i = 0; i < 20000; ++i) {
        ExtendedBytes bytes{};
        const std::uint64_t mantissa = random() | (std::uint64_t{1} << 63);
        const auto exponent = static_cast<std::uint16_t>(16383 - 1080 + static_cast<int>(random() % 2200));
        std::memcpy(bytes.data(), &mantissa, 8);
        bytes[8] = static_cast<std::uint8_t>(exponent & 0xFF);
        bytes[9] = static_cast<std::uint8_t>(exponent >> 8);
        long double wide = 0;
        std::memcpy(&wide, bytes.data(), bytes.size());
        const double expected = static_cast<double>(wide);
        const std::optional<double> decoded = fromExtended(bytes);
        if (!std::isfinite(expected)) {
            EXPECT_FALSE(decoded.has_value());
            continue;
        }
        ASSERT_TRUE(decoded.has_value());
        ASSERT_EQ(std::bit_cast<std::uint64_t>(*decoded), std::bit_cast<std::uint64_t>(expected));
    }
}
#endif

TEST(ExtendedFloat, RoundsTheLongMantissaToNearestEven) {
    // 1 + 2^-53 lies exactly between 1 and the next double: ties go to the even mantissa, 1.0.
    EXPECT_EQ(parseFloatText("0004000000000080FF3F").value, 1.0);
    // 1 + 3 * 2^-53 lies between 1 + 2^-52 and 1 + 2^-51: the even one is 1 + 2^-51.
    EXPECT_EQ(parseFloatText("000C000000000080FF3F").value, 1.0 + std::ldexp(1.0, -51));
    // Just above the tie rounds up.
    EXPECT_EQ(parseFloatText("0104000000000080FF3F").value, 1.0 + std::ldexp(1.0, -52));
    // All ones rounds up into the next power of two.
    EXPECT_EQ(parseFloatText("FFFFFFFFFFFFFFFFFF3F").value, 2.0);
}

struct ReadCase {
    const char* text;
    FloatTextStatus status;
    double value;
};

// Exactly 20 hexadecimal digits are the 80-bit form; anything else is a decimal number or refused. A
// whole number or a text of hex letters used to read as a "too short" 80-bit value 0, silently.
TEST(ExtendedFloat, ReadingRules) {
    const ReadCase cases[] = {
        {"0000000000000080ff3f", FloatTextStatus::Value, 1.0},      // lower-case hex
        {"00000000000000000000", FloatTextStatus::Value, 0.0},      // twenty decimal digits: still the 80-bit form
        {"2", FloatTextStatus::Value, 2.0},                         // whole numbers are decimals
        {"15", FloatTextStatus::Value, 15.0},
        {"100", FloatTextStatus::Value, 100.0},
        {"2000", FloatTextStatus::Value, 2000.0},
        {"1e3", FloatTextStatus::Value, 1000.0},
        {"1.5", FloatTextStatus::Value, 1.5},
        {"-2.25", FloatTextStatus::Value, -2.25},
        {"+7", FloatTextStatus::Value, 7.0},
        {"1,5", FloatTextStatus::Value, 1.5},                       // comma as separator
        {"12.5e1", FloatTextStatus::Value, 125.0},
        {"123456789012345678901", FloatTextStatus::Value, 123456789012345678901.0},  // 21 digits: decimal
        {"", FloatTextStatus::Unreadable, 0.0},                     // empty is no value
        {"abc", FloatTextStatus::Unreadable, 0.0},                  // hex letters, but not 20 of them
        {"0000000000000080FF3F77", FloatTextStatus::Unreadable, 0.0},        // 22 digits: no tail ignored
        {"0000000000000080FF3F00000000", FloatTextStatus::Unreadable, 0.0},  // 28 digits
        {"0000000000000800240", FloatTextStatus::Value, 800240.0},  // 19 digits: a decimal, no hex with a zero added
        {"000000000000080024A", FloatTextStatus::Unreadable, 0.0},  // 19 digits, a letter among them: neither
        {"000000000000C0FF7F", FloatTextStatus::Unreadable, 0.0},
        {"xyz", FloatTextStatus::Unreadable, 0.0},
        {"1.5.5", FloatTextStatus::Unreadable, 0.0},
        {"0000000000000080FG3F", FloatTextStatus::Unreadable, 0.0}, // bad digit, no number
        {"inf", FloatTextStatus::Unreadable, 0.0},
        {"nan", FloatTextStatus::Unreadable, 0.0},
        {"1e999", FloatTextStatus::Unreadable, 0.0},
        {"0000000000000080FF7F", FloatTextStatus::Unreadable, 0.0}, // infinity has no field value
        {"0000000000000080FF43", FloatTextStatus::Unreadable, 0.0}, // 2^1024: beyond double
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.text);
        const FloatText parsed = parseFloatText(c.text);
        EXPECT_EQ(parsed.status, c.status);
        EXPECT_EQ(parsed.value, c.value);
    }
}

TEST(ExtendedFloat, ExtendedDenormalsAndUnnormalsDecodeByValue) {
    // Exponent field 0 with a tiny mantissa is far below double's range: zero.
    EXPECT_EQ(parseFloatText("01000000000000000000").value, 0.0);
    // An unnormal (integer bit clear, exponent of 1.0) still means mantissa * 2^(e - 63): 0.5.
    EXPECT_EQ(parseFloatText("0000000000000040FF3F").value, 0.5);
}

}  // namespace
}  // namespace gw
