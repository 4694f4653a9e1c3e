/*
 * Keeps a selection index into a fixed item list and turns any out-of-range index into -1.
 * Observers are notified only when the index really changes, and userSelect adds the select action
 * on top of setIndex.
 */
#include "fields/choice_field.h"

#include <algorithm>

namespace gw {

ChoiceField::ChoiceField(std::string name, std::vector<std::string> items, int index, ChoiceStyle style)
    : Field(std::move(name), kKind), items_(std::move(items)), style_(style) {
    index_ = (index >= 0 && index < count()) ? index : -1;
}

void ChoiceField::setIndex(int index) {
    if (index < 0 || index >= count()) index = -1;
    if (index == index_) return;
    index_ = index;
    notify(FieldChange::Value);
}

void ChoiceField::userSelect(int index) {
    setIndex(index);
    // The action runs even when setIndex left the index unchanged, so picking the already selected
    // item still fires it.
    if (selectAction_) {
        const SelectAction action = selectAction_;
        action(*this);
    }
}

std::optional<std::string> ChoiceField::selectedText() const {
    if (index_ < 0) return std::nullopt;
    return items_[static_cast<std::size_t>(index_)];
}

int ChoiceField::indexOf(std::string_view text) const {
    const auto found = std::find(items_.begin(), items_.end(), text);
    return found == items_.end() ? -1 : static_cast<int>(found - items_.begin());
}

}  // namespace gw
