// The memory map of one attachment: every anchor, car-record field, car-type and demo-car entry and
// code-patch site of the running release. An entry the release does not define is empty; locations built
// from it are invalid, so every access through them fails.
// The values of each release come from its map file (game/release.h); an empty map (all entries
// undefined) is what the program holds before the first selection.
#pragma once

#include "platform/process_memory.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace gw {

using MapEntry = std::optional<std::uint32_t>;
using ByteSequence = std::vector<std::uint8_t>;

// The overwrite-power patch covers 32 bytes of the game's code in family 0.6 and 48 in family 0.7.
inline constexpr std::size_t powerPatchLength(bool family06) { return family06 ? 32 : 48; }

enum class DemoCar : std::uint8_t { XFG, XRG, FBM };
inline constexpr std::array<std::string_view, 3> kDemoCarNames = {"XFG", "XRG", "FBM"};

// Addresses of one demo car's record fields (record start = the car-type byte).
struct DemoCarEntries {
    MapEntry CarTypeAddress{};
    MapEntry GearboxTypeAddress{};
    MapEntry DrivetrainAddress{};
    MapEntry TurboAddress{};
    MapEntry EngineCCAddress{};
    MapEntry CylindersAddress{};
    MapEntry EngineTypeAddress{};
    MapEntry TurboPressureAddress{};
    MapEntry TurboLagAddress{};
    MapEntry Power1Address{};
    MapEntry Power3Address{};
    MapEntry RedlineAddress{};
    MapEntry Power2Address{};
    MapEntry WeightDistributionAddress{};
    MapEntry EnginePosAddress{};
    MapEntry MassHeightAddress{};
    MapEntry FuelTankAddress{};
    MapEntry WindResistanceAddress{};
    MapEntry FrontLeftWPosAddress{};
    MapEntry FrontRightWPosAddress{};
    MapEntry RearLeftWPosAddress{};
    MapEntry RearRightWPosAddress{};
    MapEntry RearTyresWidthAddress{};
    MapEntry RearTyresHeightAddress{};
    MapEntry RearRimsHeightAddress{};
    MapEntry RearRimsWidthAddress{};
    MapEntry RearCamberAddress{};
    MapEntry RearTrackAddress{};
    MapEntry FrontTyresWidthAddress{};
    MapEntry FrontTyresHeightAddress{};
    MapEntry FrontRimsHeightAddress{};
    MapEntry FrontRimsWidthAddress{};
    MapEntry FrontCamberAddress{};
    MapEntry FrontTrackAddress{};
};

// Wheel-record fields: the same in every release.
namespace wheel {
inline constexpr std::int32_t RideHeightOffset = 0x0;
inline constexpr std::int32_t StiffnessOffset = 0x4;
inline constexpr std::int32_t BumpOffset = 0x8;
inline constexpr std::int32_t ReboundOffset = 0xC;
inline constexpr std::int32_t WheelWeightOffset = 0x10;
inline constexpr std::int32_t BrakePowerOffset = 0x14;
inline constexpr std::int32_t ToeInOffset = 0x18;
inline constexpr std::int32_t MotionRangeOffset = 0x1C;
inline constexpr std::int32_t DimensionOffset = 0x28;
inline constexpr std::int32_t ProgressiveSteerOffset = 0x2C;
inline constexpr std::int32_t TyrePressureOffset = 0x38;
inline constexpr std::int32_t StartPosXOffset = 0x36C;
inline constexpr std::int32_t WheelPosXOffset = 0x378;
inline constexpr std::int32_t WheelPosYOffset = 0x390;
inline constexpr std::int32_t CamberOffset = 0x394;
inline constexpr std::int32_t DiameterOffset = 0x398;
inline constexpr std::int32_t UpperStrutPosXOffset = 0x39C;
inline constexpr std::int32_t UpperStrutPosYOffset = 0x3A4;
inline constexpr std::int32_t LowerStrutPosXOffset = 0x3A8;
inline constexpr std::int32_t LowerStrutPosYOffset = 0x3B0;
inline constexpr std::int32_t DamperSturdinessOffset = 0x408;
inline constexpr std::int32_t DamperDmgModOffset = 0x40C;
inline constexpr std::int32_t StrutSturdinessOffset = 0x410;
inline constexpr std::int32_t StrutDmgModOffset = 0x414;
inline constexpr std::int32_t DamperDamageOffset = 0x41C;
inline constexpr std::int32_t UpperStrutDamageOffset = 0x420;
inline constexpr std::int32_t LowerStrutDamageOffset = 0x424;
}  // namespace wheel

