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
    // Check boxes that act on the game by themselves while checked (`cEngineFreeze`): switches rather
    // than values of the page.
    std::vector<const CheckField*> switches = {};
    // Fields a save leaves out of the file, so that whatever the file holds for them stays (the
    // factory values Gearwick has none for).
    std::vector<const Field*> leftOut = {};
};

// A value that cannot be read as the kind of its field.
struct ValueError {
    std::string section;
    std::string key;
    std::string value;
    // "floating point value", "integer value from 0 to 99000", "boolean value", "list index from -1 to 3"
    std::string expected;
};

// The values of one or more sections, read and checked, not yet given to the fields.
class FieldValues {
public:
    // Reads every field of the group from the section. A missing key leaves its field as it is and is
    // named in missingKeys(). An empty value, a text that is not the field's kind and an integer
    // outside its field's range are refused: reading stops at the first such value.
    std::optional<ValueError> read(IniFile& file, const FieldGroup& group, std::string_view section);
    // Reads a choice index stored under a key of its own, kept as the list has it when missing.
    std::optional<ValueError> readChoice(IniFile& file, std::string_view section, std::string_view key,
                                         ChoiceField& field);
    // Every group of the layout, then its choice keys.
    std::optional<ValueError> read(IniFile& file, const SectionLayout& layout);
    // The keys the file lacked, in the order they were looked for.
    const std::vector<std::string>& missingKeys() const { return missingKeys_; }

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
    std::optional<ValueError> readField(IniFile& file, Field& field, std::string_view section);

    std::vector<Value> values_;
    std::vector<std::string> missingKeys_;
};

// Writes every field of the group, but those left out, into the section of the file's memory (not yet
// to disk).
void saveFieldGroup(IniFile& file, const FieldGroup& group, std::string_view section,
                    const std::vector<const Field*>& leftOut = {});
void saveSection(IniFile& file, const SectionLayout& layout);

// Reads the group's keys and, when all are readable, sets its fields; on error nothing changes.
std::optional<ValueError> loadFieldGroup(IniFile& file, const FieldGroup& group, std::string_view section);

// The user's error text for an unreadable value in the named file.
std::string describeValueError(const std::filesystem::path& path, const ValueError& error);
// "FILE": 3 values were not in the file and kept their values: a, b and c." (the first dozen named).
std::string describeMissingKeys(const std::filesystem::path& path, const std::vector<std::string>& missing);
// The user's text for sections the named file lacks: an error when nothing was loaded, otherwise a
// warning that the other sections were.
std::string describeMissingSections(const std::filesystem::path& path, const std::vector<std::string>& missing,
                                    bool othersLoaded);

}  // namespace gw
