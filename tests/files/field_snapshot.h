// Every field's value at a moment, so a test can tell what a load changed, and a filler that gives
// each saved field a value of its own.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>

#include "fields/field_sets.h"
#include "files/page_sections.h"

namespace gw::test {

using FieldSnapshot = std::map<std::string, std::variant<double, int, bool, std::uint32_t>>;

inline FieldSnapshot snapshot(const FieldPage& page) {
    FieldSnapshot values;
    for (Field* field : page.fields()) {
        if (auto* f = field->as<FloatField>()) values[f->name()] = f->value();
        if (auto* i = field->as<IntField>()) values[i->name()] = i->value();
        if (auto* c = field->as<CheckField>()) values[c->name()] = c->checked();
        if (auto* c = field->as<ChoiceField>()) values[c->name()] = c->index();
        if (auto* c = field->as<ColourField>()) values[c->name()] = c->colour();
    }
    return values;
}

inline FieldSnapshot snapshot(FieldSets& fields) {
    FieldSnapshot values;
    for (FieldPage* page : fields.pages()) values.merge(snapshot(*page));
    return values;
}

// Gives every field of the saved sections a value of its own, within the field's rules; `shift`
// makes a second, different filling.
inline void fillDistinct(FieldSets& fields, int shift = 0) {
    int n = shift;
    for (const SectionLayout& layout : allSections(fields)) {
        for (const FieldGroup* group : layout.groups) {
            for (Field* field : group->fields()) {
                ++n;
                if (auto* f = field->as<FloatField>()) f->setValue(n * 1.125 + 0.001 * (n % 7));
                if (auto* i = field->as<IntField>()) i->setValue(n % 6 + 1);
                if (auto* c = field->as<CheckField>()) c->setChecked(n % 2 == 0);
                if (auto* c = field->as<ChoiceField>()) c->setIndex((n + 1) % c->count());
                if (auto* c = field->as<ColourField>()) c->setColour((n * 0x030507) & 0xFFFFFF);
            }
        }
        for (const SectionLayout::ChoiceKey& choice : layout.choiceKeys) choice.field->setIndex(2 - shift % 2);
    }
}

}  // namespace gw::test
