/*
 * Implements decimal fields: a value is rounded through its own fixed text, so the stored number
 * equals the shown one. The locale-independent formatting and parsing used for that are shared
 * with callers outside fields. Every write goes through normalised, and a change notifies only
 * when the stored value really differs.
 */
#include "fields/float_field.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string>

namespace gw {
namespace {

// 15 decimals is the clamp for both stored and shown decimals.
constexpr int kMaxDecimals = 15;

int clampDecimals(int decimals) { return std::clamp(decimals, 0, kMaxDecimals); }

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

}  // namespace

std::string formatFixed(double value, int decimals) {
    // Large enough for the widest double in fixed notation with the most decimals.
    std::array<char, 400> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::fixed, clampDecimals(decimals));
    // A conversion failure shows as "0".
    if (result.ec != std::errc{}) return "0";
    return {buffer.data(), result.ptr};
}

std::optional<double> parseDecimal(std::string_view text) {
    text = trimmed(text);
    // std::from_chars does not accept a leading '+', so one is stripped here. A second one, as in
    // "++1", is refused.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty() || text.front() == '+') return std::nullopt;
    std::string normal(text);
    // "1,5" becomes "1.5". "1,000.5" becomes "1.000.5" and fails, because parsing stops at the
    // second point.
    std::replace(normal.begin(), normal.end(), ',', '.');
    double value = 0.0;
    const char* end = normal.data() + normal.size();
    // In fixed format there is no exponent, so "1e3" stops at the 'e' and is refused by the end
    // check.
    const auto result = std::from_chars(normal.data(), end, value, std::chars_format::fixed);
    // std::from_chars reads "inf" and "nan" in any format, and the finiteness check refuses them.
    if (result.ec != std::errc{} || result.ptr != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

double roundToDecimals(double value, int decimals) {
    // Beyond 2^53 a double has no fraction left to round, and non-finite values have none at all.
    if (!std::isfinite(value) || std::fabs(value) >= 9007199254740992.0) return value;
    // Going through the shown text makes the value exactly the number the field shows, and the
    // nearest double to it.
    double rounded = 0.0;
    const std::string text = formatFixed(value, decimals);
    // For example, 1.23456 with 3 decimals gives the text "1.235", which parses back to the double
    // nearest 1.235.
    std::from_chars(text.data(), text.data() + text.size(), rounded, std::chars_format::fixed);
    return rounded;
}

FloatField::FloatField(std::string name, int decimals, double value)
    : Field(std::move(name), kKind), decimals_(clampDecimals(decimals)), displayDecimals_(decimals_) {
    value_ = normalised(value);
}

double FloatField::normalised(double value) const {
    // Rounding comes before the limits, so a limit with more decimals than the field's own is
    // stored as it is. With a maximum of 0.1234 and 3 decimals, 0.1239 rounds to 0.124 and is then
    // held at 0.1234.
    if (std::isnan(value)) value = 0.0;
    value = roundToDecimals(value, decimals_);
    if (minimum_ && value < *minimum_) value = *minimum_;
    if (maximum_ && value > *maximum_) value = *maximum_;
    // "-0.000" is no number a user would expect to see.
    if (value == 0.0) value = 0.0;
    return value;
}

void FloatField::setValue(double value) {
    const double next = normalised(value);
    // Equal values with the same sign send no notification.
    if (next == value_ && std::signbit(next) == std::signbit(value_)) return;
    value_ = next;
    notify(FieldChange::Value);
}

void FloatField::setDisplayDecimals(int decimals) {
    decimals = clampDecimals(decimals);
    if (displayDecimals_ == decimals) return;
    displayDecimals_ = decimals;
    notify(FieldChange::Text);
}

void FloatField::setMinimum(std::optional<double> minimum) { setLimits(minimum, maximum_); }

void FloatField::setMaximum(std::optional<double> maximum) { setLimits(minimum_, maximum); }

void FloatField::setLimits(std::optional<double> minimum, std::optional<double> maximum) {
    minimum_ = minimum;
    maximum_ = maximum;
    // Range is notified first. Value follows only when the new limits actually move the current
    // value.
    notify(FieldChange::Range);
    setValue(value_);
}

// The text uses the display decimals, which can differ from the decimals the value is rounded to.
std::string FloatField::text() const { return formatFixed(value_, displayDecimals_); }

// An unparsable text leaves the value unchanged and notifies nothing.
bool FloatField::setText(std::string_view text) {
    const auto parsed = parseDecimal(text);
    if (!parsed) return false;
    setValue(*parsed);
    return true;
}

}  // namespace gw
