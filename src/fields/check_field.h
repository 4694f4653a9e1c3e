// A check box. Setting its state from code behaves exactly like a user's click: the click action
// runs whenever the state changes (presets, hotkeys and the patch-state mirror rely on it).
#pragma once

#include <functional>
#include <string>

#include "fields/field.h"

namespace gw {

class CheckField : public Field {
public:
    static constexpr FieldKind kKind = FieldKind::Check;
    using ClickAction = std::function<void(CheckField&)>;

    explicit CheckField(std::string name, bool checked = false);

    bool checked() const { return checked_; }
    // Observers hear of the new state first, then the click action runs; nothing happens when
    // the state stays the same.
    void setChecked(bool checked);
    // A user's click: flips the state (and so runs the click action).
    void toggle() { setChecked(!checked_); }

    void setClickAction(ClickAction action) { clickAction_ = std::move(action); }
    const ClickAction& clickAction() const { return clickAction_; }

private:
    bool checked_;
    ClickAction clickAction_;
};

}  // namespace gw
