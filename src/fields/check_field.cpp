#include "fields/check_field.h"

namespace gw {

CheckField::CheckField(std::string name, bool checked) : Field(std::move(name), kKind), checked_(checked) {}

void CheckField::setChecked(bool checked) {
    if (checked_ == checked) return;
    checked_ = checked;
    notify(FieldChange::Value);
    // Copied, so that an action replacing itself does not destroy the running callable.
    if (clickAction_) {
        const ClickAction action = clickAction_;
        action(*this);
    }
}

}  // namespace gw
