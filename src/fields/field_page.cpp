/*
 * Registers a page's fields and groups and enforces unique field names. A field is either a member
 * the page adopts or one the page creates and owns through unique_ptr. Groups are filled by
 * looking up field names, so fields must be adopted before any group that names them is filled.
 */
#include "fields/field_page.h"

#include <algorithm>
#include <set>
#include <stdexcept>

namespace gw {

FieldPage::FieldPage(std::string name) : name_(std::move(name)) {}

FieldPage::~FieldPage() = default;

void FieldPage::adopt(std::unique_ptr<Field> field) {
    // The name check runs before ownership moves into `owned_`. If it throws, the caller's
    // unique_ptr still frees the field.
    adopt({field.get()});
    owned_.push_back(std::move(field));
}

void FieldPage::adopt(std::initializer_list<Field*> fields) {
    for (Field* field : fields) {
        // Fields earlier in the same list have already been added when a later duplicate throws.
        if (find(field->name()) != nullptr) throw std::logic_error("duplicate field name " + field->name());
        fieldList_.push_back(field);
    }
}

Field* FieldPage::find(std::string_view name) const {
    const auto found = std::find_if(fieldList_.begin(), fieldList_.end(),
                                    [name](const Field* field) { return field->name() == name; });
    return found == fieldList_.end() ? nullptr : *found;
}

FieldGroup* FieldPage::findGroup(std::string_view name) const {
    const auto found = std::find_if(groupList_.begin(), groupList_.end(),
                                    [name](const FieldGroup* group) { return group->name() == name; });
    return found == groupList_.end() ? nullptr : *found;
}

FieldGroup& FieldPage::addGroup(std::string name, std::string caption, const std::vector<std::string>& childOrder) {
    auto group = std::make_unique<FieldGroup>(std::move(name), std::move(caption));
    // The group is filled before it is stored. A throw frees it through its unique_ptr and leaves
    // `ownedGroups_` unchanged.
    FieldGroup& result = fillGroup(*group, childOrder);
    ownedGroups_.push_back(std::move(group));
    return result;
}

FieldGroup& FieldPage::fillGroup(FieldGroup& group, const std::vector<std::string>& childOrder) {
    // Listed groups are also rejected, so refilling a group that was filled with no children also
    // throws.
    if (!group.fields().empty() || findGroup(group.name()) != nullptr) {
        throw std::logic_error("group " + group.name() + " filled twice");
    }
    std::set<std::string> seen;
    for (const auto& child : childOrder) {
        Field* field = find(child);
        if (field == nullptr) throw std::logic_error("group " + group.name() + ": no field " + child);
        // For example, {"a", "a"} passes the lookup twice but fails here on the second "a".
        if (!seen.insert(child).second) throw std::logic_error("group " + group.name() + ": repeated " + child);
        group.add(*field);
    }
    // The group is listed only after every child was found.
    groupList_.push_back(&group);
    return group;
}

}  // namespace gw
