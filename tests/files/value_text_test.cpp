/*
 * Checks that integer and boolean text parses to the expected value or to nullopt when rejected,
 * and that both format back to text. Empty text reads as 0 or false, and surrounding spaces are
 * ignored. A single sign is allowed, but anything past the 32-bit range, a fraction, a hex prefix
 * or trailing characters is rejected.
 */
#include "files/value_text.h"

#include <gtest/gtest.h>

#include <optional>

namespace gw {
namespace {

TEST(ValueText, Integers) {
    struct Case {
        const char* text;
        std::optional<std::int32_t> expected;
    };
    const Case cases[] = {
        {"2000", 2000},       {"-1", -1},          {"+7", 7},          {"", 0},
        {" 12 ", 12},         {"12632256", 12632256}, {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", std::nullopt},  // beyond 32 bits
        {"1.5", std::nullopt},  {"12abc", std::nullopt}, {"abc", std::nullopt}, {"--1", std::nullopt},
        {"+-1", std::nullopt},  {"0x10", std::nullopt},  {"+", std::nullopt},   {"1 2", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // SCOPED_TRACE above names the failing input, since every case shares this one assertion.
        EXPECT_EQ(parseIntegerText(c.text), c.expected);
    }
    EXPECT_EQ(formatInteger(-1), "-1");
    EXPECT_EQ(formatInteger(12632256), "12632256");
}

TEST(ValueText, BooleansInEveryAcceptedSpelling) {
    struct Case {
        const char* text;
        std::optional<bool> expected;
    };
    // Any integer other than 0 counts as true, including -1 and 42; single letters Y and N are
    // accepted but T is not.
    const Case cases[] = {
        {"TRUE", true},   {"true", true},   {"True", true},  {"YES", true},    {"yes", true},  {"Y", true},
        {"y", true},      {"FALSE", false}, {"false", false}, {"NO", false},   {"No", false},  {"N", false},
        {"n", false},     {"1", true},      {"-1", true},     {"42", true},    {"0", false},   {"", false},
        {"maybe", std::nullopt}, {"T", std::nullopt}, {"yess", std::nullopt}, {"1.0", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseBooleanText(c.text), c.expected);
    }
    // Formatting always gives the upper-case spelling, whichever spelling was parsed.
    EXPECT_EQ(formatBoolean(true), "TRUE");
    EXPECT_EQ(formatBoolean(false), "FALSE");
}

}  // namespace
}  // namespace gw