// Tyre-node fields of node 0; node j lies 48 * j bytes further.
namespace tyre_node {
inline constexpr std::int32_t kNodeCount = 16;
inline constexpr std::int32_t kNodeSize = 48;
inline constexpr std::int32_t TyreWearOffset1 = 0x44;
inline constexpr std::int32_t TyreTempOffset1 = 0x48;
inline constexpr std::int32_t TyreWearOffset2 = 0x50;
inline constexpr std::int32_t TyreTempOffset2 = 0x54;
inline constexpr std::int32_t TyreWearOffset3 = 0x5C;
inline constexpr std::int32_t TyreTempOffset3 = 0x60;
inline constexpr std::int32_t TyreTempOffset4 = 0x68;
inline constexpr std::int32_t TyreTempOffset5 = 0x6C;
inline constexpr std::int32_t TyreDirtOffset = 0x70;
}  // namespace tyre_node

// The 24 tyre colour slots, named after the panels that show them, with their constants from
// `TyreColourBaseOffset`; the order is the panels' order on the page.
struct TyreColourSlot {
    std::string_view panel;
    std::int32_t constant;
};
inline constexpr std::array<TyreColourSlot, 24> kTyreColourSlots = {{
    {"pcFrontInner1", 0x19F4},
    {"pcFrontInner2", 0x1A10},
    {"pcFrontInner3", 0x1AD4},
    {"pcFrontInner4", 0x1B0C},
    {"pcFrontMiddle1", 0x1A2C},
    {"pcFrontMiddle2", 0x1A48},
    {"pcFrontMiddle3", 0x1A64},
    {"pcFrontMiddle4", 0x1A80},
    {"pcFrontOuter1", 0x1B28},
    {"pcFrontOuter2", 0x1AF0},
    {"pcFrontOuter3", 0x1A9C},
    {"pcFrontOuter4", 0x1AB8},
    {"pcRearInner1", 0x1034},
    {"pcRearInner2", 0x1050},
    {"pcRearInner3", 0x1114},
    {"pcRearInner4", 0x114C},
    {"pcRearMiddle1", 0x106C},
    {"pcRearMiddle2", 0x1088},
    {"pcRearMiddle3", 0x10A4},
    {"pcRearMiddle4", 0x10C0},
    {"pcRearOuter1", 0x1168},
    {"pcRearOuter2", 0x1130},
    {"pcRearOuter3", 0x10DC},
    {"pcRearOuter4", 0x10F8},
}};

