/*
 * Keeps a group's child fields and nested groups as non-owning pointers, in insertion order.
 * Lookups scan that order linearly.
 */
#include "fields/field_group.h"

#include <algorithm>
#include <iterator>

namespace gw {

FieldGroup::FieldGroup(std::string name, std::string caption) : name_(std::move(name)), caption_(std::move(caption)) {}

// Nothing here rejects a repeated field. FieldPage::fillGroup checks for repeats before calling
// this.
void FieldGroup::add(Field& field) { fields_.push_back(&field); }

void FieldGroup::addNested(FieldGroup& group) { nested_.push_back(&group); }

std::vector<Field*> FieldGroup::fieldsOfKind(FieldKind kind) const {
    std::vector<Field*> result;
    std::copy_if(fields_.begin(), fields_.end(), std::back_inserter(result),
                 [kind](const Field* field) { return field->kind() == kind; });
    return result;
}

Field* FieldGroup::find(std::string_view name) const {
    const auto found = std::find_if(fields_.begin(), fields_.end(),
                                    [name](const Field* field) { return field->name() == name; });
    // When names repeat, the first match in child order wins.
    return found == fields_.end() ? nullptr : *found;
}

}  // namespace gw
