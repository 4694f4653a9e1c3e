#include "files/extended_float.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <tuple>

namespace gw {

namespace {

constexpr int kExtendedBias = 16383;
constexpr int kDoubleBias = 1023;
constexpr std::uint64_t kIntegerBit = std::uint64_t{1} << 63;
constexpr std::uint16_t kExtendedMaxExponent = 0x7FFF;

struct ExtendedParts {
    bool negative = false;
    std::uint16_t exponent = 0;  // biased, 15 bits
    std::uint64_t mantissa = 0;  // explicit integer bit in bit 63
};

ExtendedBytes pack(const ExtendedParts& parts) {
    ExtendedBytes bytes{};
    for (std::size_t i = 0; i < 8; ++i) {
        bytes[i] = static_cast<std::uint8_t>(parts.mantissa >> (8 * i));
    }
    std::uint16_t top = static_cast<std::uint16_t>(parts.exponent | (parts.negative ? 0x8000U : 0U));
    bytes[8] = static_cast<std::uint8_t>(top & 0xFFU);
    bytes[9] = static_cast<std::uint8_t>(top >> 8);
    return bytes;
}

ExtendedParts unpack(const ExtendedBytes& bytes) {
    ExtendedParts parts;
    for (std::size_t i = 0; i < 8; ++i) {
        parts.mantissa |= std::uint64_t{bytes[i]} << (8 * i);
    }
    std::uint16_t top = static_cast<std::uint16_t>(bytes[8] | (bytes[9] << 8));
    parts.negative = (top & 0x8000U) != 0;
    parts.exponent = static_cast<std::uint16_t>(top & 0x7FFFU);
    return parts;
}

// value >> shift, rounded to nearest with ties to even; any shift count.
std::uint64_t shiftRightRounded(std::uint64_t value, int shift) {
    if (shift <= 0) return value;
    if (shift > 64) return 0;
    std::uint64_t kept = shift == 64 ? 0 : value >> shift;
    std::uint64_t half = std::uint64_t{1} << (shift - 1);
    std::uint64_t rest = shift == 64 ? value : value & ((std::uint64_t{1} << shift) - 1);
    if (rest > half || (rest == half && (kept & 1U) != 0)) ++kept;
    return kept;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::optional<double> parseDecimal(std::string_view text);

}  // namespace

ExtendedBytes toExtended(double value) {
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    const int exponent = static_cast<int>((bits >> 52) & 0x7FFU);
    ExtendedParts parts;
    parts.negative = (bits >> 63) != 0;
    if (exponent == 0x7FF) {
        parts.exponent = kExtendedMaxExponent;
        parts.mantissa = kIntegerBit | (fraction << 11);
    } else if (exponent != 0) {
        parts.exponent = static_cast<std::uint16_t>(exponent - kDoubleBias + kExtendedBias);
        parts.mantissa = kIntegerBit | (fraction << 11);
    } else if (fraction != 0) {
        // Subnormal double: normal in the wider exponent range. The value is fraction * 2^-1074.
        const int top = static_cast<int>(std::bit_width(fraction)) - 1;
        parts.exponent = static_cast<std::uint16_t>(top - 1074 + kExtendedBias);
        parts.mantissa = fraction << (63 - top);
    }
    return pack(parts);
}

std::optional<double> fromExtended(const ExtendedBytes& bytes) {
    const ExtendedParts parts = unpack(bytes);
    if (parts.exponent == kExtendedMaxExponent) return std::nullopt;
    const std::uint64_t sign = parts.negative ? std::uint64_t{1} << 63 : 0;
    if (parts.mantissa == 0) return std::bit_cast<double>(sign);

    // Value = mantissa * 2^(e - 63). Extended denormals (and the unnormals some writers produce) use
    // the exponent 1 - bias; normalising makes bit 63 the leading one.
    int e = (parts.exponent == 0 ? 1 : parts.exponent) - kExtendedBias;
    std::uint64_t mantissa = parts.mantissa;
    const int leadingZeros = std::countl_zero(mantissa);
    mantissa <<= leadingZeros;
    e -= leadingZeros;

    if (e > kDoubleBias) return std::nullopt;
    std::uint64_t bits = 0;
    if (e >= 1 - kDoubleBias) {
        // A carry out of the 53 bits lands in the exponent field, which is the right result, up to
        // infinity for the largest values.
        const std::uint64_t rounded = shiftRightRounded(mantissa, 11);
        bits = (static_cast<std::uint64_t>(e + kDoubleBias) << 52) + (rounded - (std::uint64_t{1} << 52));
        if ((bits >> 52) >= 0x7FF) return std::nullopt;
    } else {
        // Subnormal result; a carry to 2^52 becomes the smallest normal number by itself.
        bits = shiftRightRounded(mantissa, 11 + (1 - kDoubleBias - e));
    }
    return std::bit_cast<double>(bits | sign);
}

std::string formatExtendedHex(double value) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    const ExtendedBytes bytes = toExtended(value);
    std::string text;
    text.reserve(20);
    for (std::uint8_t byte : bytes) {
        text.push_back(kDigits[byte >> 4]);
        text.push_back(kDigits[byte & 0x0FU]);
    }
    return text;
}

FloatText parseFloatText(std::string_view text) {
    constexpr std::size_t kHexDigits = 2 * std::tuple_size_v<ExtendedBytes>;
    const bool extended =
        text.size() == kHexDigits && std::all_of(text.begin(), text.end(), [](char c) { return hexDigit(c) >= 0; });
    if (!extended) {
        if (std::optional<double> decimal = parseDecimal(text)) return {FloatTextStatus::Value, *decimal};
        return {FloatTextStatus::Unreadable, 0.0};
    }
    ExtendedBytes bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<std::uint8_t>(hexDigit(text[2 * i]) * 16 + hexDigit(text[2 * i + 1]));
    }
    if (std::optional<double> value = fromExtended(bytes)) return {FloatTextStatus::Value, *value};
    return {FloatTextStatus::Unreadable, 0.0};
}

namespace {

// A decimal number with a point (or a lone comma) as separator and an optional exponent, surrounded by
// optional blanks. Nothing for anything else, including infinities and NaNs.
std::optional<double> parseDecimal(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    std::string number(text);
    // from_chars takes a minus but no plus sign.
    if (!number.empty() && number.front() == '+') {
        number.erase(0, 1);
        if (!number.empty() && (number.front() == '+' || number.front() == '-')) return std::nullopt;
    }
    if (number.empty()) return std::nullopt;
    // Files written where the decimal separator is a comma hold "1,5"; take it when there is no point.
    if (number.find('.') == std::string::npos) {
        const std::size_t comma = number.find(',');
        if (comma != std::string::npos && number.find(',', comma + 1) == std::string::npos) number[comma] = '.';
    }
    double value = 0.0;
    const char* first = number.data();
    const char* last = number.data() + number.size();
    auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
    if (error != std::errc{} || end != last || !std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace

}  // namespace gw
