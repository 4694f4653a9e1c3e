/*
 * Keeps the program's settings file in an IniFile that is read once, when the object is made. The
 * getters answer from that copy, each with its own fallback for missing or unreadable keys.
 * Setters and save pass their writes as a callback to updateLocked and report success when it
 * returns no error. The fields named in kStoredFields go under "<name>.Checked" or "<name>.Value"
 * in the window section; write formats each field by its kind and restoreFields parses it back the
 * same way. The apply-on-start list is stored as numbered File keys and is rewritten whole on each
 * save.
 */
#include "ui/window_settings.h"

#include <array>
#include <string>

#include "files/value_text.h"

namespace gw {
namespace {

// The fields whose values outlive the run; the key is the name and the property, as
// "veGraphStartSpeed.Value" and "cSi.Checked".
constexpr std::array<std::string_view, 16> kStoredFields = {
    "veGraphStartSpeed", "veGraphStartRPM",  "veGraphStopRPM",     "veStartGear",       "seVTEC",
    "cSi",               "cGraphStartGas",   "cGraphStartGear",    "cGraphStartGreen",  "cGraphStartRPM",
    "cGraphStartSpeed",  "cGraphStopBrake",  "cGraphStopDecel",    "cGraphStopFinished", "cGraphStopRPM",
    "cbGraphSource"};

// Key names under the window section (placement) and the system section (dialog folder); renaming
// one leaves the values stored by earlier runs unread.
constexpr std::string_view kLeftKey = "Left";
constexpr std::string_view kTopKey = "Top";
constexpr std::string_view kWidthKey = "Width";
constexpr std::string_view kHeightKey = "Height";
constexpr std::string_view kMaximisedKey = "Maximized";
constexpr std::string_view kDialogFolderKey = "DialogFolder";

// Check fields use ".Checked" and every other kind uses ".Value", so a field named "seVTEC" that
// is not a check box is stored as "seVTEC.Value".
std::string keyOf(const Field& field) {
    return field.name() + (field.kind() == FieldKind::Check ? ".Checked" : ".Value");
}

}  // namespace

// The default section is set before open so that the file is read with it in place; readProblem_
// keeps whatever open reports.
WindowSettings::WindowSettings(std::filesystem::path file) : file_(std::move(file)) {
    ini_.setDefaultSection(std::string(kSystemSection));
    readProblem_ = ini_.open(file_);
}

std::optional<WindowSettings::Placement> WindowSettings::windowPlacement() {
    // A missing key and an empty value both give nothing; other text gives parseIntegerText's
    // result, which can itself be nothing.
    const auto number = [this](std::string_view key) -> std::optional<int> {
        const auto text = ini_.read(kWindowSection, key);
        if (!text || text->empty()) return std::nullopt;
        return parseIntegerText(*text);
    };
    const auto x = number(kLeftKey);
    const auto y = number(kTopKey);
    // Both Left and Top are needed. With Left=10, Top=20 and no size keys, the result is QRect(10,
    // 20, 0, 0).
    if (!x || !y) return std::nullopt;
    Placement placement;
    // Files of older runs hold the place only; the window keeps its usual size then.
    placement.client = QRect(*x, *y, number(kWidthKey).value_or(0), number(kHeightKey).value_or(0));
    const auto maximised = ini_.read(kWindowSection, kMaximisedKey);
    // Maximised only when the key exists and parses as true; unreadable text counts as not
    // maximised.
    placement.maximised = maximised && parseBooleanText(*maximised).value_or(false);
    return placement;
}

std::filesystem::path WindowSettings::dialogFolder() {
    const auto folder = ini_.read(kSystemSection, kDialogFolderKey);
    if (!folder) return {};
    // The stored bytes are taken as UTF-8, matching how write stores the folder through u8string.
    return std::filesystem::path(std::u8string(folder->begin(), folder->end()));
}

std::vector<std::filesystem::path> WindowSettings::applyOnStartFiles() {
    std::vector<std::filesystem::path> files;
    // Reads File1, File2, … and stops at the first number that is missing. An empty value is
    // skipped but does not end the list: File1=a, File2=, File3=b gives [a, b], while File1=a,
    // File3=b gives only [a].
    for (int n = 1;; ++n) {
        const auto text = ini_.read(kApplyOnStartSection, "File" + std::to_string(n));
        if (!text) break;
        if (!text->empty()) files.emplace_back(std::u8string(text->begin(), text->end()));
    }
    return files;
}

CodePage WindowSettings::gameCodePage() { return readGameCodePage(ini_).value_or(kDefaultCodePage); }

GameCommand WindowSettings::gameCommand() { return readGameCommand(ini_); }

bool WindowSettings::setGameCommand(const GameCommand& command) {
    // Success means updateLocked returned an empty optional, that is, no error.
    return !updateLocked(ini_, file_, [&](IniFile& ini) { writeGameCommand(ini, command); }).has_value();
}

std::uint16_t WindowSettings::inSimPort() { return readInSimPort(ini_); }

bool WindowSettings::setInSimPort(std::uint16_t port) {
    return !updateLocked(ini_, file_, [&](IniFile& ini) { writeInSimPort(ini, port); }).has_value();
}

void WindowSettings::restoreFields(FieldSets& fields) {
    // Names that the FieldSets does not hold, and keys absent from the file, are skipped one by
    // one; the rest still restore.
    for (std::string_view name : kStoredFields) {
        Field* field = fields.find(name);
        if (field == nullptr) continue;
        const auto text = ini_.read(kWindowSection, keyOf(*field));
        if (!text) continue;
        if (auto* check = field->as<CheckField>()) {
            // Text that is not a readable boolean leaves the check box as it was.
            if (const auto state = parseBooleanText(*text)) check->setChecked(*state);
        } else if (auto* number = field->as<FloatField>()) {
            // A float field takes the stored text as it is, even when it is empty. An integer
            // field ignores empty text.
            number->setText(*text);
        } else if (auto* integer = field->as<IntField>()) {
            if (!text->empty()) integer->setText(*text);
        } else if (auto* choice = field->as<ChoiceField>()) {
            // Stored by the item's text, so a reordered list keeps the choice.
            if (const int index = choice->indexOf(*text); index >= 0) choice->setIndex(index);
        }
    }
}

std::uint16_t WindowSettings::outSimPort() { return readOutSimPort(ini_); }

bool WindowSettings::save(const Placement& placement, const FieldSets& fields, const std::filesystem::path& dialogFolder,
                          CodePage codePage, const std::vector<std::filesystem::path>& applyOnStart) {
    // Another window may have saved its own keys since this one read the file ("Game command..."
    // there): only this window's keys change.
    return !updateLocked(ini_, file_, [&](IniFile& ini) {
                write(ini, placement, fields, dialogFolder, codePage, applyOnStart);
            }).has_value();
}

// Writes into the IniFile handed over by updateLocked. Every value comes from the arguments, so
// the keys written here are this window's only.
void WindowSettings::write(IniFile& ini, const Placement& placement, const FieldSets& fields,
                           const std::filesystem::path& dialogFolder, CodePage codePage,
                           const std::vector<std::filesystem::path>& applyOnStart) {
    ini.writeInteger(kWindowSection, kLeftKey, placement.client.x());
    ini.writeInteger(kWindowSection, kTopKey, placement.client.y());
    ini.writeInteger(kWindowSection, kWidthKey, placement.client.width());
    ini.writeInteger(kWindowSection, kHeightKey, placement.client.height());
    ini.write(kWindowSection, kMaximisedKey, formatBoolean(placement.maximised));
    for (std::string_view name : kStoredFields) {
        const Field* field = fields.find(name);
        if (field == nullptr) continue;
        std::string text;
        if (const auto* check = field->as<CheckField>()) {
            text = formatBoolean(check->checked());
        } else if (const auto* number = field->as<FloatField>()) {
            text = number->text();
        } else if (const auto* integer = field->as<IntField>()) {
            text = formatInteger(integer->value());
        } else if (const auto* choice = field->as<ChoiceField>()) {
            // A choice with nothing selected writes nothing, leaving whatever the file already
            // held for that key.
            if (!choice->selectedText()) continue;
            text = *choice->selectedText();
        } else {
            // Field kinds other than the four handled above are not stored.
            continue;
        }
        ini.write(kWindowSection, keyOf(*field), text);
    }
    const std::u8string folder = dialogFolder.u8string();
    ini.write(kSystemSection, kDialogFolderKey, std::string(folder.begin(), folder.end()));
    writeGameCodePage(ini, codePage);
    // The section is cleared first, so a shorter list leaves no stale keys: with File1–File3
    // stored and two files now, File3 is gone, and applyOnStartFiles reads two.
    ini.removeSection(kApplyOnStartSection);
    for (std::size_t i = 0; i < applyOnStart.size(); ++i) {
        const std::u8string file = applyOnStart[i].u8string();
        // Numbered from 1, to match the reader, which starts at File1.
        ini.write(kApplyOnStartSection, "File" + std::to_string(i + 1), std::string(file.begin(), file.end()));
    }
}

}  // namespace gw
