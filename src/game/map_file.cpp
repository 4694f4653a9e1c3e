/*
 * Reads and writes the text files that map one game release. A [Release] section holds its code,
 * probe address, probe text and family, and a [Map] section holds named hexadecimal entries and
 * byte sequences. kEntries drives both directions: Reader looks each [Map] key up in it
 * case-insensitively and stores through its member pointer, and mapFileText walks it in order to
 * write each set entry under its headings. Reader takes the text line by line and stops at the
 * first fault with a MapFileRefusal naming file, line and key. After the last line it checks the
 * required release keys, settles the family and car-list start, and refuses byte sequences of the
 * wrong length.
 */
#include "game/map_file.h"

#include "platform/shown_text.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

namespace gw {
namespace {

// Each row names a key and points at exactly one member, either a 32-bit entry or a byte sequence.
// A non-empty heading opens a group in the written file. Row order is both the write order and the
// search order. The array length is written out, so it must grow with the rows.
constexpr std::array<MapFileEntry, 120> kEntries = {{
    {"GarageCarPointer", &MemoryMap::GarageCarPointer, nullptr, "Anchors"},
    {"CarListPointer", &MemoryMap::CarListPointer, nullptr, ""},
    {"CarListStart", &MemoryMap::CarListStart, nullptr, ""},
    {"WheelCarListPointer", &MemoryMap::WheelCarListPointer, nullptr, ""},
    {"WheelCarSlotOffset", &MemoryMap::WheelCarSlotOffset, nullptr, ""},
    {"WheelBlockPointerOffset", &MemoryMap::WheelBlockPointerOffset, nullptr, ""},
    {"WheelOffset1", &MemoryMap::WheelOffset1, nullptr, ""},
    {"WheelOffset2", &MemoryMap::WheelOffset2, nullptr, ""},
    {"WheelOffset3", &MemoryMap::WheelOffset3, nullptr, ""},
    {"WheelOffset4", &MemoryMap::WheelOffset4, nullptr, ""},
    {"TyreColourBaseOffset", &MemoryMap::TyreColourBaseOffset, nullptr, ""},
    {"GravityPointer", &MemoryMap::GravityPointer, nullptr, ""},
    {"GravityOffset", &MemoryMap::GravityOffset, nullptr, ""},
    {"SteeringLockPointer", &MemoryMap::SteeringLockPointer, nullptr, ""},
    {"SteeringLockOffset", &MemoryMap::SteeringLockOffset, nullptr, ""},
    {"SkidmarkFactorSite", &MemoryMap::SkidmarkFactorSite, nullptr, ""},
    {"InGarageFlagAddress", &MemoryMap::InGarageFlagAddress, nullptr, ""},
    {"OnTrackFlagAddress", &MemoryMap::OnTrackFlagAddress, nullptr, ""},
    {"NameAddress", &MemoryMap::NameAddress, nullptr, ""},
    {"CarPlateAddress", &MemoryMap::CarPlateAddress, nullptr, ""},
    {"CarAddress", &MemoryMap::CarAddress, nullptr, ""},
    {"CarCodeAddress", &MemoryMap::CarCodeAddress, nullptr, ""},
    {"TrackAddress", &MemoryMap::TrackAddress, nullptr, ""},
    {"ChatShortcutSlot", &MemoryMap::ChatShortcutSlot, nullptr, ""},
    {"CarPositionOffset", &MemoryMap::CarPositionOffset, nullptr, "Car record (offsets into the car object)"},
    {"CarPlateOffset", &MemoryMap::CarPlateOffset, nullptr, ""},
    {"Power1Offset", &MemoryMap::Power1Offset, nullptr, ""},
    {"Power2Offset", &MemoryMap::Power2Offset, nullptr, ""},
    {"Power3Offset", &MemoryMap::Power3Offset, nullptr, ""},
    {"RedlineOffset", &MemoryMap::RedlineOffset, nullptr, ""},
    {"IdleOffset", &MemoryMap::IdleOffset, nullptr, ""},
    {"InertiaOffset", &MemoryMap::InertiaOffset, nullptr, ""},
    {"ResistanceOffset", &MemoryMap::ResistanceOffset, nullptr, ""},
    {"DisplacementOffset", &MemoryMap::DisplacementOffset, nullptr, ""},
    {"CylindersOffset", &MemoryMap::CylindersOffset, nullptr, ""},
    {"EngineTypeOffset", &MemoryMap::EngineTypeOffset, nullptr, ""},
    {"TurboFlagOffset", &MemoryMap::TurboFlagOffset, nullptr, ""},
    {"TurboPressureOffset", &MemoryMap::TurboPressureOffset, nullptr, ""},
    {"TurboLagOffset", &MemoryMap::TurboLagOffset, nullptr, ""},
    {"EngineHealthOffset", &MemoryMap::EngineHealthOffset, nullptr, ""},
    {"TurboSpeedOffset", &MemoryMap::TurboSpeedOffset, nullptr, ""},
    {"TurboTimeOffset", &MemoryMap::TurboTimeOffset, nullptr, ""},
    {"EngineMufflerOffset", &MemoryMap::EngineMufflerOffset, nullptr, ""},
    {"AirMufflerOffset", &MemoryMap::AirMufflerOffset, nullptr, ""},
    {"ClutchPressureOffset", &MemoryMap::ClutchPressureOffset, nullptr, ""},
    {"ClutchWearOffset", &MemoryMap::ClutchWearOffset, nullptr, ""},
    {"FuelLeftOffset", &MemoryMap::FuelLeftOffset, nullptr, ""},
    {"DialsTypeOffset", &MemoryMap::DialsTypeOffset, nullptr, ""},
    {"MuteEngineOffset", &MemoryMap::MuteEngineOffset, nullptr, ""},
    {"MuteTyresOffset", &MemoryMap::MuteTyresOffset, nullptr, ""},
    {"ViewPosXOffset", &MemoryMap::ViewPosXOffset, nullptr, ""},
    {"ViewPosYOffset", &MemoryMap::ViewPosYOffset, nullptr, ""},
    {"ViewPosZOffset", &MemoryMap::ViewPosZOffset, nullptr, ""},
    {"DriverPosXOffset", &MemoryMap::DriverPosXOffset, nullptr, ""},
    {"DriverPosYOffset", &MemoryMap::DriverPosYOffset, nullptr, ""},
    {"DriverPosZOffset", &MemoryMap::DriverPosZOffset, nullptr, ""},
    {"GearBoxTypeOffset", &MemoryMap::GearBoxTypeOffset, nullptr, ""},
    {"GearCountOffset", &MemoryMap::GearCountOffset, nullptr, ""},
    {"ReverseRatioOffset", &MemoryMap::ReverseRatioOffset, nullptr, ""},
    {"GearRatio1Offset", &MemoryMap::GearRatio1Offset, nullptr, ""},
    {"GearRatio2Offset", &MemoryMap::GearRatio2Offset, nullptr, ""},
    {"GearRatio3Offset", &MemoryMap::GearRatio3Offset, nullptr, ""},
    {"GearRatio4Offset", &MemoryMap::GearRatio4Offset, nullptr, ""},
    {"GearRatio5Offset", &MemoryMap::GearRatio5Offset, nullptr, ""},
    {"GearRatio6Offset", &MemoryMap::GearRatio6Offset, nullptr, ""},
    {"GearRatio7Offset", &MemoryMap::GearRatio7Offset, nullptr, ""},
    {"GearRatio8Offset", &MemoryMap::GearRatio8Offset, nullptr, ""},
    {"FinalDriveOffset", &MemoryMap::FinalDriveOffset, nullptr, ""},
    {"SpeedOffset", &MemoryMap::SpeedOffset, nullptr, ""},
    {"EngineSpeedOffset", &MemoryMap::EngineSpeedOffset, nullptr, ""},
    {"TorqueOffset", &MemoryMap::TorqueOffset, nullptr, ""},
    {"GearOffset", &MemoryMap::GearOffset, nullptr, ""},
    {"GearRatioOffset", &MemoryMap::GearRatioOffset, nullptr, ""},
    {"ThrottleOffset", &MemoryMap::ThrottleOffset, nullptr, ""},
    {"BrakeOffset", &MemoryMap::BrakeOffset, nullptr, ""},
    {"RaceStartOffset", &MemoryMap::RaceStartOffset, nullptr, ""},
    {"RaceFinishedOffset", &MemoryMap::RaceFinishedOffset, nullptr, ""},
    {"AbsFlagOffset", &MemoryMap::AbsFlagOffset, nullptr, ""},
    {"TcFlagOffset", &MemoryMap::TcFlagOffset, nullptr, ""},
    {"PitLimiterSpeedOffset", &MemoryMap::PitLimiterSpeedOffset, nullptr, ""},
    {"PitLaneFlagOffset", &MemoryMap::PitLaneFlagOffset, nullptr, ""},
    {"DrivetrainOffset", &MemoryMap::DrivetrainOffset, nullptr, ""},
    {"CarTypeTableAddress", &MemoryMap::CarTypeTableAddress, nullptr, "Car-type table"},
    {"CarTypeStride", &MemoryMap::CarTypeStride, nullptr, ""},
    {"CtWeightOffset", &MemoryMap::CtWeightOffset, nullptr, ""},
    {"CtDrivetrainOffset", &MemoryMap::CtDrivetrainOffset, nullptr, ""},
    {"CtGearsMinOffset", &MemoryMap::CtGearsMinOffset, nullptr, ""},
    {"CtGearsMaxOffset", &MemoryMap::CtGearsMaxOffset, nullptr, ""},
    {"CtCylMinOffset", &MemoryMap::CtCylMinOffset, nullptr, ""},
    {"CtCylMaxOffset", &MemoryMap::CtCylMaxOffset, nullptr, ""},
    {"CtCCMinOffset", &MemoryMap::CtCCMinOffset, nullptr, ""},
    {"CtCCMaxOffset", &MemoryMap::CtCCMaxOffset, nullptr, ""},
    {"CtTorqueOffset", &MemoryMap::CtTorqueOffset, nullptr, ""},
    {"CtResistanceOffset", &MemoryMap::CtResistanceOffset, nullptr, ""},
    {"CtInertiaOffset", &MemoryMap::CtInertiaOffset, nullptr, ""},
    {"CtPowerOffset", &MemoryMap::CtPowerOffset, nullptr, ""},
    {"CtTurboOffset", &MemoryMap::CtTurboOffset, nullptr, ""},
    {"CtIdleOffset", &MemoryMap::CtIdleOffset, nullptr, ""},
    {"DemoShiftA", &MemoryMap::DemoShiftA, nullptr, "Demo cars (their addresses follow from the two shifts)"},
    {"DemoShiftB", &MemoryMap::DemoShiftB, nullptr, ""},
    {"SlickModSite", &MemoryMap::SlickModSite, nullptr, "Code-patch sites, places and bytes"},
    {"SlickModOnBytes", nullptr, &MemoryMap::SlickModOnBytes, ""},
    {"SlickModOffBytes", nullptr, &MemoryMap::SlickModOffBytes, ""},
    {"LayoutObjectLimitSite1", &MemoryMap::LayoutObjectLimitSite1, nullptr, ""},
    {"LayoutObjectLimitSite2", &MemoryMap::LayoutObjectLimitSite2, nullptr, ""},
    {"IgnitionSite", &MemoryMap::IgnitionSite, nullptr, ""},
    {"PitSpeedSite", &MemoryMap::PitSpeedSite, nullptr, ""},
    {"PitSpeedJumpSite", &MemoryMap::PitSpeedJumpSite, nullptr, ""},
    {"DrivetrainPatchSite", &MemoryMap::DrivetrainPatchSite, nullptr, ""},
    {"DrivetrainRestoreBytes", nullptr, &MemoryMap::DrivetrainRestoreBytes, ""},
    {"FreezeCarSite1", &MemoryMap::FreezeCarSite1, nullptr, ""},
    {"FreezeCarSite2", &MemoryMap::FreezeCarSite2, nullptr, ""},
    {"FreezeCarSite3", &MemoryMap::FreezeCarSite3, nullptr, ""},
    {"FreezeCarZeroBase", &MemoryMap::FreezeCarZeroBase, nullptr, ""},
    {"FreezeCarZeroOffset", &MemoryMap::FreezeCarZeroOffset, nullptr, ""},
    {"PowerPatchSite", &MemoryMap::PowerPatchSite, nullptr, ""},
    {"PowerPatchOffBytes", nullptr, &MemoryMap::PowerPatchOffBytes, ""},
    {"PowerValue1Address", &MemoryMap::PowerValue1Address, nullptr, ""},
    {"PowerValue2Address", &MemoryMap::PowerValue2Address, nullptr, ""},
    {"PowerValue3Address", &MemoryMap::PowerValue3Address, nullptr, ""},
}};

// Section names compare case-insensitively, so [release] opens the same section as [Release].
constexpr std::string_view kReleaseSection = "Release";
constexpr std::string_view kMapSection = "Map";
constexpr std::size_t kProbeTextMax = 4;  // detection reads four bytes at the probe
// A code patch changes a few instructions; anything longer is a slip of the file, and would be written
// into the game's code as it stands.
constexpr std::size_t kPatchBytesMax = 64;
// The drivetrain override puts this many no-ops where the restore bytes go back.
constexpr std::size_t kDrivetrainPatchBytes = 6;

// Case-insensitive, and the lengths must match: "map" equals "Map" but not "Maps".
bool sameName(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

std::string_view trim(std::string_view text) {
    // Carriage returns count as blanks, so lines from a file with CR LF endings lose their CR once
    // split at LF.
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

// "0x" and one to eight hexadecimal digits. Decimal is refused rather than guessed: "100" in a file of
// hexadecimal values is more likely a slip than a hundred.
std::optional<std::uint32_t> parseHex(std::string_view text) {
    // The prefix and at least one digit are required, so "0x" alone and "7ADE14" are refused.
    if (text.size() < 3 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X')) return std::nullopt;
    text.remove_prefix(2);
    std::uint32_t value = 0;
    // from_chars reads no sign into an unsigned value and reports overflow, so "0x-1" and values
    // too large for 32 bits, such as 0x1FFFFFFFF, are refused. The end test refuses trailing text
    // such as "0x12g".
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Two hexadecimal digits per byte, separated by blanks.
std::optional<ByteSequence> parseBytes(std::string_view text) {
    ByteSequence bytes;
    // Each round trims the rest, takes the token up to the next blank and requires exactly two hex
    // digits. "EB 38" gives two bytes, while "EB38" and "E B" are refused.
    while (!(text = trim(text)).empty()) {
        const std::size_t length = std::min(text.find_first_of(" \t"), text.size());
        const std::string_view token = text.substr(0, length);
        std::uint8_t byte = 0;
        const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), byte, 16);
        if (token.size() != 2 || error != std::errc() || end != token.data() + token.size()) return std::nullopt;
        bytes.push_back(byte);
        text.remove_prefix(length);
    }
    // A value with no bytes at all is refused rather than read as an empty sequence.
    if (bytes.empty()) return std::nullopt;
    return bytes;
}

bool isPrintableAscii(std::string_view text) {
    // Only 0x20 to 0x7E pass. Tabs and any byte at 0x80 or above fail.
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

// A version text with a blank at either end keeps it only in quotes: the reader trims unquoted values.
std::string storedProbeText(const std::string& text) {
    // Only spaces need this check, because the reader refuses tabs in a probe text as unprintable.
    const bool blankEnd = !text.empty() && (text.front() == ' ' || text.back() == ' ');
    return blankEnd ? "\"" + text + "\"" : text;
}

// A value quoted in a refusal, which goes to a terminal or a message box.
std::string quoted(std::string_view value) { return "\"" + shownText(value) + "\""; }

// A release code is exactly two characters, each a letter or a digit.
bool isCode(std::string_view text) {
    return text.size() == 2 &&
           std::all_of(text.begin(), text.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

// Linear search that returns the first case-insensitive match, or null for a name no row has.
const MapFileEntry* findEntry(std::string_view name) {
    for (const auto& entry : kEntries)
        if (sameName(entry.name, name)) return &entry;
    return nullptr;
}

// Holds a view of the text and a reference to the file name, and both must outlive read().
// parseMapFile builds one Reader per call.
class Reader {
public:
    Reader(std::string_view text, const std::string& file) : text_(text), file_(file) {}

    MapFileResult read() {
        std::string_view text = text_;
        if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
        int number = 0;
        // The loop runs up to start == size so the last line is read even without a final newline.
        // A trailing newline leaves one empty piece, which readLine skips. Lines count from 1.
        for (std::size_t start = 0; start <= text.size();) {
            const std::size_t end = std::min(text.find('\n', start), text.size());
            // The first refused line ends the read, and refusal_ holds the reason.
            if (!readLine(trim(text.substr(start, end - start)), ++number)) return *refusal_;
            start = end + 1;
        }
        // A line number of 0 leaves the number out of the message.
        if (!releaseLine_) return refuse(0, std::string(kReleaseSection), "the file has no [Release] section");
        // A refused line ends the read, so any key seen here was stored. With Code seen, map_.code
        // holds two characters for the family test below.
        for (const std::string_view key : {"Code", "ProbeAddress", "ProbeText"})
            if (!seen(key)) return refuse(releaseLine_, std::string(key), "missing from [Release]");
        // With no Family key, code "7B" gives 0.7, while code "B7" is refused.
        if (!family_) {
            // A release whose family the file does not give belongs to the family its code starts with.
            if (map_.code.front() == '6')
                family_ = true;
            else if (map_.code.front() == '7')
                family_ = false;
            else
                return refuse(releaseLine_, "Family", "missing from [Release], and code " + map_.code +
                                                          " does not tell it: give 0.6 or 0.7");
        }
        map_.family06 = *family_;
        // The slick patch pair is checked before the length checks below, so its refusal comes
        // first.
        if (auto refusal = refusePatchPair()) return *refusal;
        // Drivetrain restore bytes, when given, must number exactly the six no-ops the override
        // writes. The refusal points at their line.
        if (const auto& restore = map_.table.DrivetrainRestoreBytes;
            !restore.empty() && restore.size() != kDrivetrainPatchBytes)
            return refuse(lineOf(&MemoryMap::DrivetrainRestoreBytes), "DrivetrainRestoreBytes",
                          "holds " + std::to_string(restore.size()) + " bytes; the drivetrain override replaces " +
                              std::to_string(kDrivetrainPatchBytes));
        // Every release keeps its car list from a fixed start: 8 in family 0.6, 0 in family 0.7.
        if (!map_.table.CarListStart) map_.table.CarListStart = map_.family06 ? 0x8 : 0x0;
        // The power patch length depends on the family, so this check waits until the family is
        // settled.
        if (!map_.table.PowerPatchOffBytes.empty() &&
            map_.table.PowerPatchOffBytes.size() != powerPatchLength(map_.family06))
            return refuse(lineOf(&MemoryMap::PowerPatchOffBytes), "PowerPatchOffBytes",
                          "holds " + std::to_string(map_.table.PowerPatchOffBytes.size()) + " bytes; family " +
                              (map_.family06 ? "0.6" : "0.7") + " patches " +
                              std::to_string(powerPatchLength(map_.family06)));
        return map_;
    }

private:
    // None until the first header, and any key read there is refused.
    enum class Section : std::uint8_t { None, Release, Map };

    bool readLine(std::string_view line, int number) {
        // Lines arrive trimmed, so a comment may be indented.
        if (line.empty() || line.front() == ';' || line.front() == '#') return true;
        if (line.front() == '[') {
            // "[Map" is refused. Blanks inside the brackets are trimmed, so "[ Map ]" opens [Map].
            if (line.back() != ']') return fail(number, std::string(line), "a section header ends with ]");
            const std::string_view name = trim(line.substr(1, line.size() - 2));
            if (sameName(name, kReleaseSection)) {
                section_ = Section::Release;
                // [Release] may open more than once. The first header's line is kept for refusals
                // about missing release keys.
                if (!releaseLine_) releaseLine_ = number;
            } else if (sameName(name, kMapSection)) {
                section_ = Section::Map;
            } else {
                return fail(number, std::string(name), "unknown section; a map file has [Release] and [Map]");
            }
            return true;
        }
        // Only the first = splits the line, so a value may itself contain =.
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) return fail(number, std::string(line), "not a key=value line");
        const std::string_view key = trim(line.substr(0, equals));
        std::string_view value = trim(line.substr(equals + 1));
        // Quotes are stripped after trimming, so blanks inside them stay: ProbeText=" 1a " gives "
        // 1a ".
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        if (key.empty()) return fail(number, "", "a line with no key");
        // Duplicates are caught case-insensitively across both sections, before the section is
        // known to accept the key.
        if (seen(key)) return fail(number, std::string(key), "given twice");
        // The key is recorded before its value is parsed. A refused value ends the read anyway.
        seen_.emplace_back(key);
        switch (section_) {
            case Section::None:
                return fail(number, std::string(key), "outside a section; put it under [Release] or [Map]");
            case Section::Release:
                return readRelease(key, value, number);
            case Section::Map:
                return readEntry(key, value, number);
        }
        return true;
    }

    bool readRelease(std::string_view key, std::string_view value, int number) {
        const std::string name(key);
        if (sameName(key, "Code")) {
            if (!isCode(value))
                return fail(number, name, quoted(value) + " is not a code of two letters or digits");
            map_.code = std::string(value);
        } else if (sameName(key, "ProbeAddress")) {
            const auto address = parseHex(value);
            if (!address) return malformed(number, name, value);
            map_.probeAddress = *address;
        } else if (sameName(key, "ProbeText")) {
            // One to four printable ASCII characters, the most that detection reads at the probe.
            if (value.empty() || value.size() > kProbeTextMax || !isPrintableAscii(value))
                return fail(number, name, quoted(value) + " is not a version text of 1 to 4 characters");
            map_.probeText = std::string(value);
        } else if (sameName(key, "Family")) {
            // Only the exact texts 0.6 and 0.7 are families, and 0.6 sets the optional to true.
            if (value == "0.6")
                family_ = true;
            else if (value == "0.7")
                family_ = false;
            else
                return fail(number, name, quoted(value) + " is no family: give 0.6 or 0.7");
        } else {
            return fail(number, name, "unknown key; [Release] has Code, ProbeAddress, ProbeText and Family");
        }
        return true;
    }

    bool readEntry(std::string_view key, std::string_view value, int number) {
        const MapFileEntry* entry = findEntry(key);
        // An unknown [Map] key is refused, so a misspelt name cannot pass unnoticed.
        if (entry == nullptr) return fail(number, std::string(key), "unknown key; no map entry has this name");
        // A row with a byte-sequence member takes bytes. Every other row takes one hex number.
        if (entry->bytes != nullptr) {
            auto bytes = parseBytes(value);
            if (!bytes)
                return fail(number, std::string(entry->name),
                            quoted(value) + " is not a sequence of hexadecimal bytes such as EB 38");
            // More than 64 bytes is refused even when the value is well formed.
            if (bytes->size() > kPatchBytesMax)
                return fail(number, std::string(entry->name),
                            "holds " + std::to_string(bytes->size()) + " bytes; a code patch is at most " +
                                std::to_string(kPatchBytesMax));
            map_.table.*entry->bytes = std::move(*bytes);
            // The line is kept so that refusals raised after the last line, about lengths and
            // pairs, can point at it.
            byteLines_.emplace_back(entry->bytes, number);
        } else {
            const auto number32 = parseHex(value);
            if (!number32) return malformed(number, std::string(entry->name), value);
            // Stored through the row's member pointer, so the table decides which MemoryMap field
            // a key sets.
            map_.table.*entry->entry = *number32;
        }
        return true;
    }

    // Case-insensitive linear search over every key given so far, in either section.
    bool seen(std::string_view key) const {
        return std::any_of(seen_.begin(), seen_.end(), [key](const std::string& s) { return sameName(s, key); });
    }

    bool malformed(int number, std::string key, std::string_view value) {
        return fail(number, std::move(key),
                    quoted(value) + " is not a hexadecimal number of 32 bits such as 0x7ADE14");
    }

    // Stores the refusal and returns false, so each reader step can end the read with return
    // fail(...). The key is passed through shownText before it is kept.
    bool fail(int number, std::string key, std::string reason) {
        // A line that is no key=value line stands in for the key: cut and escaped like any quoted text.
        refusal_ = MapFileRefusal{file_, number, shownText(key), std::move(reason)};
        return false;
    }

    // Each byte sequence appears at most once, because a second line with its key is refused.
    // Returns 0 when the file left the sequence out.
    int lineOf(ByteSequence MemoryMap::*bytes) const {
        for (const auto& [entry, number] : byteLines_)
            if (entry == bytes) return number;
        return 0;
    }

    // Switching a patch off must put back every byte that switching it on changed, so the two sequences
    // come together and are of one length.
    std::optional<MapFileRefusal> refusePatchPair() {
        const ByteSequence& on = map_.table.SlickModOnBytes;
        const ByteSequence& off = map_.table.SlickModOffBytes;
        if (on.empty() && off.empty()) return std::nullopt;
        if (off.empty())
            return refuse(lineOf(&MemoryMap::SlickModOnBytes), "SlickModOnBytes",
                          "given without SlickModOffBytes, which switch the patch off again");
        if (on.empty())
            return refuse(lineOf(&MemoryMap::SlickModOffBytes), "SlickModOffBytes",
                          "given without SlickModOnBytes, which switch the patch on");
        if (on.size() == off.size()) return std::nullopt;
        const bool offLater = lineOf(&MemoryMap::SlickModOffBytes) > lineOf(&MemoryMap::SlickModOnBytes);
        const std::string onText = "SlickModOnBytes holds " + std::to_string(on.size());
        const std::string offText = "SlickModOffBytes holds " + std::to_string(off.size());
        return refuse(lineOf(offLater ? &MemoryMap::SlickModOffBytes : &MemoryMap::SlickModOnBytes),
                      offLater ? "SlickModOffBytes" : "SlickModOnBytes",
                      "holds " + std::to_string((offLater ? off : on).size()) + " bytes, but " +
                          (offLater ? onText : offText) + "; the on and off bytes must be of one length");
    }

    // Wraps fail for read(), which returns the refusal as its result instead of a flag.
    MapFileRefusal refuse(int number, std::string key, std::string reason) {
        fail(number, std::move(key), std::move(reason));
        return *refusal_;
    }

    std::string_view text_;
    const std::string& file_;
    // The MapFile being built, returned only when every check passes.
    MapFile map_;
    Section section_ = Section::None;
    // Line of the first [Release] header, or 0 while none has been seen.
    int releaseLine_ = 0;
    // The line of each byte sequence the file gives.
    std::vector<std::pair<ByteSequence MemoryMap::*, int>> byteLines_;
    // Unset until a Family key or the code settles it; true means 0.6.
    std::optional<bool> family_;
    // Every key given so far, as written, across both sections.
    std::vector<std::string> seen_;
    // The first refusal, which read() returns when a step fails.
    std::optional<MapFileRefusal> refusal_;
};

}  // namespace

// The same table that the reader and writer use, in the same order.
std::span<const MapFileEntry> mapFileEntries() { return kEntries; }

std::string MapFileRefusal::message() const {
    // The file name is cut to 1000 characters by shownText. A line of 0 and an empty key are left
    // out, so a full message reads like x.map:12: Code: followed by the reason.
    std::string text = shownText(file, 1000);
    if (line > 0) text += ":" + std::to_string(line);
    text += ": ";
    if (!key.empty()) text += key + ": ";
    return text + reason;
}

// One Reader per call, so no state is shared between parses.
MapFileResult parseMapFile(std::string_view text, const std::string& file) { return Reader(text, file).read(); }

std::string hexEntry(std::uint32_t value) {
    char text[16];
    // Upper-case digits with no padding: 0x7ade14 gives 0x7ADE14 and 0 gives 0x0, forms that
    // parseHex reads back.
    std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(value));
    return text;
}

std::string hexBytes(const ByteSequence& bytes) {
    std::string text;
    // Two upper-case digits per byte, joined by single spaces: {0xEB, 0x38} gives EB 38, the form
    // parseBytes reads. An empty sequence gives an empty text.
    for (const std::uint8_t byte : bytes) {
        char pair[4];
        std::snprintf(pair, sizeof pair, "%02X", static_cast<unsigned>(byte));
        if (!text.empty()) text += ' ';
        text += pair;
    }
    return text;
}

// Writes the release keys first, then each set entry in table order, so parseMapFile can read the
// text back. Family is always written out explicitly.
std::string mapFileText(const MapFile& map) {
    std::string text = "; Memory map of Live for Speed " + map.probeText + " for Gearwick.\n"
                       "; Addresses and offsets are hexadecimal; an entry the release does not have is left out.\n"
                       "\n[Release]\n"
                       "Code=" + map.code + "\n"
                       "ProbeAddress=" + hexEntry(map.probeAddress) + "\n"
                       "ProbeText=" + storedProbeText(map.probeText) + "\n"
                       "Family=" + (map.family06 ? "0.6" : "0.7") + "\n"
                       "\n[Map]\n";
    for (const auto& entry : kEntries) {
        // A heading is written whenever its row has one, even if no entry of its group is set.
        if (!entry.heading.empty()) text += "\n; " + std::string(entry.heading) + "\n";
        if (entry.bytes != nullptr) {
            const ByteSequence& bytes = map.table.*entry.bytes;
            // Empty sequences and unset entries are left out, as the file's own header line says.
            if (!bytes.empty()) text += std::string(entry.name) + "=" + hexBytes(bytes) + "\n";
        } else if (const MapEntry& value = map.table.*entry.entry) {
            text += std::string(entry.name) + "=" + hexEntry(*value) + "\n";
        }
    }
    return text;
}

}  // namespace gw
