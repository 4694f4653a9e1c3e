// A colour panel: one colour value, red + green * 0x100 + blue * 0x10000, as the game's tyre
// colour slots and the value files hold it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "fields/field.h"

namespace gw {

using ColourValue = std::uint32_t;

constexpr ColourValue makeColour(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return static_cast<ColourValue>(red) | (static_cast<ColourValue>(green) << 8U) |
           (static_cast<ColourValue>(blue) << 16U);
}
constexpr std::uint8_t colourRed(ColourValue colour) { return static_cast<std::uint8_t>(colour & 0xFFU); }
constexpr std::uint8_t colourGreen(ColourValue colour) {
    return static_cast<std::uint8_t>((colour >> 8U) & 0xFFU);
}
constexpr std::uint8_t colourBlue(ColourValue colour) {
    return static_cast<std::uint8_t>((colour >> 16U) & 0xFFU);
}

inline constexpr ColourValue kSilver = 0xC0C0C0;

class ColourField : public Field {
public:
    static constexpr FieldKind kKind = FieldKind::Colour;
    using ClickAction = std::function<void(ColourField&)>;

    explicit ColourField(std::string name, ColourValue colour = kSilver);

    ColourValue colour() const { return colour_; }
    // Only the three colour bytes are kept: a value file's -1 shows (and is written) as white.
    void setColour(std::int64_t colour);

    // A user's click on the panel (the editor opens the colour picker from it).
    void userClick();
    void setClickAction(ClickAction action) { clickAction_ = std::move(action); }

private:
    ColourValue colour_;
    ClickAction clickAction_;
};

}  // namespace gw
