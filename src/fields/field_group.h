// A container control (group box, scroll box): its name, caption and the fields placed directly in
// it, in child order. Value files save a group kind by kind in this order, so the order is data.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "fields/field.h"

namespace gw {

class FieldGroup {
public:
    FieldGroup(std::string name, std::string caption);
    FieldGroup(const FieldGroup&) = delete;
    FieldGroup& operator=(const FieldGroup&) = delete;

    const std::string& name() const { return name_; }
    const std::string& caption() const { return caption_; }

    // Appends a field as the next child; the group does not own it. A field is in one group.
    void add(Field& field);
    // A group box placed inside this one; its fields are not part of this group's fields.
    void addNested(FieldGroup& group);

    // Direct child fields in child order.
    const std::vector<Field*>& fields() const { return fields_; }
    // Direct child fields of one kind, in child order.
    std::vector<Field*> fieldsOfKind(FieldKind kind) const;
    const std::vector<FieldGroup*>& nestedGroups() const { return nested_; }

    // Exact-name lookup among the direct child fields; nullptr when absent.
    Field* find(std::string_view name) const;
    template <class T>
    T* findAs(std::string_view name) const {
        Field* field = find(name);
        return field != nullptr ? field->as<T>() : nullptr;
    }

private:
    std::string name_;
    std::string caption_;
    std::vector<Field*> fields_;
    std::vector<FieldGroup*> nested_;
};

}  // namespace gw
