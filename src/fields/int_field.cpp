#include "fields/int_field.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <string>

#include "fields/rpm.h"

namespace gw {

IntField::IntField(std::string name, std::optional<int> minimum, std::optional<int> maximum, int step,
                   int value)
    : Field(std::move(name), kKind), minimum_(minimum), maximum_(maximum), step_(step) {
    value_ = static_cast<int>(clamp(value));
}

std::int64_t IntField::clamp(std::int64_t value) const {
    if (maximum_ && value > *maximum_) value = *maximum_;
    // A lower bound of 0 leaves values below it alone: the spin fields of the editor pages have
    // always behaved so, and value files written by them may rely on it.
    if (minimum_ && *minimum_ != 0 && value < *minimum_) value = *minimum_;
    return std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
}

void IntField::setValue(std::int64_t value) {
    const int next = static_cast<int>(clamp(value));
    if (next == value_) return;
    value_ = next;
    notify(FieldChange::Value);
}

void IntField::setRoundedValue(double value) { setValue(roundHalfEven(value)); }

std::int64_t IntField::roundedValueOf(double value) const { return clamp(roundHalfEven(value)); }

void IntField::setRange(std::optional<int> minimum, std::optional<int> maximum) {
    minimum_ = minimum;
    maximum_ = maximum;
    notify(FieldChange::Range);
    setValue(value_);
}

void IntField::setMaximum(std::optional<int> maximum) { setRange(minimum_, maximum); }

std::string IntField::text() const { return std::to_string(value_); }

bool IntField::setText(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return false;
    text = text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
    if (text.front() == '+') text.remove_prefix(1);
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    if (result.ec != std::errc{} || result.ptr != end || text.empty()) return false;
    setValue(value);
    return true;
}

}  // namespace gw