struct MemoryMap {
    // Anchors and car-record fields.
    MapEntry GarageCarPointer{};
    MapEntry CarListPointer{};
    MapEntry CarListStart{};
    MapEntry WheelCarListPointer{};
    MapEntry WheelCarSlotOffset{};
    MapEntry WheelBlockPointerOffset{};
    MapEntry WheelOffset1{};
    MapEntry WheelOffset2{};
    MapEntry WheelOffset3{};
    MapEntry WheelOffset4{};
    MapEntry TyreColourBaseOffset{};
    MapEntry GravityPointer{};
    MapEntry GravityOffset{};
    MapEntry SteeringLockPointer{};
    MapEntry SteeringLockOffset{};
    MapEntry SkidmarkFactorSite{};
    MapEntry InGarageFlagAddress{};
    MapEntry OnTrackFlagAddress{};
    MapEntry NameAddress{};
    MapEntry CarPlateAddress{};
    MapEntry CarAddress{};
    MapEntry CarCodeAddress{};
    MapEntry TrackAddress{};
    MapEntry ChatShortcutSlot{};
    MapEntry CarPositionOffset{};
    MapEntry CarPlateOffset{};
    MapEntry Power1Offset{};
    MapEntry Power2Offset{};
    MapEntry Power3Offset{};
    MapEntry RedlineOffset{};
    MapEntry IdleOffset{};
    MapEntry InertiaOffset{};
    MapEntry ResistanceOffset{};
    MapEntry DisplacementOffset{};
    MapEntry CylindersOffset{};
    MapEntry EngineTypeOffset{};
    MapEntry TurboFlagOffset{};
    MapEntry TurboPressureOffset{};
    MapEntry TurboLagOffset{};
    MapEntry EngineHealthOffset{};
    MapEntry TurboSpeedOffset{};
    MapEntry TurboTimeOffset{};
    MapEntry EngineMufflerOffset{};
    MapEntry AirMufflerOffset{};
    MapEntry ClutchPressureOffset{};
    MapEntry ClutchWearOffset{};
    MapEntry FuelLeftOffset{};
    MapEntry DialsTypeOffset{};
    MapEntry MuteEngineOffset{};
    MapEntry MuteTyresOffset{};
    MapEntry ViewPosXOffset{};
    MapEntry ViewPosYOffset{};
    MapEntry ViewPosZOffset{};
    MapEntry DriverPosXOffset{};
    MapEntry DriverPosYOffset{};
    MapEntry DriverPosZOffset{};
    MapEntry GearBoxTypeOffset{};
    MapEntry GearCountOffset{};
    MapEntry ReverseRatioOffset{};
    MapEntry GearRatio1Offset{};
    MapEntry GearRatio2Offset{};
    MapEntry GearRatio3Offset{};
    MapEntry GearRatio4Offset{};
    MapEntry GearRatio5Offset{};
    MapEntry GearRatio6Offset{};
    MapEntry GearRatio7Offset{};
    MapEntry GearRatio8Offset{};
    MapEntry FinalDriveOffset{};
    MapEntry SpeedOffset{};
    MapEntry EngineSpeedOffset{};
    MapEntry TorqueOffset{};
    MapEntry GearOffset{};
    MapEntry GearRatioOffset{};
    MapEntry ThrottleOffset{};
    MapEntry BrakeOffset{};
    MapEntry RaceStartOffset{};
    MapEntry RaceFinishedOffset{};
    MapEntry AbsFlagOffset{};
    MapEntry TcFlagOffset{};
    MapEntry PitLimiterSpeedOffset{};
    MapEntry PitLaneFlagOffset{};
    MapEntry DrivetrainOffset{};
    // Car-type table.
    MapEntry CarTypeTableAddress{};
    MapEntry CarTypeStride{};
    MapEntry CtWeightOffset{};
    MapEntry CtDrivetrainOffset{};
    MapEntry CtGearsMinOffset{};
    MapEntry CtGearsMaxOffset{};
    MapEntry CtCylMinOffset{};
    MapEntry CtCylMaxOffset{};
    MapEntry CtCCMinOffset{};
    MapEntry CtCCMaxOffset{};
    MapEntry CtTorqueOffset{};
    MapEntry CtResistanceOffset{};
    MapEntry CtInertiaOffset{};
    MapEntry CtPowerOffset{};
    MapEntry CtTurboOffset{};
    MapEntry CtIdleOffset{};
    // Demo cars: the two shifts of the release; the addresses are derived from them.
    MapEntry DemoShiftA{};
    MapEntry DemoShiftB{};
    // Code-patch sites and places.
    MapEntry SlickModSite{};
    MapEntry LayoutObjectLimitSite1{};
    MapEntry LayoutObjectLimitSite2{};
    MapEntry IgnitionSite{};
    MapEntry PitSpeedSite{};
    MapEntry PitSpeedJumpSite{};
    MapEntry DrivetrainPatchSite{};
    MapEntry FreezeCarSite1{};
    MapEntry FreezeCarSite2{};
    MapEntry FreezeCarSite3{};
    MapEntry FreezeCarZeroBase{};
    MapEntry FreezeCarZeroOffset{};
    MapEntry PowerPatchSite{};
    MapEntry PowerValue1Address{};
    MapEntry PowerValue2Address{};
    MapEntry PowerValue3Address{};
    // Byte sequences (empty when the release has none).
    ByteSequence SlickModOnBytes{};
    ByteSequence SlickModOffBytes{};
    ByteSequence DrivetrainRestoreBytes{};
    ByteSequence PowerPatchOnBytes{};
    ByteSequence PowerPatchOffBytes{};
    // Derived at selection.
    std::array<DemoCarEntries, 3> Demo{};
    std::array<MapEntry, 24> TyreColourOffsets{};  // in the order of kTyreColourSlots

    const DemoCarEntries& demo(DemoCar car) const { return Demo[static_cast<std::size_t>(car)]; }
};

// Computes the derived entries from a release's own ones: the overwrite-power patch bytes from the three
// power value places, the demo-car addresses from the two shifts, the tyre colour offsets from their
// base. An entry derived from an undefined one stays undefined.
MemoryMap deriveMemoryMap(MemoryMap table, bool family06);

}  // namespace gw
