/*
 * Moves engine values between the game and the engine page, for the car on track or for the garage
 * car, and switches a code patch that makes the game take three power factors from fixed places.
 * Construction binds each column of the table to its field and hooks the click action of the
 * overwrite box. Reads and writes pick the car with targetCar, handle power first, then the
 * columns in table order, and skip on-track-only columns for the garage car. The overwrite box is
 * first mirrored from the patch's last byte, and its state decides whether power goes through the
 * three fixed places or through the car's own fields. Reads run inside a memory snapshot and
 * writes inside a write batch.
 */
#include "editors/engine_editor.h"

#include <array>
#include <string>

#include "editors/editor_messages.h"
#include "editors/syncing_scope.h"
#include "game/block_snapshot.h"
#include "game/locations.h"

namespace gw {
namespace {

// One row of the table: the page field's name, the memory-map member that holds the field's offset
// within a car, its codec, and whether only a car on track is touched.
struct EngineColumn {
    std::string_view name;
    MapEntry MemoryMap::* offset;
    FieldCodec codec;
    bool onTrackOnly;
};

// After the power step, in the order the engine is read and written. The garage car's health, inertia
// and resistance are the game's business: the page leaves them alone there.
const std::array<EngineColumn, 11> kEngineColumns = {{
    {"seEngineHealth", &MemoryMap::EngineHealthOffset, codec::roundedSingle(100.0), true},
    {"veInertia", &MemoryMap::InertiaOffset, codec::single(), true},
    {"veResistance", &MemoryMap::ResistanceOffset, codec::single(1e6), true},
    {"cbEngineType", &MemoryMap::EngineTypeOffset, codec::choice(choice_codes::engineType), false},
    {"seCylinders", &MemoryMap::CylindersOffset, codec::byte(), false},
    {"veDisplacement", &MemoryMap::DisplacementOffset, codec::single(), false},
    {"seRedline", &MemoryMap::RedlineOffset, codec::rpm(), false},
    {"seIdle", &MemoryMap::IdleOffset, codec::rpm(), false},
    {"cTurbo", &MemoryMap::TurboFlagOffset, codec::flag(13, 12), false},
    {"veTurboPressure", &MemoryMap::TurboPressureOffset, codec::single(), false},
    {"veTurboLag", &MemoryMap::TurboLagOffset, codec::single(), false},
}};

// The byte that powerOverwriteApplied expects at the last byte of the patch region.
constexpr std::uint8_t kNop = 0x90;

}  // namespace

EngineEditor::EngineEditor(GameSession& session, EngineFields& fields, Prompter& prompter, bool& syncingFromGame)
    : session_(session), fields_(fields), prompter_(prompter), syncingFromGame_(syncingFromGame) {
    // values_ is built once, in table order; bindField throws std::logic_error for a missing name
    // or a kind that does not fit the codec, so a bad table fails here.
    for (const EngineColumn& column : kEngineColumns) {
        values_.push_back({&bindField(fields_, column.name, column.codec), column.offset, column.codec,
                           column.onTrackOnly});
    }
    // The lambda captures this; the destructor detaches it so it cannot outlive the editor.
    fields_.cOverwritePower.setClickAction([this](CheckField& box) {
        // syncPowerOverwriteBox sets the box inside a SyncingScope, so mirroring the game's state
        // does not patch the game again.
        if (syncingFromGame_) return;
        if (box.checked()) {
            enablePowerOverwrite();
        } else {
            disablePowerOverwrite();
        }
        // Without a car to patch for, or with a patch that failed, the game kept its code.
        if (session_.running() && powerOverwriteApplied() != box.checked()) syncPowerOverwriteBox();
    });
}

EngineEditor::~EngineEditor() { fields_.cOverwritePower.setClickAction(nullptr); }

// On track is asked first, so a car on track wins over the garage car.
std::optional<EngineEditor::Car> EngineEditor::targetCar() {
    if (session_.isOnTrack()) return Car::OnTrack;
    if (session_.isInGarage()) return Car::Garage;
    return std::nullopt;
}

// Both branches use the same offset entry; only the base differs, the session's place for the car
// on track.
GameLocation EngineEditor::carField(Car car, const MapEntry& offset) const {
    const MemoryMap& map = session_.map();
    return car == Car::OnTrack ? playerCarField(map, session_.place(), offset) : garageCarField(map, offset);
}

// Example: with five on-bytes at site S this is S + 4. It is invalid when the map has no site or
// no on-bytes, and powerOverwriteApplied then reports false.
GameLocation EngineEditor::patchEndByte() const {
    const MemoryMap& map = session_.map();
    if (!map.PowerPatchSite || map.PowerPatchOnBytes.empty()) return GameLocation::invalid();
    return GameLocation::absolute(*map.PowerPatchSite + static_cast<GameAddress>(map.PowerPatchOnBytes.size() - 1));
}

// Only the last byte is compared; the earlier patch bytes are not checked.
bool EngineEditor::powerOverwriteApplied() const {
    const GameLocation end = patchEndByte();
    return end.valid && session_.memory().readByte(end) == kNop;
}

void EngineEditor::syncPowerOverwriteBox() {
    const bool applied = powerOverwriteApplied();
    // The state is read before the scope opens, and the box is set inside it, so its click action
    // returns at once.
    SyncingScope syncing(syncingFromGame_);
    fields_.cOverwritePower.setChecked(applied);
}

void EngineEditor::readPower(Car car) {
    const MemoryMap& map = session_.map();
    const GameMemory& memory = session_.memory();
    // The box is trusted as set here; readEngineValues mirrors it from the game just before
    // calling this.
    const bool fromPlaces = fields_.cOverwritePower.checked();
    const std::array<FloatField*, 3> power = {&fields_.veOTPower1, &fields_.veOTPower2, &fields_.veOTPower3};
    const std::array<const MapEntry*, 3> places = {&map.PowerValue1Address, &map.PowerValue2Address,
                                                   &map.PowerValue3Address};
    const std::array<const MapEntry*, 3> offsets = {&map.Power1Offset, &map.Power2Offset, &map.Power3Offset};
    for (std::size_t i = 0; i < power.size(); ++i) {
        const GameLocation where = fromPlaces ? absoluteEntry(*places[i]) : carField(car, *offsets[i]);
        readField(memory, where, *power[i], codec::single());
    }
}

void EngineEditor::writePower(Car car) {
    const MemoryMap& map = session_.map();
    // With the overwrite on, the page goes to the three places and the car's own factors are left
    // as they are.
    if (fields_.cOverwritePower.checked()) {
        fillPowerValues();
        return;
    }
    const GameMemory& memory = session_.memory();
    writeField(memory, carField(car, map.Power1Offset), fields_.veOTPower1, codec::single());
    writeField(memory, carField(car, map.Power2Offset), fields_.veOTPower2, codec::single());
    writeField(memory, carField(car, map.Power3Offset), fields_.veOTPower3, codec::single());
}

void EngineEditor::fillPowerValues() {
    const MemoryMap& map = session_.map();
    const GameMemory& memory = session_.memory();
    writeField(memory, absoluteEntry(map.PowerValue1Address), fields_.veOTPower1, codec::single());
    writeField(memory, absoluteEntry(map.PowerValue2Address), fields_.veOTPower2, codec::single());
    writeField(memory, absoluteEntry(map.PowerValue3Address), fields_.veOTPower3, codec::single());
}

void EngineEditor::readEngine() {
    if (!session_.running()) return;
    // The mirror step runs even when the player is neither in the garage nor on track.
    if (beforeReadEngine_) beforeReadEngine_();
    if (session_.isInGarage() || session_.isOnTrack()) readEngineValues();
}

void EngineEditor::readEngineValues() {
    // One snapshot covers the box mirror, power and every column, so they are read from the same
    // moment.
    const SnapshotScope snapshot(session_.memory());
    // This must precede readPower, which picks its source from the box.
    syncPowerOverwriteBox();
    const auto car = targetCar();
    if (!car) return;
    readPower(*car);
    for (const EngineValue& value : values_) {
        if (value.onTrackOnly && *car != Car::OnTrack) continue;
        readField(session_.memory(), carField(*car, session_.map().*value.offset), *value.field, value.codec);
    }
}

void EngineEditor::writeEngine() {
    if (!session_.running()) {
        prompter_.showMessage(MessageKind::Error, std::string(editor_text::kNotRunning));
        return;
    }
    // Unlike the not-running case, this returns without a message.
    if (!session_.isInGarage() && !session_.isOnTrack()) return;
    // Mirrored before writePower, which branches on the box.
    syncPowerOverwriteBox();
    const auto car = targetCar();
    if (!car) return;
    // The batch stays open over power and all columns, ending when the method returns.
    const WriteBatch batch(session_.memory());
    writePower(*car);
    for (const EngineValue& value : values_) {
        if (value.onTrackOnly && *car != Car::OnTrack) continue;
        writeField(session_.memory(), carField(*car, session_.map().*value.offset), *value.field, value.codec);
    }
}

void EngineEditor::enablePowerOverwrite() {
    const auto car = targetCar();
    // The seed comes from the car's fields, so nothing is patched without a car.
    if (!car) return;
    const MemoryMap& map = session_.map();
    const CodeSiteBytes patch{absoluteEntry(map.PowerPatchSite), map.PowerPatchOnBytes};
    // On a failed patch the fields stay as they were; the click action then sets the box back from
    // the game.
    if (!session_.memory().writeCodePatch({&patch, 1})) return;
    // Seeded from the car's own factors, so switching the mode on leaves the engine as it was.
    const GameMemory& memory = session_.memory();
    readField(memory, carField(*car, map.Power1Offset), fields_.veOTPower1, codec::single());
    readField(memory, carField(*car, map.Power2Offset), fields_.veOTPower2, codec::single());
    readField(memory, carField(*car, map.Power3Offset), fields_.veOTPower3, codec::single());
    fillPowerValues();
}

void EngineEditor::disablePowerOverwrite() {
    const MemoryMap& map = session_.map();
    const CodeSiteBytes patch{absoluteEntry(map.PowerPatchSite), map.PowerPatchOffBytes};
    // The result is not checked here; the click action compares the patch state with the box
    // afterwards.
    session_.memory().writeCodePatch({&patch, 1});
}

void EngineEditor::sbPowerInfoClick() {
    prompter_.showMessage(MessageKind::Information, std::string(editor_text::kPowerInfo));
}

void EngineEditor::tabEngineShow() {
    if (!session_.running()) return;
    // The box is mirrored even when readEngine then finds no car to read.
    syncPowerOverwriteBox();
    readEngine();
}

void EngineEditor::freezeTick() {
    // The running check comes first, so writeEngine's "LFS is not running." message never appears
    // from a tick.
    if (session_.running() && fields_.cEngineFreeze.checked()) writeEngine();
}

void EngineEditor::powerTick() {
    // Refilling the places on every tick keeps the patched game reading the page's values; the
    // running state is not checked here.
    if (fields_.cOverwritePower.checked()) fillPowerValues();
}

std::optional<std::string_view> EngineEditor::unavailableReason() {
    if (!session_.running()) return editor_text::kNotRunning;
    // The command line's longer text, because the page's own read and write stay silent in this
    // case.
    if (!session_.isInGarage() && !session_.isOnTrack()) return editor_text::kMustBeOnTrackOrInGarage;
    return std::nullopt;
}

}  // namespace gw
