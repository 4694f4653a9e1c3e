/*
 * Marks an editor page as holding unwritten values as soon as any field of its value-file section
 * changes value. The caller clears that mark after a read or a whole write. follow registers one
 * observer per field, and set keeps one flag per page. The listener is told only when a flag
 * actually flips.
 */
#include "app/unwritten_values.h"

#include <algorithm>
#include <iterator>
#include <string_view>

namespace gw {
namespace {

// Boxes of a page's section that act by themselves when clicked (the engine's freeze): switches, not
// values waiting to be written.
constexpr std::string_view kSwitches[] = {"cEngineFreeze"};

// Takes the group's own fields first, then recurses into each nested group, depth first.
void collect(const FieldGroup& group, std::vector<Field*>& out) {
    out.insert(out.end(), group.fields().begin(), group.fields().end());
    for (const FieldGroup* nested : group.nestedGroups()) collect(*nested, out);
}

}  // namespace

void UnwrittenValues::follow(EditorPage page, const SectionLayout& layout) {
    std::vector<Field*> fields;
    for (const FieldGroup* group : layout.groups) collect(*group, fields);
    for (const SectionLayout::ChoiceKey& key : layout.choiceKeys) fields.push_back(key.field);
    for (Field* field : fields) {
        // A choice key may carry no field; such keys are skipped.
        if (field == nullptr) continue;
        const bool isSwitch = std::any_of(std::begin(kSwitches), std::end(kSwitches),
                                          [field](std::string_view name) { return field->name() == name; });
        if (isSwitch) continue;
        // observers_ keeps each observer alive as long as this object. Only Value changes set the
        // mark; other change kinds leave it alone.
        observers_.emplace_back(*field, [this, page](Field&, FieldChange change) {
            if (change == FieldChange::Value) set(page, true);
        });
    }
}

std::vector<EditorPage> UnwrittenValues::pagesHolding() const {
    std::vector<EditorPage> pages;
    for (const EditorPage page : kEditorPages) {
        if (holds(page)) pages.push_back(page);
    }
    return pages;
}

void UnwrittenValues::clear(EditorPage page) { set(page, false); }

void UnwrittenValues::clearAll() {
    for (const EditorPage page : kEditorPages) clear(page);
}

void UnwrittenValues::set(EditorPage page, bool held) {
    // An unchanged flag returns early, so typing into a page that is already marked does not tell
    // the listener again.
    if (held_[index(page)] == held) return;
    held_[index(page)] = held;
    if (listener_) listener_();
}

}  // namespace gw
