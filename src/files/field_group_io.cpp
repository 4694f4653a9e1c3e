/*
 * Saves a container's fields to a value-file section and loads them back in two stages.
 * FieldValues::read walks the fields in kKindOrder, parses and checks each key's text into a typed
 * Value, and stops at the first unreadable one. Only apply() then hands the collected values to
 * the fields. A key the file lacks is skipped and noted in missingKeys_, so its field keeps its
 * value. Saving writes in the same order reading uses, with choice keys after the groups, and the
 * describe functions turn errors and gaps into the user's message text.
 */
#include "files/field_group_io.h"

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

// Floats are written as the 20 hexadecimal digits of their 80-bit form so they load back exactly.
// Lamps are not in kKindOrder, so saving never passes one here; the empty text only completes the
// switch.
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

// The views are copied into owned strings because the error is returned after the text read from
// the file has gone.
ValueError unreadable(std::string_view section, std::string_view key, std::string_view value,
                      std::string_view expected) {
    return ValueError{std::string(section), std::string(key), std::string(value), std::string(expected)};
}

// An empty value is no value of any kind: it must not load as 0 or as a cleared box.
bool nonEmpty(std::string_view text) { return !trimBlanks(text).empty(); }

// "integer value from 0 to 99000": the range the window's spin box keeps a typed value in.
std::string integerKind(const IntField& field) {
    // Bounds 0 and 99000 give "integer value from 0 to 99000". A minimum of 1 alone gives "integer
    // value of at least 1". No bounds leave "integer value".
    std::string kind = "integer value";
    if (field.minimum() && field.maximum()) {
        kind += " from " + std::to_string(*field.minimum()) + " to " + std::to_string(*field.maximum());
    } else if (field.minimum()) {
        kind += " of at least " + std::to_string(*field.minimum());
    } else if (field.maximum()) {
        kind += " of at most " + std::to_string(*field.maximum());
    }
    return kind;
}

// A list's index: -1 (nothing selected) to its last item.
std::string choiceKind(const ChoiceField& field) {
    // A list of 4 items gives "list index from -1 to 3".
    return "list index from -1 to " + std::to_string(field.count() - 1);
}

std::optional<std::int32_t> choiceIndex(std::string_view text, const ChoiceField& field) {
    // Empty or non-integer text, or an index outside -1 to count-1, gives nothing. With 4 items,
    // "3" reads as 3, while "4" and "-2" are refused.
    const std::optional<std::int32_t> index = nonEmpty(text) ? parseIntegerText(text) : std::nullopt;
    if (!index || *index < -1 || *index >= field.count()) return std::nullopt;
    return index;
}

}  // namespace

// Only collects: on success it appends one Value to values_ and leaves the field itself untouched
// until apply().
std::optional<ValueError> FieldValues::readField(IniFile& file, Field& field, std::string_view section) {
    const std::optional<std::string> text = file.read(section, field.name());
    // A file from an older version, or edited by hand, that lacks a key says nothing about that value:
    // the field keeps what the page holds rather than a zero or a ticked box the game would then get.
    if (!text) {
        if (field.kind() != FieldKind::Lamp) missingKeys_.push_back(field.name());
        return std::nullopt;
    }
    // The variant alternative stored below must match what apply() takes for the field's kind
    // (double for floats, int64 for integers, choices and colours, bool for check boxes), or
    // std::get there throws std::bad_variant_access.
    Value value{&field, {}};
    switch (field.kind()) {
        case FieldKind::Float: {
            // Decimal text such as "1.5" is accepted as well as the hexadecimal form. The field's
            // own rounding and clamping happen only in apply().
            const FloatText parsed = parseFloatText(*text);
            if (parsed.status == FloatTextStatus::Unreadable) {
                return unreadable(section, field.name(), *text, "floating point value");
            }
            value.value = parsed.value;
            break;
        }
        case FieldKind::Integer: {
            const IntField& integer = *field.as<IntField>();
            const std::optional<std::int32_t> parsed = nonEmpty(*text) ? parseIntegerText(*text) : std::nullopt;
            if (!parsed) return unreadable(section, field.name(), *text, integerKind(integer));
            // A value the field would clamp (or, below a lower bound of 0, hold and write) is refused,
            // as the window refuses it typed.
            if ((integer.minimum() && *parsed < *integer.minimum()) || (integer.maximum() && *parsed > *integer.maximum())) {
                return unreadable(section, field.name(), *text, integerKind(integer));
            }
            value.value = std::int64_t{*parsed};
            break;
        }
        case FieldKind::Choice: {
            const std::optional<std::int32_t> parsed = choiceIndex(*text, *field.as<ChoiceField>());
            if (!parsed) return unreadable(section, field.name(), *text, choiceKind(*field.as<ChoiceField>()));
            value.value = std::int64_t{*parsed};
            break;
        }
        case FieldKind::Colour: {
            // Any 32-bit integer is taken; no range is checked here.
            const std::optional<std::int32_t> parsed = nonEmpty(*text) ? parseIntegerText(*text) : std::nullopt;
            if (!parsed) return unreadable(section, field.name(), *text, "integer value");
            value.value = std::int64_t{*parsed};
            break;
        }
        case FieldKind::Check: {
            const std::optional<bool> parsed = nonEmpty(*text) ? parseBooleanText(*text) : std::nullopt;
            if (!parsed) return unreadable(section, field.name(), *text, "boolean value");
            value.value = *parsed;
            break;
        }
        case FieldKind::Lamp: return std::nullopt;
    }
    // Reached only after the text was read and checked, so values_ never holds a refused value.
    values_.push_back(std::move(value));
    return std::nullopt;
}

