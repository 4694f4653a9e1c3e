// Saving the fields of a container to a value-file section and loading them back. Fields are written
// kind by kind (floats, integers, check boxes, choice lists, colours), each kind in child order.
// Loading reads and checks every value first and changes fields only when all of them are readable.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "fields/check_field.h"
#include "fields/choice_field.h"
#include "fields/field.h"
#include "fields/field_group.h"
#include "files/ini_file.h"

namespace gw {

// What a section of a value file holds: the fields of its containers in order, then keys of their own
// for choices that sit outside every container ("Skidmarks" holds the index of `rgSkidmarks`).
struct SectionLayout {
    struct ChoiceKey {
        std::string key;
        ChoiceField* field = nullptr;
    };
    std::string section;
    std::vector<const FieldGroup*> groups;
    std::vector<ChoiceKey> choiceKeys;
    // Check boxes that write to the game by themselves while checked (`cEngineFreeze`). A missing key
    // leaves them as they are: a file that merely lacks the key must not start writing to the game.
    std::vector<const CheckField*> keptWhenMissing;
};

// A value that cannot be read as the kind of its field.
struct ValueError {
    std::string section;
    std::string key;
    std::string value;
    std::string expected;  // "floating point value", "integer value", "boolean value"
};

// The values of one or more sections, read and checked, not yet given to the fields.
class FieldValues {
public:
    // Reads every field of the group from the section; a missing key gives the kind's default
    // (0.0, 0, checked, first item, black). Stops at the first unreadable value.
    std::optional<ValueError> read(IniFile& file, const FieldGroup& group, std::string_view section);
    // Reads a choice index stored under a key of its own; 0 when missing.
    std::optional<ValueError> readChoice(IniFile& file, std::string_view section, std::string_view key,
                                         ChoiceField& field);
    // As above for each group, except that the layout's `keptWhenMissing` boxes are left alone when
    // their key is missing.
    std::optional<ValueError> read(IniFile& file, const SectionLayout& layout);

    // Sets the fields in the order they were read, through each field's own rules: floats round and
    // clamp, integers clamp, check boxes run their click action on a change, choice lists take the
    // index without their select action.
    void apply() const;
    bool empty() const { return values_.empty(); }

private:
    struct Value {
        Field* field = nullptr;
        std::variant<double, std::int64_t, bool> value;
    };
    std::optional<ValueError> read(IniFile& file, const FieldGroup& group, std::string_view section,
                                   const std::vector<const CheckField*>& keptWhenMissing);
    std::optional<ValueError> readField(IniFile& file, Field& field, std::string_view section, bool keepWhenMissing);

    std::vector<Value> values_;
};

// Writes every field of the group into the section of the file's memory (not yet to disk).
void saveFieldGroup(IniFile& file, const FieldGroup& group, std::string_view section);
void saveSection(IniFile& file, const SectionLayout& layout);

// Reads the group's keys and, when all are readable, sets its fields; on error nothing changes.
std::optional<ValueError> loadFieldGroup(IniFile& file, const FieldGroup& group, std::string_view section);

// The user's error text for an unreadable value in the named file.
std::string describeValueError(const std::filesystem::path& path, const ValueError& error);
// The user's text for sections the named file lacks: an error when nothing was loaded, otherwise a
// warning that the other sections were.
std::string describeMissingSections(const std::filesystem::path& path, const std::vector<std::string>& missing,
                                    bool othersLoaded);

}  // namespace gw
