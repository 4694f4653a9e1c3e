// A status lamp: shows one on/off state and is never edited by the user.
#pragma once

#include <string>

#include "fields/field.h"

namespace gw {

class LampField : public Field {
public:
    static constexpr FieldKind kKind = FieldKind::Lamp;

    explicit LampField(std::string name, bool lit = false);

    bool lit() const { return lit_; }
    void setLit(bool lit);

private:
    bool lit_;
};

}  // namespace gw
