/*
 * Writes the game's shipped static tables into an ImagePlan at addresses taken from a MemoryMap.
 * For each of the twelve car types it writes a row at the car-type table base plus the type's
 * index times the stride. Weight, resistance and inertia always come from kFactory06. Capacity,
 * idle, torque and power come from kFactory06 or kFactory07 depending on `family06`, and the byte
 * ranges, drivetrain and turbo are written only for the 0.6 family. For each demo car in the map,
 * it writes the stock bytes and floats to the entries the map provides.
 */
#include "sim/static_tables.h"

#include "sim/stand_in_car.h"

#include <array>
#include <optional>

namespace gw::sim {
namespace {

// Factory values of one car type, in the units the editor shows: idle in rad/s (the game's own unit),
// resistance x 10^12, inertia x 10^6; drivetrain 0 Rear, 1 Front, 2 All, 3 Default.
struct CarTypeFactory {
    // Written to the image as drivetrain + 1, so kRear (0) is stored as 1 and kDefault (3) as 4.
    int drivetrain;
    std::uint8_t gearsMin, gearsMax, cylMin, cylMax;
    float turbo, ccMin, ccMax, idle, torque, power, weight, resistance, inertia;
};

constexpr int kRear = 0;
constexpr int kDefault = 3;

// Row order is the car-type index: row i lands at table base + i × CarTypeStride.
const std::array<CarTypeFactory, 12> kFactory06 = {{
    {kRear, 3, 8, 1, 6, 0.2F, 100, 2000, 104.71F, 1.6F, 0.143F, 0.15F, 1.417F, 8},
    {kDefault, 3, 8, 1, 12, 0.6F, 1000, 12000, 104.71F, 1.6F, 0.143F, 0.15F, 1.417F, 12},
    {kDefault, 3, 7, 1, 4, 0.4F, 1000, 2000, 104.71F, 1.6F, 0.143F, 0.15F, 1.417F, 12},
    {kDefault, 3, 8, 1, 4, 0.4F, 400, 2000, 104.71F, 1.6F, 0.143F, 0.15F, 1.417F, 12},
    {kRear, 3, 8, 1, 12, 0.6F, 1000, 3000, 209.42F, 2.225F, 0.19F, 0.1F, 1.209F, 8},
    {kDefault, 3, 8, 1, 12, 0.6F, 1000, 8000, 157.065F, 2.225F, 0.19F, 0.15F, 1.209F, 8},
    {kRear, 3, 3, 1, 1, 0.2F, 50, 250, 104.71F, 1.6F, 0.1F, 0.0F, 1.417F, 10},
    {kRear, 3, 3, 1, 1, 0.2F, 50, 100, 157.065F, 1.6F, 0.16F, 0.0F, 1.667F, 6},
    {kRear, 3, 8, 1, 1, 0.2F, 50, 125, 157.065F, 1.6F, 0.16F, 0.0F, 1.667F, 6},
    {kRear, 3, 8, 1, 2, 0.2F, 50, 250, 157.065F, 1.6F, 0.16F, 0.0F, 1.667F, 6},
    {kRear, 3, 9, 8, 8, 0.6F, 2000, 2400, 418.84F, 2.225F, 0.19F, 0.1F, 0.75F, 4},
    {kRear, 3, 8, 1, 4, 0.2F, 400, 1000, 104.71F, 1.6F, 0.143F, 0.15F, 1.417F, 8},
}};

// The 0.7 factory table differs in capacity, idle, torque and power; weight, resistance and inertia are
// the 0.6 figures, which the 0.7 table keeps.
struct CarType07 {
    float ccMin, ccMax, idle, torque, power;
};
// Row i pairs with kFactory06 row i, and the loop runs over kFactory06's size, so both arrays must
// keep the same length.
const std::array<CarType07, 12> kFactory07 = {{
    {50, 100, 104.71F, 1.6F, 0.143F},
    {250, 12000, 104.71F, 1.6F, 0.143F},
    {250, 12000, 104.71F, 1.6F, 0.143F},
    {250, 12000, 104.71F, 1.6F, 0.143F},
    {1000, 3000, 209.42F, 2.225F, 0.19F},
    {1000, 8000, 157.065F, 2.225F, 0.19F},
    {50, 1200, 104.71F, 0.8F, 0.09F},
    {50, 2000, 104.71F, 1.6F, 0.143F},
    {250, 12000, 104.71F, 1.6F, 0.143F},
    {250, 12000, 104.71F, 1.6F, 0.143F},
    {1000, 2400, 418.84F, 2.225F, 0.19F},
    {250, 1000, 104.71F, 1.6F, 0.143F},
}};

// One demo-car field: its address entry and the stock value of XFG, XRG and FBM (none where the car has
// no such field). Byte fields hold the game's codes.
struct DemoFloat {
    // A pointer to member, applied to each element of map.Demo to pick that car's address for this
    // field.
    MapEntry DemoCarEntries::*entry;
    // Index 0, 1 and 2 is the car's index in map.Demo; a nullopt value means nothing is written
    // for that car.
    std::array<std::optional<float>, 3> value;
};
struct DemoByte {
    MapEntry DemoCarEntries::*entry;
    // Every car has a value, so only an empty map entry skips a byte write.
    std::array<std::uint8_t, 3> value;
};

const std::array<DemoByte, 6> kDemoBytes = {{
    {&DemoCarEntries::CarTypeAddress, {2, 2, 4}},
    {&DemoCarEntries::GearboxTypeAddress, {1, 1, 3}},  // H-pattern, H-pattern, sequential
    {&DemoCarEntries::DrivetrainAddress, {2, 1, 1}},   // front, rear, rear
    {&DemoCarEntries::TurboAddress, {12, 12, 12}},     // no turbo
    {&DemoCarEntries::CylindersAddress, {4, 4, 4}},
    {&DemoCarEntries::EngineTypeAddress, {0, 0, 0}},   // inline
}};

// The first car has no rear tyre, rim, wheel-position or camber values, so those slots keep
// whatever the plan already holds. The redline is stored in rad/s through radPerSecondOfRpm.
const std::array<DemoFloat, 28> kDemoFloats = {{
    {&DemoCarEntries::EngineCCAddress, {1298.392F, 1800.0F, 1171.0F}},
    {&DemoCarEntries::TurboPressureAddress, {1.0F, 1.0F, 1.0F}},
    {&DemoCarEntries::TurboLagAddress, {0.4F, 0.4F, 0.6F}},
    {&DemoCarEntries::Power1Address, {0.83F, 0.8543475F, 0.685F}},
    {&DemoCarEntries::Power2Address, {0.6F, 0.5625F, 0.54F}},
    {&DemoCarEntries::Power3Address, {1.0F, 1.0F, 0.95F}},
    {&DemoCarEntries::RedlineAddress,
     {radPerSecondOfRpm(8000.0F), radPerSecondOfRpm(7000.0F), radPerSecondOfRpm(9200.0F)}},
    {&DemoCarEntries::FuelTankAddress, {45.0F, 65.0F, 42.0F}},
    {&DemoCarEntries::EnginePosAddress, {1.125F, 1.5F, -0.77F}},
    {&DemoCarEntries::MassHeightAddress, {0.3F, 0.532F, 0.29F}},
    {&DemoCarEntries::WeightDistributionAddress, {-1.399F, -1.491F, -0.16F}},
    {&DemoCarEntries::WindResistanceAddress, {0.4F, 0.4F, 0.2F}},
    {&DemoCarEntries::FrontTyresWidthAddress, {0.185F, 0.185F, 0.21F}},
    {&DemoCarEntries::FrontTyresHeightAddress, {0.5F, 0.55F, 0.5F}},
    {&DemoCarEntries::RearTyresWidthAddress, {std::nullopt, 0.22F, 0.26F}},
    {&DemoCarEntries::RearTyresHeightAddress, {std::nullopt, 0.5F, 0.4F}},
    {&DemoCarEntries::FrontRimsWidthAddress, {0.178F, 0.178F, 0.203F}},
    {&DemoCarEntries::FrontRimsHeightAddress, {0.19F, 0.203F, 0.165F}},
    {&DemoCarEntries::RearRimsWidthAddress, {std::nullopt, 0.19F, 0.254F}},
    {&DemoCarEntries::RearRimsHeightAddress, {std::nullopt, 0.203F, 0.165F}},
    {&DemoCarEntries::FrontLeftWPosAddress, {0.941F, 1.127F, 1.37F}},
    {&DemoCarEntries::FrontRightWPosAddress, {0.941F, 1.127F, 1.37F}},
    {&DemoCarEntries::RearLeftWPosAddress, {std::nullopt, -1.326F, -1.267F}},
    {&DemoCarEntries::RearRightWPosAddress, {std::nullopt, -1.326F, -1.267F}},
    {&DemoCarEntries::FrontTrackAddress, {0.063F, 0.072F, 0.09F}},
    {&DemoCarEntries::RearTrackAddress, {1.36F, 0.095F, 0.09F}},
    {&DemoCarEntries::FrontCamberAddress, {0.209F, 0.201F, 0.192F}},
    {&DemoCarEntries::RearCamberAddress, {std::nullopt, 0.201F, 0.262F}},
}};

// Computes base + index × stride + offset; for example, with a stride of 0x40 and an offset of 8,
// type 2 lands at base + 0x88. All three map entries are dereferenced without a check, so the map
// must define them.
GameAddress field(const MemoryMap& map, std::size_t index, const MapEntry& offset) {
    return *map.CarTypeTableAddress + static_cast<GameAddress>(index) * *map.CarTypeStride + *offset;
}

}  // namespace

void layOutCarTypeTable(ImagePlan& plan, const MemoryMap& map, bool family06) {
    for (std::size_t i = 0; i < kFactory06.size(); ++i) {
        const auto& f = kFactory06[i];
        const auto& g = kFactory07[i];
        plan.putFloat(field(map, i, map.CtWeightOffset), f.weight);
        // The editor shows resistance × 10^12, so 1.417 is written as 1.417e-12.
        plan.putFloat(field(map, i, map.CtResistanceOffset), f.resistance / 1e12F);
        // The editor shows inertia × 10^6, so 8 is written as 8e-6.
        plan.putFloat(field(map, i, map.CtInertiaOffset), f.inertia / 1e6F);
        plan.putFloat(field(map, i, map.CtCCMinOffset), family06 ? f.ccMin : g.ccMin);
        plan.putFloat(field(map, i, map.CtCCMaxOffset), family06 ? f.ccMax : g.ccMax);
        plan.putFloat(field(map, i, map.CtIdleOffset), family06 ? f.idle : g.idle);
        plan.putFloat(field(map, i, map.CtTorqueOffset), family06 ? f.torque : g.torque);
        plan.putFloat(field(map, i, map.CtPowerOffset), family06 ? f.power : g.power);
        // For the 0.7 family, the slots that follow are not written at all.
        if (!family06) continue;
        plan.putByte(field(map, i, map.CtDrivetrainOffset), static_cast<std::uint8_t>(f.drivetrain + 1));
        plan.putByte(field(map, i, map.CtGearsMinOffset), f.gearsMin);
        plan.putByte(field(map, i, map.CtGearsMaxOffset), f.gearsMax);
        plan.putByte(field(map, i, map.CtCylMinOffset), f.cylMin);
        plan.putByte(field(map, i, map.CtCylMaxOffset), f.cylMax);
        plan.putFloat(field(map, i, map.CtTurboOffset), f.turbo);
    }
}

void layOutDemoCars(ImagePlan& plan, const MemoryMap& map) {
    // `car` selects the column of every value array in kDemoBytes and kDemoFloats.
    for (std::size_t car = 0; car < map.Demo.size(); ++car) {
        const DemoCarEntries& entries = map.Demo[car];
        for (const auto& b : kDemoBytes)
            if (entries.*b.entry) plan.putByte(*(entries.*b.entry), b.value[car]);
        // A float is written only when the map has the address and this car has a value.
        for (const auto& f : kDemoFloats)
            if (entries.*f.entry && f.value[car]) plan.putFloat(*(entries.*f.entry), *f.value[car]);
    }
}

}  // namespace gw::sim
