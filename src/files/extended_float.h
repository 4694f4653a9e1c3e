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
    TooShort,    // hexadecimal digits only, but fewer than 10 bytes of them: the caller's default applies
    Unreadable,  // neither 20 hexadecimal digits nor a decimal number
};

struct FloatText {
    FloatTextStatus status = FloatTextStatus::Unreadable;
    double value = 0.0;
};

// Reads a float value as stored in a value file. An odd number of characters is read with a "0" in
// front; the first 10 pairs are decoded as hexadecimal bytes. Any pair among them that is not
// hexadecimal makes the whole text be read as a decimal number ("1.5") instead.
FloatText parseFloatText(std::string_view text);

}  // namespace gw
