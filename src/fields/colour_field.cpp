/*
 * Stores one colour cut down to its low three bytes and notifies observers only on a change;
 * userClick just forwards to the click action.
 */
#include "fields/colour_field.h"

namespace gw {

ColourField::ColourField(std::string name, ColourValue colour)
    : Field(std::move(name), kKind), colour_(colour & 0xFFFFFFU) {}

void ColourField::setColour(std::int64_t colour) {
    // The cast through uint64_t keeps the bits of a negative value before the mask.
    const auto next = static_cast<ColourValue>(static_cast<std::uint64_t>(colour) & 0xFFFFFFU);
    if (next == colour_) return;
    colour_ = next;
    notify(FieldChange::Value);
}

void ColourField::userClick() {
    if (clickAction_) {
        const ClickAction action = clickAction_;
        action(*this);
    }
}

}  // namespace gw
