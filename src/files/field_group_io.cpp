#include "files/field_group_io.h"

#include "platform/shown_text.h"

#include <algorithm>
#include <array>

#include "fields/check_field.h"
#include "fields/colour_field.h"
#include "fields/float_field.h"
#include "fields/int_field.h"
#include "files/extended_float.h"
#include "files/value_text.h"

namespace gw {

namespace {

// The order in which a container's fields are written and read.
constexpr std::array<FieldKind, 5> kKindOrder{FieldKind::Float, FieldKind::Integer, FieldKind::Check,
                                              FieldKind::Choice, FieldKind::Colour};

constexpr bool kCheckedWhenMissing = true;

std::string formatField(const Field& field) {
    switch (field.kind()) {
        case FieldKind::Float: return formatExtendedHex(field.as<FloatField>()->value());
        case FieldKind::Integer: return formatInteger(field.as<IntField>()->value());
        case FieldKind::Check: return formatBoolean(field.as<CheckField>()->checked());
        case FieldKind::Choice: return formatInteger(field.as<ChoiceField>()->index());
        case FieldKind::Colour: return formatInteger(field.as<ColourField>()->colour());
        case FieldKind::Lamp: break;
    }
    return {};
}

ValueError unreadable(std::string_view section, std::string_view key, std::string_view value,
                      std::string_view expected) {
    // The value is quoted to the user as the file has it, escaped and cut.
    return ValueError{std::string(section), std::string(key), shownText(value), std::string(expected)};
}

}  // namespace

std::optional<ValueError> FieldValues::readField(IniFile& file, Field& field, std::string_view section,
                                                 bool keepWhenMissing) {
    const std::optional<std::string> text = file.read(section, field.name());
    if (!text && keepWhenMissing) return std::nullopt;
    Value value{&field, {}};
    switch (field.kind()) {
        case FieldKind::Float: {
            double number = 0.0;
            if (text) {
                const FloatText parsed = parseFloatText(*text);
                if (parsed.status == FloatTextStatus::Unreadable) {
                    return unreadable(section, field.name(), *text, "floating point value");
                }
                number = parsed.value;
            }
            value.value = number;
            break;
        }
        case FieldKind::Integer:
        case FieldKind::Choice:
        case FieldKind::Colour: {
            std::int64_t number = 0;
            if (text) {
                const std::optional<std::int32_t> parsed = parseIntegerText(*text);
                if (!parsed) return unreadable(section, field.name(), *text, "integer value");
                number = *parsed;
            }
            value.value = number;
            break;
        }
        case FieldKind::Check: {
            bool checked = kCheckedWhenMissing;
            if (text) {
                const std::optional<bool> parsed = parseBooleanText(*text);
                if (!parsed) return unreadable(section, field.name(), *text, "boolean value");
                checked = *parsed;
            }
            value.value = checked;
            break;
        }
        case FieldKind::Lamp: return std::nullopt;
    }
    values_.push_back(std::move(value));
    return std::nullopt;
}

std::optional<ValueError> FieldValues::read(IniFile& file, const FieldGroup& group, std::string_view section) {
    return read(file, group, section, {});
}

std::optional<ValueError> FieldValues::read(IniFile& file, const FieldGroup& group, std::string_view section,
                                            const std::vector<const CheckField*>& keptWhenMissing) {
    for (FieldKind kind : kKindOrder) {
        for (Field* field : group.fieldsOfKind(kind)) {
            const bool keep =
                std::find(keptWhenMissing.begin(), keptWhenMissing.end(), field) != keptWhenMissing.end();
            if (std::optional<ValueError> error = readField(file, *field, section, keep)) return error;
        }
    }
    return std::nullopt;
}

std::optional<ValueError> FieldValues::readChoice(IniFile& file, std::string_view section, std::string_view key,
                                                  ChoiceField& field) {
    std::int64_t index = 0;
    if (const std::optional<std::string> text = file.read(section, key)) {
        const std::optional<std::int32_t> parsed = parseIntegerText(*text);
        if (!parsed) return unreadable(section, key, *text, "integer value");
        index = *parsed;
    }
    values_.push_back(Value{&field, index});
    return std::nullopt;
}

std::optional<ValueError> FieldValues::read(IniFile& file, const SectionLayout& layout) {
    for (const FieldGroup* group : layout.groups) {
        if (std::optional<ValueError> error = read(file, *group, layout.section, layout.keptWhenMissing)) {
            return error;
        }
    }
    for (const SectionLayout::ChoiceKey& choice : layout.choiceKeys) {
        if (std::optional<ValueError> error = readChoice(file, layout.section, choice.key, *choice.field)) {
            return error;
        }
    }
    return std::nullopt;
}

void FieldValues::apply() const {
    for (const Value& value : values_) {
        Field& field = *value.field;
        switch (field.kind()) {
            case FieldKind::Float: field.as<FloatField>()->setValue(std::get<double>(value.value)); break;
            case FieldKind::Integer: field.as<IntField>()->setValue(std::get<std::int64_t>(value.value)); break;
            case FieldKind::Check: field.as<CheckField>()->setChecked(std::get<bool>(value.value)); break;
            case FieldKind::Choice:
                field.as<ChoiceField>()->setIndex(static_cast<int>(std::get<std::int64_t>(value.value)));
                break;
            case FieldKind::Colour: field.as<ColourField>()->setColour(std::get<std::int64_t>(value.value)); break;
            case FieldKind::Lamp: break;
        }
    }
}

void saveFieldGroup(IniFile& file, const FieldGroup& group, std::string_view section) {
    for (FieldKind kind : kKindOrder) {
        for (const Field* field : group.fieldsOfKind(kind)) file.write(section, field->name(), formatField(*field));
    }
}

void saveSection(IniFile& file, const SectionLayout& layout) {
    for (const FieldGroup* group : layout.groups) saveFieldGroup(file, *group, layout.section);
    for (const SectionLayout::ChoiceKey& choice : layout.choiceKeys) {
        file.write(layout.section, choice.key, formatInteger(choice.field->index()));
    }
}

std::optional<ValueError> loadFieldGroup(IniFile& file, const FieldGroup& group, std::string_view section) {
    FieldValues values;
    if (std::optional<ValueError> error = values.read(file, group, section)) return error;
    values.apply();
    return std::nullopt;
}

std::string describeValueError(const std::filesystem::path& path, const ValueError& error) {
    return "Cannot load \"" + displayPath(path) + "\": the value \"" + error.value + "\" of the key \"" +
           error.key + "\" in the section [" + error.section + "] is not a valid " + error.expected +
           ". No value was changed.";
}

std::string describeMissingSections(const std::filesystem::path& path, const std::vector<std::string>& missing,
                                    bool othersLoaded) {
    std::string names;
    for (std::size_t i = 0; i < missing.size(); ++i) {
        if (i > 0) names += i + 1 == missing.size() ? " or " : ", ";
        names += "[" + missing[i] + "]";
    }
    std::string text = "\"" + displayPath(path) + "\" has no " + names + " section.";
    if (!othersLoaded) return text + " No value was changed.";
    return text + (missing.size() == 1 ? " That page kept its values; the others were loaded."
                                       : " Those pages kept their values; the others were loaded.");
}

}  // namespace gw
