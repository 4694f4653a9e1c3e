// The text form of float values in value files: the 10 bytes of an 80-bit x87 extended float in memory
// order, as 20 upper-case hexadecimal digits. Converted bit by bit, so it is exact on every platform
// whatever the width of long double.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace gw {

// Little-endian memory image of an 80-bit extended float: 64-bit mantissa with explicit integer bit,
// then 15-bit biased exponent and the sign in the top bit.
using ExtendedBytes = std::array<std::uint8_t, 10>;

// Exact: every double has an extended form.
ExtendedBytes toExtended(double value);

// Rounds the 64-bit mantissa to the nearest double, ties to even. Infinities and NaNs, and finite
// values beyond the range of double, give nothing.
std::optional<double> fromExtended(const ExtendedBytes& bytes);

// "0000000000000080FF3F" for 1.0.
std::string formatExtendedHex(double value);

enum class FloatTextStatus : std::uint8_t {
    Value,       // decoded from hexadecimal or read as a decimal number
    Unreadable,  // neither 20 hexadecimal digits nor a decimal number
};

struct FloatText {
    FloatTextStatus status = FloatTextStatus::Unreadable;
    double value = 0.0;
};

// Reads a float value as stored in a value file: exactly 20 hexadecimal digits are the 80-bit form
// (twenty decimal digits too: the form of 0.0 and of every value whose bytes show no letter, which
// files hold); any other text is a decimal number ("2", "1.5", "1e3") or unreadable. An empty text, a
// shorter or longer run of hexadecimal digits that is no decimal number, and an 80-bit value beyond
// the range of double are unreadable.
FloatText parseFloatText(std::string_view text);

}  // namespace gw
