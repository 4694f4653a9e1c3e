// The fields of one editor page: owns them, finds them by name and holds the page's groups.
// Page types (car types, engine, ...) derive from it and expose typed members for code.
#pragma once

#include <array>
#include <initializer_list>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fields/check_field.h"
#include "fields/choice_field.h"
#include "fields/colour_field.h"
#include "fields/field.h"
#include "fields/field_group.h"
#include "fields/float_field.h"
#include "fields/int_field.h"
#include "fields/lamp_field.h"

namespace gw {

// Fixed-size row of fields owned by a page, e.g. the twelve `veWeight`i of the car types.
template <class T, std::size_t N>
class FieldRow {
public:
    FieldRow() = default;
    T& operator[](std::size_t index) const { return *items_.at(index); }
    static constexpr std::size_t size() { return N; }
    void set(std::size_t index, T& field) { items_.at(index) = &field; }

private:
    std::array<T*, N> items_{};
};

// The item texts of a choice list from a table of texts.
template <std::size_t N>
std::vector<std::string> itemList(const std::array<std::string_view, N>& items) {
    return {items.begin(), items.end()};
}

class FieldPage {
public:
    FieldPage(const FieldPage&) = delete;
    FieldPage& operator=(const FieldPage&) = delete;
    virtual ~FieldPage();

    // The page control's name ("tabCarType"), or a plain name for a set spread over pages.
    const std::string& name() const { return name_; }

    // Every field of the page, inside a group or not, in creation order.
    const std::vector<Field*>& fields() const { return fieldList_; }
    Field* find(std::string_view name) const;
    template <class T>
    T* findAs(std::string_view name) const {
        Field* field = find(name);
        return field != nullptr ? field->as<T>() : nullptr;
    }

    // Every group of the page, nested ones included, in creation order.
    const std::vector<FieldGroup*>& groups() const { return groupList_; }
    FieldGroup* findGroup(std::string_view name) const;

protected:
    explicit FieldPage(std::string name);

    template <class T, class... Args>
    T& add(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& field = *owned;
        adopt(std::move(owned));
        return field;
    }

    // Makes fields that are members of the page type part of the page, in the given order.
    void adopt(std::initializer_list<Field*> fields);

    // Creates a group whose children are the named fields of this page, in the given order.
    // An unknown or repeated name is a programming error (std::logic_error).
    FieldGroup& addGroup(std::string name, std::string caption, const std::vector<std::string>& childOrder);
    // The same for a group that is a member of the page type.
    FieldGroup& fillGroup(FieldGroup& group, const std::vector<std::string>& childOrder);

private:
    void adopt(std::unique_ptr<Field> field);

    std::string name_;
    std::vector<std::unique_ptr<Field>> owned_;
    std::vector<Field*> fieldList_;
    std::vector<std::unique_ptr<FieldGroup>> ownedGroups_;
    std::vector<FieldGroup*> groupList_;
};

}  // namespace gw
