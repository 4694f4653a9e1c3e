/*
 * Writes into an image plan the car objects the game holds. Each car record is filled from fixed
 * tables of floats and bytes, each placed at the offset the memory map gives for its field. The
 * record also gets a position block, a plate text and tyre colours. For a car on track, layOutCar
 * also allocates a block of four wheel records with their tyre nodes and stores that block's
 * 32-bit address in the record; the garage car gets no block. Table entries that a release's map
 * lacks are skipped, but the position, plate, tyre colour and wheel offsets are dereferenced
 * without a check, so they must be present.
 */
#include "sim/car_layout.h"

#include "sim/car_position.h"
#include "sim/stand_in_car.h"

#include <array>

namespace gw::sim {
namespace {

// Names a car-record field through a pointer to the MemoryMap member that holds its offset, so one
// table serves every release's map.
struct FloatValue {
    MapEntry MemoryMap::*entry;
    float value;
};
// The one-byte counterpart of FloatValue, used in the same way.
struct ByteValue {
    MapEntry MemoryMap::*entry;
    std::uint8_t value;
};

// An XR GT as the game holds it, standing still in neutral at idle. The engine factors match the demo
// XRG's; resistance is kept unscaled (the engine page shows it x 10^6).
const std::array<FloatValue, 38> kCarFloats = {{
    {&MemoryMap::Power1Offset, 0.8543475F},
    {&MemoryMap::Power2Offset, 0.5625F},
    {&MemoryMap::Power3Offset, 1.0F},
    {&MemoryMap::RedlineOffset, radPerSecondOfRpm(kRedlineRpm)},
    {&MemoryMap::IdleOffset, radPerSecondOfRpm(kIdleRpm)},
    {&MemoryMap::InertiaOffset, 1.0F},
    {&MemoryMap::ResistanceOffset, 1.0e-6F},
    {&MemoryMap::DisplacementOffset, kStandInDisplacement},
    {&MemoryMap::TurboPressureOffset, 1.0F},
    {&MemoryMap::TurboLagOffset, 0.4F},
    {&MemoryMap::EngineHealthOffset, 1.0F},
    {&MemoryMap::TurboSpeedOffset, 0.5F},
    {&MemoryMap::TurboTimeOffset, 1.0F},
    {&MemoryMap::EngineMufflerOffset, 1.0F},
    {&MemoryMap::AirMufflerOffset, 1.0F},
    {&MemoryMap::ClutchPressureOffset, 1.0F},
    {&MemoryMap::ClutchWearOffset, 0.1F},
    {&MemoryMap::FuelLeftOffset, 0.75F},
    {&MemoryMap::ViewPosXOffset, -0.35F},
    {&MemoryMap::ViewPosYOffset, -0.1F},
    {&MemoryMap::ViewPosZOffset, 0.62F},
    {&MemoryMap::DriverPosXOffset, -0.35F},
    {&MemoryMap::DriverPosYOffset, -0.25F},
    {&MemoryMap::DriverPosZOffset, 0.3F},
    {&MemoryMap::ReverseRatioOffset, kReverseRatio},
    {&MemoryMap::GearRatio1Offset, kGearRatios[0]},
    {&MemoryMap::GearRatio2Offset, kGearRatios[1]},
    {&MemoryMap::GearRatio3Offset, kGearRatios[2]},
    {&MemoryMap::GearRatio4Offset, kGearRatios[3]},
    {&MemoryMap::GearRatio5Offset, kGearRatios[4]},
    {&MemoryMap::GearRatio6Offset, kGearRatios[5]},
    {&MemoryMap::GearRatio7Offset, kGearRatios[6]},
    {&MemoryMap::GearRatio8Offset, kGearRatios[7]},
    {&MemoryMap::FinalDriveOffset, kFinalDrive},
    {&MemoryMap::SpeedOffset, 0.0F},
    {&MemoryMap::EngineSpeedOffset, radPerSecondOfRpm(kIdleRpm)},
    {&MemoryMap::TorqueOffset, 0.0F},
    {&MemoryMap::GearRatioOffset, 0.0F},
}};

// Like the floats, each byte is written only when the release's map has an entry for it.
const std::array<ByteValue, 18> kCarBytes = {{
    {&MemoryMap::CylindersOffset, 4},
    {&MemoryMap::EngineTypeOffset, 0},       // inline
    {&MemoryMap::TurboFlagOffset, 12},       // not turbocharged
    {&MemoryMap::DialsTypeOffset, 1},
    {&MemoryMap::MuteEngineOffset, 0xFF},    // sound on
    {&MemoryMap::MuteTyresOffset, 0xFF},
    {&MemoryMap::GearBoxTypeOffset, 1},      // H-pattern
    {&MemoryMap::GearCountOffset, static_cast<std::uint8_t>(kGearCount)},
    {&MemoryMap::GearOffset, 1},             // neutral (gear + 1)
    {&MemoryMap::ThrottleOffset, 0},
    {&MemoryMap::BrakeOffset, 0},
    {&MemoryMap::RaceStartOffset, 0},
    {&MemoryMap::RaceFinishedOffset, 0},
    {&MemoryMap::AbsFlagOffset, 0},
    {&MemoryMap::TcFlagOffset, 0},
    {&MemoryMap::PitLimiterSpeedOffset, 0},
    {&MemoryMap::PitLaneFlagOffset, 0},
    {&MemoryMap::DrivetrainOffset, 1},       // rear
}};

// Wheel-record fields not named by the shared map header (the damage and sturdiness block).
constexpr std::int32_t kDamperDmgModOffset = 0x40C;
constexpr std::int32_t kStrutSturdinessOffset = 0x410;
constexpr std::int32_t kStrutDmgModOffset = 0x414;
constexpr std::int32_t kDamperDamageOffset = 0x41C;
constexpr std::int32_t kUpperStrutDamageOffset = 0x420;
constexpr std::int32_t kLowerStrutDamageOffset = 0x424;

// Values of one wheel-record field for a front and a rear wheel; `sided` fields are negative on the left.
struct WheelValue {
    // A signed byte offset from the start of one wheel record.
    std::int32_t offset;
    float front;
    float rear;
    // Marks X positions: a left wheel gets the value negated, so a StartPosX of 0.72 becomes -0.72
    // on wheel 1.
    bool sided;
};
// Front values go to wheels 1 and 2, and rear values go to wheels 3 and 4.
const std::array<WheelValue, 27> kWheelValues = {{
    {wheel::RideHeightOffset, 0.08F, 0.09F, false},
    {wheel::StiffnessOffset, 60000.0F, 55000.0F, false},
    {wheel::BumpOffset, 3500.0F, 3200.0F, false},
    {wheel::ReboundOffset, 5000.0F, 4600.0F, false},
    {wheel::WheelWeightOffset, 330.0F, 270.0F, false},
    {wheel::BrakePowerOffset, 1800.0F, 1200.0F, false},
    {wheel::ToeInOffset, 0.0F, 0.002F, false},
    {wheel::MotionRangeOffset, 0.18F, 0.2F, false},
    {wheel::DimensionOffset, 0.2F, 0.22F, false},
    {wheel::ProgressiveSteerOffset, 0.0F, 0.0F, false},
    {wheel::TyrePressureOffset, 200000.0F, 190000.0F, false},
    {wheel::StartPosXOffset, 0.72F, 0.71F, true},
    {wheel::WheelPosXOffset, 0.72F, 0.71F, true},
    {wheel::WheelPosYOffset, 1.2F, -1.3F, false},
    {wheel::CamberOffset, -0.5F, -0.3F, false},
    {wheel::DiameterOffset, kWheelDiameter, kWheelDiameter, false},
    {wheel::UpperStrutPosXOffset, 0.55F, 0.58F, true},
    {wheel::UpperStrutPosYOffset, 1.15F, -1.35F, false},
    {wheel::LowerStrutPosXOffset, 0.7F, 0.69F, true},
    {wheel::LowerStrutPosYOffset, 1.2F, -1.3F, false},
    {wheel::DamperSturdinessOffset, 1.0F, 1.0F, false},
    {kDamperDmgModOffset, 1.0F, 1.0F, false},
    {kStrutSturdinessOffset, 1.0F, 1.0F, false},
    {kStrutDmgModOffset, 1.0F, 1.0F, false},
    // A little wear and damage, so the repairs have something to undo.
    {kDamperDamageOffset, 0.05F, 0.04F, false},
    {kUpperStrutDamageOffset, 0.03F, 0.02F, false},
    {kLowerStrutDamageOffset, 0.02F, 0.01F, false},
}};

// Offsets, within one tyre node, of its five temperature readings; the wear offsets below are its
// three wear readings.
constexpr std::array<std::int32_t, 5> kTyreTemps = {tyre_node::TyreTempOffset1, tyre_node::TyreTempOffset2,
                                                    tyre_node::TyreTempOffset3, tyre_node::TyreTempOffset4,
                                                    tyre_node::TyreTempOffset5};
constexpr std::array<std::int32_t, 3> kTyreWears = {tyre_node::TyreWearOffset1, tyre_node::TyreWearOffset2,
                                                    tyre_node::TyreWearOffset3};

// Two overloads, so that unsigned map offsets and signed wheel offsets can both be added to an
// address. The int32 offset is converted to GameAddress before the addition.
GameAddress at(GameAddress base, std::uint32_t offset) { return base + offset; }
GameAddress at(GameAddress base, std::int32_t offset) { return base + static_cast<GameAddress>(offset); }

// wheelNumber runs from 1 to 4. Numbers 1 and 2 are front wheels and odd numbers are left wheels,
// so wheel 1 is front left and wheel 4 is rear right. `slot` only shifts the tyre temperatures, so
// that cars differ.
void layOutWheel(ImagePlan& plan, GameAddress record, int wheelNumber, int slot) {
    const bool front = wheelNumber <= 2;
    const bool left = wheelNumber % 2 == 1;
    for (const auto& v : kWheelValues) {
        const float value = front ? v.front : v.rear;
        plan.putFloat(at(record, v.offset), v.sided && left ? -value : value);
    }
    // Tyre nodes lie kNodeSize apart, counted from the start of the wheel record; node 0 begins at
    // the record itself.
    for (int node = 0; node < tyre_node::kNodeCount; ++node) {
        const GameAddress base = at(record, tyre_node::kNodeSize * node);
        for (std::size_t k = 0; k < kTyreTemps.size(); ++k)
            plan.putFloat(at(base, kTyreTemps[k]), 60.0F + static_cast<float>(wheelNumber) * 2.0F +
                                                       static_cast<float>(node) * 0.25F +
                                                       static_cast<float>(k) + static_cast<float>(slot) * 0.1F);
        for (std::size_t k = 0; k < kTyreWears.size(); ++k)
            plan.putFloat(at(base, kTyreWears[k]), 0.01F * static_cast<float>(wheelNumber) + 0.001F * static_cast<float>(k));
        plan.putFloat(at(base, tyre_node::TyreDirtOffset), 0.2F);
    }
}

GameAddress layOutWheelBlock(ImagePlan& plan, const MemoryMap& map, int slot) {
    const std::array<MapEntry, 4> wheels = {map.WheelOffset1, map.WheelOffset2, map.WheelOffset3, map.WheelOffset4};
    // The block is sized from WheelOffset4 alone. This works only if the fourth wheel's offset is
    // the largest and its record, nodes included, fits in the 0x800 bytes after it.
    const GameAddress block = plan.allocate(*map.WheelOffset4 + 0x800);
    // The wheels array is indexed from 0, while wheel numbers start at 1.
    for (int w = 1; w <= 4; ++w) layOutWheel(plan, at(block, *wheels[static_cast<std::size_t>(w - 1)]), w, slot);
    return block;
}

// Red, green, blue of the tyre colour slots by row: dark outer tread, lighter inner wall.
std::array<std::uint8_t, 3> tyreColour(std::string_view panel) {
    // Chosen by the slot's panel name; a name containing neither "Outer" nor "Middle" gets the
    // lightest grey.
    if (panel.find("Outer") != std::string_view::npos) return {0x20, 0x20, 0x20};
    if (panel.find("Middle") != std::string_view::npos) return {0x30, 0x30, 0x30};
    return {0x40, 0x40, 0x40};
}

// Fills a fresh kCarObjectSize allocation. A table value whose map entry is empty is not written
// at all.
GameAddress layOutCarRecord(ImagePlan& plan, const MemoryMap& map, const CarIdentity& car) {
    const GameAddress object = plan.allocate(kCarObjectSize);
    for (const auto& f : kCarFloats)
        if (map.*f.entry) plan.putFloat(at(object, *(map.*f.entry)), f.value);
    for (const auto& b : kCarBytes)
        if (map.*b.entry) plan.putByte(at(object, *(map.*b.entry)), b.value);

    // The 48-byte position block of the slot's grid pose, so each slot starts in a different
    // place.
    plan.put(at(object, *map.CarPositionOffset), encodeCarPosition(gridPose(car.slot)));

    // The plate goes in a text field of 8 bytes.
    plan.putText(at(object, *map.CarPlateOffset), car.plate, 8);

    // One RGB triple for each tyre colour slot, written at the map's offset with the same index.
    for (std::size_t i = 0; i < kTyreColourSlots.size(); ++i) {
        const auto rgb = tyreColour(kTyreColourSlots[i].panel);
        plan.put(at(object, *map.TyreColourOffsets[i]), rgb);
    }
    return object;
}

}  // namespace

// The wheel block is laid out after the record, and its address is stored as a 32-bit value at the
// record's wheel-block pointer offset.
GameAddress layOutCar(ImagePlan& plan, const MemoryMap& map, const CarIdentity& car) {
    const GameAddress object = layOutCarRecord(plan, map, car);
    plan.putU32(at(object, *map.WheelBlockPointerOffset), layOutWheelBlock(plan, map, car.slot));
    return object;
}

// Allocates no wheel block and leaves the wheel-block pointer unwritten.
GameAddress layOutGarageCar(ImagePlan& plan, const MemoryMap& map, const CarIdentity& car) {
    return layOutCarRecord(plan, map, car);
}

}  // namespace gw::sim
