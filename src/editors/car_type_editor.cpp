/*
 * Binds each of the kCarTypeCount car types' fourteen record fields to page fields named by column
 * prefix plus the type's index, then reads or writes them through the session's memory in table
 * order. Fields marked 0.6-only are cleared on read and skipped on write when the attached release
 * is not family 0.6. A read holds one snapshot scope for the whole table and a write one write
 * batch. Layout changes enable the 0.6 fields and notify an observer only when the 0.7 panel's
 * visibility flips.
 */
#include "editors/car_type_editor.h"

#include <array>
#include <string>

#include "fields/defaults.h"
#include "game/block_snapshot.h"
#include "game/locations.h"
#include "game/release.h"

namespace gw {
namespace {

struct CarTypeColumn {
    std::string_view prefix;
    // Pointer to the MemoryMap member holding this field's offset within a car-type record,
    // resolved against the session's current map at each read and write.
    MapEntry MemoryMap::* offset;
    FieldCodec codec;
    bool family06Only;
};

// The record's fields in the order they are read and written. Family 0.7 has no entries for the
// 0.6-only ones and skips them.
const std::array<CarTypeColumn, 14> kCarTypeColumns = {{
    {"cbDrivetrain", &MemoryMap::CtDrivetrainOffset, codec::choice(choice_codes::carTypeDrivetrain), true},
    {"veWeight", &MemoryMap::CtWeightOffset, codec::single(), false},
    {"seGearsMin", &MemoryMap::CtGearsMinOffset, codec::byte(), true},
    {"seGearsMax", &MemoryMap::CtGearsMaxOffset, codec::byte(), true},
    {"seCylMin", &MemoryMap::CtCylMinOffset, codec::byte(), true},
    {"seCylMax", &MemoryMap::CtCylMaxOffset, codec::byte(), true},
    {"seCCMin", &MemoryMap::CtCCMinOffset, codec::roundedSingle(), false},
    {"seCCMax", &MemoryMap::CtCCMaxOffset, codec::roundedSingle(), false},
    {"veTorque", &MemoryMap::CtTorqueOffset, codec::single(), false},
    {"vePower", &MemoryMap::CtPowerOffset, codec::single(), false},
    {"veTurbo", &MemoryMap::CtTurboOffset, codec::single(), true},
    {"seIdle", &MemoryMap::CtIdleOffset, codec::rpm(), false},
    // The game keeps these as tiny numbers; the page shows them scaled to readable sizes.
    {"veResistance", &MemoryMap::CtResistanceOffset, codec::single(1e12), false},
    {"veInertia", &MemoryMap::CtInertiaOffset, codec::single(1e6), false},
}};

// What a 0.6-only field shows while family 0.7 is attached.
void clearField(Field& field) {
    // Each kind gets its own blank: a choice list loses its selection and numbers go to zero,
    // while a field of any other kind is left unchanged.
    if (auto* choice = field.as<ChoiceField>()) choice->setIndex(-1);
    if (auto* integer = field.as<IntField>()) integer->setValue(0);
    if (auto* decimal = field.as<FloatField>()) decimal->setValue(0.0);
}

}  // namespace

CarTypeEditor::CarTypeEditor(GameSession& session, CarTypeFields& fields) : session_(session), fields_(fields) {
    cells_.resize(kCarTypeCount);
    for (std::size_t i = 0; i < kCarTypeCount; ++i) {
        for (const CarTypeColumn& column : kCarTypeColumns) {
            // Example: column "seCylMin" for car type 3 binds the field named "seCylMin3".
            const std::string name = std::string(column.prefix) + std::to_string(i);
            cells_[i].push_back({&bindField(fields_, name, column.codec), column.offset, column.codec,
                                 column.family06Only});
        }
    }
}

bool CarTypeEditor::family06() const { return session_.family06(); }

void CarTypeEditor::readCarTypes() {
    // Returns before touching memory or fields when no game is attached, so the page keeps its
    // current values.
    if (!session_.running()) return;
    const bool is06 = family06();
    const MemoryMap& map = session_.map();
    const SnapshotScope snapshot(session_.memory());
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        for (const Cell& cell : cells_[i]) {
            if (cell.family06Only && !is06) {
                clearField(*cell.field);
                continue;
            }
            // The address comes from carTypeField given the map, the type index and this column's
            // offset taken from that same map.
            readField(session_.memory(), carTypeField(map, static_cast<int>(i), map.*cell.offset), *cell.field,
                      cell.codec);
        }
    }
}

void CarTypeEditor::writeCarTypes() {
    if (!session_.running()) return;
    const bool is06 = family06();
    const MemoryMap& map = session_.map();
    const WriteBatch batch(session_.memory());
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        for (const Cell& cell : cells_[i]) {
            // Unlike the read, a skipped 0.6-only field keeps its page value and the game's bytes
            // are not touched.
            if (cell.family06Only && !is06) continue;
            writeField(session_.memory(), carTypeField(map, static_cast<int>(i), map.*cell.offset), *cell.field,
                       cell.codec);
        }
    }
}

void CarTypeEditor::loadCarTypeDefaults() { applyCarTypeDefaults(fields_, family06()); }

void CarTypeEditor::applyCarTypeLayout(bool is06) {
    fields_.enableFamily06Fields(is06);
    const bool visible = !is06;
    // Fields are enabled or disabled on every call, but the observer hears only a real change: two
    // calls with is06 false set visible to true once, and the second returns here.
    if (visible == pan07Visible_) return;
    pan07Visible_ = visible;
    if (pan07Observer_) pan07Observer_(visible);
}

}  // namespace gw
