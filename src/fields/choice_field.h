// A choice list (or radio group): an index into fixed item texts, -1 for no selection. Setting
// the index from code never runs the select action; only a user's selection does.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fields/field.h"

namespace gw {

enum class ChoiceStyle { List, Radio };

class ChoiceField : public Field {
public:
    static constexpr FieldKind kKind = FieldKind::Choice;
    using SelectAction = std::function<void(ChoiceField&)>;

    ChoiceField(std::string name, std::vector<std::string> items, int index = -1,
                ChoiceStyle style = ChoiceStyle::List);

    const std::vector<std::string>& items() const { return items_; }
    int count() const { return static_cast<int>(items_.size()); }
    ChoiceStyle style() const { return style_; }

    int index() const { return index_; }
    // Any index outside the items (including below -1) leaves no selection.
    void setIndex(int index);
    // The user picked an item: the index is set as by setIndex, then the select action runs.
    void userSelect(int index);

    // The selected item's text, nullopt with no selection.
    std::optional<std::string> selectedText() const;
    // Index of the item with exactly this text, -1 when there is none.
    int indexOf(std::string_view text) const;

    void setSelectAction(SelectAction action) { selectAction_ = std::move(action); }

private:
    std::vector<std::string> items_;
    ChoiceStyle style_;
    int index_ = -1;
    SelectAction selectAction_;
};

}  // namespace gw
