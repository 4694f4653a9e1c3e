// An integer spin field: clamps every value it is given into its range and steps by a fixed
// amount; a lower bound of 0 means "no lower clamp", as the editor pages have always behaved.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fields/field.h"

namespace gw {

class IntField : public Field {
public:
    static constexpr FieldKind kKind = FieldKind::Integer;

    IntField(std::string name, std::optional<int> minimum, std::optional<int> maximum, int step = 1,
             int value = 0);

    int value() const { return value_; }
    // Clamps into the range (see clamp) and then to the 32-bit range.
    void setValue(std::int64_t value);
    // Takes a decimal number from the game or a converter: rounded to the nearest integer,
    // halves to even, then clamped as setValue does. A NaN gives 0.
    void setRoundedValue(double value);

    // The bounds as shown to the user; a lower bound of 0 is shown but not enforced.
    const std::optional<int>& minimum() const { return minimum_; }
    const std::optional<int>& maximum() const { return maximum_; }
    // Changing the range re-clamps the current value at once.
    void setRange(std::optional<int> minimum, std::optional<int> maximum);
    void setMaximum(std::optional<int> maximum);
    int step() const { return step_; }

    // What the field would hold after being given value.
    std::int64_t clamp(std::int64_t value) const;
    // What the field would hold after setRoundedValue(value).
    std::int64_t roundedValueOf(double value) const;

    std::string text() const;
    // Takes an integer typed by a user (blanks ignored); false and no change otherwise.
    bool setText(std::string_view text);

private:
    std::optional<int> minimum_;
    std::optional<int> maximum_;
    int step_;
    int value_ = 0;
};

}  // namespace gw
