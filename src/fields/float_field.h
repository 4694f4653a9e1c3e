// A decimal edit field: holds exactly the number it shows (rounded to its decimals) and keeps it
// within whichever limits it has.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "fields/field.h"

namespace gw {

class FloatField : public Field {
public:
    static constexpr FieldKind kKind = FieldKind::Float;

    explicit FloatField(std::string name, int decimals = 3, double value = 0.0);

    double value() const { return value_; }
    // Rounds to the field's decimals (halves of the stored binary value go to even, as the
    // shown text does), then yields a limit when the result lies beyond it. A NaN becomes 0.
    void setValue(double value);

    // What the field would hold after setValue(value).
    double shownValueOf(double value) const { return normalised(value); }

    int decimals() const { return decimals_; }
    // Decimals of the shown text; normally the field's own decimals.
    int displayDecimals() const { return displayDecimals_; }
    void setDisplayDecimals(int decimals);

    const std::optional<double>& minimum() const { return minimum_; }
    const std::optional<double>& maximum() const { return maximum_; }
    // Changing a limit re-applies it to the current value.
    void setMinimum(std::optional<double> minimum);
    void setMaximum(std::optional<double> maximum);
    void setLimits(std::optional<double> minimum, std::optional<double> maximum);

    // The value as shown: fixed notation with the display decimals and a point, whatever the
    // user's locale.
    std::string text() const;
    // Takes a decimal number typed by a user (point or comma as separator, surrounding blanks
    // ignored); false and no change when the text is no number.
    bool setText(std::string_view text);

private:
    double normalised(double value) const;

    int decimals_;
    int displayDecimals_;
    double value_ = 0.0;
    std::optional<double> minimum_;
    std::optional<double> maximum_;
};

// Rounds to the given number of decimals the way a field shows it; exposed for callers that
// need the shown value of a number that is not in a field.
double roundToDecimals(double value, int decimals);

// Fixed notation, point separator, independent of the locale.
std::string formatFixed(double value, int decimals);

// Parses a decimal number with a point or comma separator; nullopt for anything else.
std::optional<double> parseDecimal(std::string_view text);

}  // namespace gw
