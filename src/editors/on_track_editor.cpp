/*
 * Moves the player car's live values, the game's gravity, the tyre colours and the skid-mark
 * factor between game memory and the page's fields. The constructor turns the column tables and
 * wheel offsets into lists that pair a field pointer with a map entry or wheel offset and a codec.
 * Read and write then walk those lists in one fixed order through the session's memory, map and
 * place. A read runs under one snapshot and compares the memory's read counts before and after to
 * light `lValuesRead`; a write runs under one write batch. The skid-mark factor lies outside the
 * car and is written through a short change of page protection.
 */
#include "editors/on_track_editor.h"

#include <array>
#include <bit>
#include <cmath>
#include <optional>

#include <stdexcept>
#include <string>

#include "editors/editor_messages.h"
#include "game/block_snapshot.h"
#include "game/locations.h"

namespace gw {

// Index f here must match field index f of `fields_.wheel(w, f)`: the constructor pairs them by
// position, so reordering one list without the other sends values to the wrong wheel offsets.
const std::array<std::int32_t, kWheelFieldCount> kWheelFieldOffsets = {
    wheel::RideHeightOffset,
    wheel::StiffnessOffset,
    wheel::BumpOffset,
    wheel::ReboundOffset,
    wheel::WheelWeightOffset,
    wheel::BrakePowerOffset,
    wheel::ToeInOffset,
    wheel::MotionRangeOffset,
    wheel::DimensionOffset,
    wheel::ProgressiveSteerOffset,
    wheel::TyrePressureOffset,
    wheel::StartPosXOffset,
    wheel::WheelPosXOffset,
    wheel::WheelPosYOffset,
    wheel::CamberOffset,
    wheel::DiameterOffset,
    wheel::UpperStrutPosXOffset,
    wheel::UpperStrutPosYOffset,
    wheel::LowerStrutPosXOffset,
    wheel::LowerStrutPosYOffset,
    wheel::DamperSturdinessOffset,
    wheel::DamperDmgModOffset,
    wheel::StrutSturdinessOffset,
    wheel::StrutDmgModOffset,
    wheel::DamperDamageOffset,
    wheel::UpperStrutDamageOffset,
    wheel::LowerStrutDamageOffset,
};

namespace {

// The choice of `rgSkidmarks` a factor shows as: always, never, or else the default.
int skidmarkChoice(float factor) {
    // Exact float comparison: only -2.0 and 2.0 pick a choice, so kSkidmarksDefault (1.2), any
    // other factor and NaN all give 0. The three indexes match the order of `kSkidmarkValues` in
    // writeOnTrackValues.
    if (factor == kSkidmarksAlwaysVisible) return 1;
    if (factor == kSkidmarksNeverVisible) return 2;
    return 0;
}

// One car value: the page field's name as bindField looks it up, the MemoryMap member that holds
// its entry, and the codec used both for binding and for conversion.
struct CarColumn {
    std::string_view name;
    MapEntry MemoryMap::* offset;
    FieldCodec codec;
};

// The game mutes a sound with 0 and plays it with 0xFF.
constexpr FieldCodec kMute = codec::flag(0x00, 0xFF);

// Read and written in this order; `kMute` stores the two mute boxes as a flag byte, `codec::byte`
// the dials type, and the rest go as Singles.
const std::array<CarColumn, 10> kMiscColumns = {{
    {"veTurboSpeed", &MemoryMap::TurboSpeedOffset, codec::single()},
    {"veTurboBlowoffTime", &MemoryMap::TurboTimeOffset, codec::single()},
    {"veClutchWear", &MemoryMap::ClutchWearOffset, codec::single()},
    {"veClutchPressure", &MemoryMap::ClutchPressureOffset, codec::single()},
    {"veFuelLeft", &MemoryMap::FuelLeftOffset, codec::single()},
    {"seDialsType", &MemoryMap::DialsTypeOffset, codec::byte()},
    {"veEngineMuffler", &MemoryMap::EngineMufflerOffset, codec::single()},
    {"veAirMuffler", &MemoryMap::AirMufflerOffset, codec::single()},
    {"cMuteEngine", &MemoryMap::MuteEngineOffset, kMute},
    {"cMuteTyres", &MemoryMap::MuteTyresOffset, kMute},
}};

// The gear box type goes through the `choice_codes::gearBoxType` table and the gear count as a
// byte; reverse, the eight ratios and the final drive are Singles.
const std::array<CarColumn, 12> kGearBoxColumns = {{
    {"cbGearBoxType", &MemoryMap::GearBoxTypeOffset, codec::choice(choice_codes::gearBoxType)},
    {"seGears", &MemoryMap::GearCountOffset, codec::byte()},
    {"veGearReverse", &MemoryMap::ReverseRatioOffset, codec::single()},
    {"veGear1", &MemoryMap::GearRatio1Offset, codec::single()},
    {"veGear2", &MemoryMap::GearRatio2Offset, codec::single()},
    {"veGear3", &MemoryMap::GearRatio3Offset, codec::single()},
    {"veGear4", &MemoryMap::GearRatio4Offset, codec::single()},
    {"veGear5", &MemoryMap::GearRatio5Offset, codec::single()},
    {"veGear6", &MemoryMap::GearRatio6Offset, codec::single()},
    {"veGear7", &MemoryMap::GearRatio7Offset, codec::single()},
    {"veGear8", &MemoryMap::GearRatio8Offset, codec::single()},
    {"veGearFD", &MemoryMap::FinalDriveOffset, codec::single()},
}};

const std::array<CarColumn, 6> kViewColumns = {{
    {"veViewPosX", &MemoryMap::ViewPosXOffset, codec::single()},
    {"veViewPosY", &MemoryMap::ViewPosYOffset, codec::single()},
    {"veViewPosZ", &MemoryMap::ViewPosZOffset, codec::single()},
    {"veDriverPosX", &MemoryMap::DriverPosXOffset, codec::single()},
    {"veDriverPosY", &MemoryMap::DriverPosYOffset, codec::single()},
    {"veDriverPosZ", &MemoryMap::DriverPosZOffset, codec::single()},
}};

// The game's gravity points down; the page shows it as a positive pull.
constexpr FieldCodec kGravity = codec::single(-1.0);

// Linear search by panel name. A read-order panel with no slot throws from the constructor, so a
// mismatch between the two tables shows at start-up rather than as a wrong colour.
std::size_t slotOfPanel(std::string_view panel) {
    for (std::size_t i = 0; i < kTyreColourSlots.size(); ++i) {
        if (kTyreColourSlots[i].panel == panel) return i;
    }
    throw std::logic_error("no tyre colour slot for " + std::string(panel));
}

}  // namespace

// Keeps pointers into `fields_`, so the field set must outlive the editor. Wheel values go in
// wheel-major order: every field offset of the first wheel, then those of the next.
OnTrackEditor::OnTrackEditor(GameSession& session, OnTrackFields& fields, Prompter& prompter)
    : session_(session), fields_(fields), prompter_(prompter) {
    const auto bind = [&](const auto& columns, std::vector<CarValue>& into) {
        for (const CarColumn& column : columns) {
            into.push_back({&bindField(fields_, column.name, column.codec), column.offset, column.codec});
        }
    };
    bind(kMiscColumns, misc_);
    bind(kGearBoxColumns, gearBox_);
    bind(kViewColumns, views_);
    for (std::size_t w = 0; w < kWheelCount; ++w) {
        for (std::size_t f = 0; f < kWheelFieldCount; ++f) {
            // Wheel numbers are stored 1-based, w = 0 giving wheel 1, as wheelField receives them.
            wheels_.push_back({&fields_.wheel(w, f), static_cast<int>(w + 1), kWheelFieldOffsets[f]});
        }
    }
    // Resolved once here, so that read-order panel i later reads slot `readOrderSlots_[i]` without
    // a search.
    for (std::size_t i = 0; i < kTyreColourCount; ++i) readOrderSlots_[i] = slotOfPanel(kTyreColourReadOrder[i]);
}

// Each value's member pointer picks its entry out of the session's current map, and playerCarField
// resolves it against the current place before readField decodes into the bound field.
void OnTrackEditor::readCarValues(const std::vector<CarValue>& values) {
    for (const CarValue& value : values) {
        readField(session_.memory(), playerCarField(session_.map(), session_.place(), session_.map().*value.offset),
                  *value.field, value.codec);
    }
}

void OnTrackEditor::writeCarValues(const std::vector<CarValue>& values) {
    for (const CarValue& value : values) {
        writeField(session_.memory(), playerCarField(session_.map(), session_.place(), session_.map().*value.offset),
                   *value.field, value.codec);
    }
}

void OnTrackEditor::readOnTrackValues() {
    const GameMemory& memory = session_.memory();
    const MemoryMap& map = session_.map();
    const SnapshotScope snapshot(memory);
    const ReadCounts before = memory.readCounts();
    readCarValues(misc_);
    readField(memory, gravity(map), fields_.veGravity, kGravity);
    readCarValues(gearBox_);
    readCarValues(views_);
    for (const WheelValue& value : wheels_) {
        readField(memory, wheelField(map, session_.place(), value.wheel, value.offset), *value.field, codec::single());
    }
    readTyreColours();
    // A car value that could not be read shows as 0: the page then holds no values of the car's.
    const bool carRead = (memory.readCounts() - before).failed == 0;
    std::array<std::uint8_t, 4> factor{};
    // The failed-read count was taken before this read, so an unreadable factor never clears
    // `lValuesRead`; it only falls back to 0.0, which shows as the default choice with no origin.
    const bool readable = memory.readInto(absoluteEntry(map.SkidmarkFactorSite), factor);
    const float skidmarks = readable ? floatOfBytes(factor) : 0.0F;
    fields_.rgSkidmarks.setIndex(skidmarkChoice(skidmarks));
    // A factor of the game's own that is none of the three choices shows as the default, and goes
    // back as it was while that choice stays.
    fields_.rgSkidmarks.setOrigin(readable && std::isfinite(skidmarks)
                                      ? std::optional<std::uint32_t>(std::bit_cast<std::uint32_t>(skidmarks))
                                      : std::nullopt);
    fields_.lValuesRead.setLit(carRead);
}

// Mirrors the read order with one write per value inside a single `WriteBatch`; the skid-mark
// factor comes last.
void OnTrackEditor::writeOnTrackValues() {
    const GameMemory& memory = session_.memory();
    const MemoryMap& map = session_.map();
    const WriteBatch batch(memory);
    writeCarValues(misc_);
    // Written whether or not `cGravity` is checked: the box only guards the field against edits.
    writeField(memory, gravity(map), fields_.veGravity, kGravity);
    writeCarValues(gearBox_);
    writeCarValues(views_);
    for (const WheelValue& value : wheels_) {
        writeField(memory, wheelField(map, session_.place(), value.wheel, value.offset), *value.field, codec::single());
    }
    writeTyreColours();
    static constexpr std::array<float, 3> kSkidmarkValues = {kSkidmarksDefault, kSkidmarksAlwaysVisible,
                                                             kSkidmarksNeverVisible};
    const int choice = fields_.rgSkidmarks.index();
    const std::optional<std::uint32_t> origin = fields_.rgSkidmarks.origin();
    // An origin counts only while its own choice is still selected: a game factor of 1.5 reads as
    // choice 0, so leaving choice 0 writes 1.5 back, while picking choice 2 writes 2.0.
    if (origin && skidmarkChoice(std::bit_cast<float>(*origin)) == choice) {
        writeSkidmarkFactor(std::bit_cast<float>(*origin));
    } else if (choice >= 0 && choice < static_cast<int>(kSkidmarkValues.size())) {
        writeSkidmarkFactor(kSkidmarkValues[static_cast<std::size_t>(choice)]);
    }
}

// Has its own snapshot, so it also works when called alone. The first three bytes of each slot are
// taken as red, green and blue.
void OnTrackEditor::readTyreColours() {
    const GameMemory& memory = session_.memory();
    const SnapshotScope snapshot(memory);
    for (std::size_t i = 0; i < kTyreColourCount; ++i) {
        const auto rgb = memory.readBytes(tyreColourSlot(session_.map(), session_.place(), readOrderSlots_[i]), 3);
        fields_.tyreColour(i).setColour(makeColour(rgb[0], rgb[1], rgb[2]));
    }
}

// Walks slots rather than read order, finding each panel by name; a slot whose panel is not found
// as a ColourField is skipped, and the game keeps that colour.
void OnTrackEditor::writeTyreColours() {
    const GameMemory& memory = session_.memory();
    // The game's slot order: front Inner, Middle, Outer, then the rear set.
    for (std::size_t slot = 0; slot < kTyreColourSlots.size(); ++slot) {
        const auto* panel = fields_.findAs<ColourField>(kTyreColourSlots[slot].panel);
        if (panel == nullptr) continue;
        const ColourValue colour = panel->colour();
        const std::array<std::uint8_t, 3> rgb = {colourRed(colour), colourGreen(colour), colourBlue(colour)};
        memory.writeBytes(tyreColourSlot(session_.map(), session_.place(), slot), rgb);
    }
}

// Reads through readShownFloat at the absolute site; readOnTrackValues does not call this and
// reads the raw bytes itself.
float OnTrackEditor::readSkidmarkFactor() const {
    return readShownFloat(session_.memory(), absoluteEntry(session_.map().SkidmarkFactorSite));
}

void OnTrackEditor::writeSkidmarkFactor(float value) const {
    const MapEntry& site = session_.map().SkidmarkFactorSite;
    ProcessMemory* process = session_.memory().memory();
    // With no map entry or no attached process it returns without writing and without counting a
    // failure.
    if (!site || process == nullptr) return;
    const auto bytes = bytesOfFloat(value);
    const GameLocation location = GameLocation::absolute(*site);
    // A game that holds the value already needs no write, and so its page is never made writable.
    if (session_.memory().holds(location, bytes)) {
        session_.memory().writeBytes(location, bytes);
        return;
    }
    PageProtection previous{};
    // A refused protection change counts as one failed write and leaves memory untouched.
    if (!process->protect(*site, bytes.size(), PageProtection::ExecuteReadWrite, previous)) {
        session_.memory().countFailedWrite();
        return;
    }
    session_.memory().writeBytes(location, bytes);
    // Flushed while the page is still writable: otherwise a write held back by an open batch would
    // land only after the protection is put back.
    session_.memory().flushWrites();
    // The game's page goes back to the protection the game gave it: no writable page is left behind.
    PageProtection ignored{};
    process->protect(*site, bytes.size(), previous, ignored);
}

void OnTrackEditor::sbReadOTClick() {
    if (session_.running() && session_.isOnTrack()) readOnTrackValues();
}

// The check comes first, so a blocked write only shows the error and touches no memory.
void OnTrackEditor::sbWriteOTClick() {
    if (const auto reason = unavailableReason()) {
        prompter_.showMessage(MessageKind::Error, std::string(*reason));
        return;
    }
    writeOnTrackValues();
}

void OnTrackEditor::cGravityClick() {
    fields_.veGravity.setEnabled(fields_.cGravity.checked());
    // Clearing the box locks the field and resets it to kStandardGravity; checking it only unlocks
    // the field and keeps the current value.
    if (!fields_.cGravity.checked()) fields_.veGravity.setValue(kStandardGravity);
}

std::optional<std::string_view> OnTrackEditor::unavailableReason() {
    // Running is checked first, so a detached game gives kNotRunning whatever isOnTrack would say.
    if (!session_.running()) return editor_text::kNotRunning;
    if (!session_.isOnTrack()) return editor_text::kMustBeOnTrack;
    return std::nullopt;
}

}  // namespace gw
