#include "fields/lamp_field.h"

namespace gw {

LampField::LampField(std::string name, bool lit) : Field(std::move(name), kKind), lit_(lit) {}

void LampField::setLit(bool lit) {
    if (lit_ == lit) return;
    lit_ = lit;
    notify(FieldChange::Value);
}

}  // namespace gw