// On an error, the values already collected stay in this object. They reach no field as long as
// apply() is not called.
std::optional<ValueError> FieldValues::read(IniFile& file, const FieldGroup& group, std::string_view section) {
    for (FieldKind kind : kKindOrder) {
        for (Field* field : group.fieldsOfKind(kind)) {
            if (std::optional<ValueError> error = readField(file, *field, section)) return error;
        }
    }
    return std::nullopt;
}

// Unlike readField, the name noted for a missing key is the layout's own key, not the field's
// name.
std::optional<ValueError> FieldValues::readChoice(IniFile& file, std::string_view section, std::string_view key,
                                                  ChoiceField& field) {
    const std::optional<std::string> text = file.read(section, key);
    if (!text) {
        missingKeys_.emplace_back(key);
        return std::nullopt;
    }
    const std::optional<std::int32_t> index = choiceIndex(*text, field);
    if (!index) return unreadable(section, key, *text, choiceKind(field));
    values_.push_back(Value{&field, std::int64_t{*index}});
    return std::nullopt;
}

// Groups are read before choice keys, matching saveSection. The first error from either stops the
// whole layout.
std::optional<ValueError> FieldValues::read(IniFile& file, const SectionLayout& layout) {
    for (const FieldGroup* group : layout.groups) {
        if (std::optional<ValueError> error = read(file, *group, layout.section)) return error;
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
                // The narrowing to int cannot lose anything, since choiceIndex kept the index
                // between -1 and count-1.
                field.as<ChoiceField>()->setIndex(static_cast<int>(std::get<std::int64_t>(value.value)));
                break;
            case FieldKind::Colour: field.as<ColourField>()->setColour(std::get<std::int64_t>(value.value)); break;
            case FieldKind::Lamp: break;
        }
    }
}

// A left-out field's key is not written, so whatever the file already holds under it stays. Every
// other field is written in kKindOrder, the order reading uses.
void saveFieldGroup(IniFile& file, const FieldGroup& group, std::string_view section,
                    const std::vector<const Field*>& leftOut) {
    for (FieldKind kind : kKindOrder) {
        for (const Field* field : group.fieldsOfKind(kind)) {
            if (std::find(leftOut.begin(), leftOut.end(), field) != leftOut.end()) continue;
            file.write(section, field->name(), formatField(*field));
        }
    }
}

// leftOut applies only to group fields; every choice key is always written.
void saveSection(IniFile& file, const SectionLayout& layout) {
    for (const FieldGroup* group : layout.groups) saveFieldGroup(file, *group, layout.section, layout.leftOut);
    for (const SectionLayout::ChoiceKey& choice : layout.choiceKeys) {
        file.write(layout.section, choice.key, formatInteger(choice.field->index()));
    }
}

// The local FieldValues is dropped on return, so the keys it found missing are not passed to the
// caller.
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

// Three names give "a, b and c". Fourteen names give the first 12 joined by commas, then " and 2
// more".
std::string describeMissingKeys(const std::filesystem::path& path, const std::vector<std::string>& missing) {
    // A file that lacks a whole page's worth of keys would make a note no one reads to its end.
    constexpr std::size_t kNamed = 12;
    std::string names;
    const std::size_t shown = std::min(missing.size(), kNamed);
    for (std::size_t i = 0; i < shown; ++i) {
        // " and " joins the last two names only when every name is shown; otherwise the "more"
        // suffix supplies it.
        if (i > 0) names += (i + 1 == shown && shown == missing.size()) ? " and " : ", ";
        names += missing[i];
    }
    if (shown < missing.size()) names += " and " + std::to_string(missing.size() - shown) + " more";
    const bool one = missing.size() == 1;
    return "\"" + displayPath(path) + "\": " + std::to_string(missing.size()) +
           (one ? " value was not in the file and kept its value: " : " values were not in the file and kept their values: ") +
           names + ".";
}

// ["Engine", "Body"] gives "has no [Engine] or [Body] section."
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
