// The entries of a memory map that follow from a release's own ones.
#include "game/memory_map.h"

#include "game/game_memory.h"

namespace gw {
namespace {

// Start of each demo car's record (XFG, XRG, FBM) before the release's shift is added;
// deriveMemoryMap adds DemoShiftA to the first two cars and DemoShiftB to the third.
constexpr std::array<std::uint32_t, 3> kDemoRecordStart = {0x59A688, 0x59BD08, 0x57F9EC};

// Field offsets inside a demo car record, per car (XFG, XRG, FBM); 0 = no such field for that car.
struct DemoFieldOffsets {
    MapEntry DemoCarEntries::*entry;
    // An offset of std::nullopt leaves that car's entry undefined; 0x0 is a real offset, the
    // record start itself.
    std::array<std::optional<std::uint32_t>, 3> offsets;
};
// One row per DemoCarEntries member, 34 in all, in the members' declaration order.
const std::array<DemoFieldOffsets, 34> kDemoFields = {{
    {&DemoCarEntries::CarTypeAddress, {0x0, 0x0, 0x0}},
    {&DemoCarEntries::GearboxTypeAddress, {0x4, 0x4, 0x4}},
    {&DemoCarEntries::DrivetrainAddress, {0x8, 0x8, 0x8}},
    {&DemoCarEntries::TurboAddress, {0x10, 0x10, 0x10}},
    {&DemoCarEntries::EngineCCAddress, {0x18, 0x18, 0x18}},
    {&DemoCarEntries::CylindersAddress, {0x1C, 0x1C, 0x1C}},
    {&DemoCarEntries::EngineTypeAddress, {0x1D, 0x1D, 0x1D}},
    {&DemoCarEntries::TurboPressureAddress, {0x20, 0x20, 0x20}},
    {&DemoCarEntries::TurboLagAddress, {0x24, 0x24, 0x24}},
    {&DemoCarEntries::Power1Address, {0x28, 0x28, 0x28}},
    {&DemoCarEntries::Power3Address, {0x2C, 0x2C, 0x2C}},
    {&DemoCarEntries::RedlineAddress, {0x34, 0x34, 0x34}},
    {&DemoCarEntries::Power2Address, {0x38, 0x38, 0x38}},
    {&DemoCarEntries::WeightDistributionAddress, {0x2BC, 0x2BC, 0x224}},
    {&DemoCarEntries::EnginePosAddress, {0x2C8, 0x2C8, 0x20C}},
    {&DemoCarEntries::MassHeightAddress, {0x2CC, 0x2CC, 0x210}},
    {&DemoCarEntries::FuelTankAddress, {0x2F0, 0x2F0, 0x258}},
    {&DemoCarEntries::WindResistanceAddress, {0xC60, 0x1E10, 0xFB0}},
    {&DemoCarEntries::FrontLeftWPosAddress, {0x70C, 0x79C, 0x710}},
    {&DemoCarEntries::FrontRightWPosAddress, {0x718, 0x7A8, 0x71C}},
    {&DemoCarEntries::RearLeftWPosAddress, {std::nullopt, 0x7B4, 0x728}},
    {&DemoCarEntries::RearRightWPosAddress, {std::nullopt, 0x7C0, 0x734}},
    {&DemoCarEntries::RearTyresWidthAddress, {std::nullopt, 0x7C8, 0x73C}},
    {&DemoCarEntries::RearTyresHeightAddress, {std::nullopt, 0x7CC, 0x740}},
    {&DemoCarEntries::RearRimsHeightAddress, {std::nullopt, 0x7D0, 0x744}},
    {&DemoCarEntries::RearRimsWidthAddress, {std::nullopt, 0x7D4, 0x748}},
    {&DemoCarEntries::RearCamberAddress, {std::nullopt, 0x7EC, 0x760}},
    {&DemoCarEntries::RearTrackAddress, {0x74C, 0x7F0, 0x764}},
    {&DemoCarEntries::FrontTyresWidthAddress, {0x760, 0x808, 0x77C}},
    {&DemoCarEntries::FrontTyresHeightAddress, {0x764, 0x80C, 0x780}},
    {&DemoCarEntries::FrontRimsHeightAddress, {0x768, 0x810, 0x784}},
    {&DemoCarEntries::FrontRimsWidthAddress, {0x76C, 0x814, 0x788}},
    {&DemoCarEntries::FrontCamberAddress, {0x784, 0x82C, 0x7A0}},
    {&DemoCarEntries::FrontTrackAddress, {0x788, 0x830, 0x7A4}},
}};

// Builds three x86 load-and-store pairs, each 9 bytes: FLD from the absolute address, then FSTP to
// [ESI + store].
ByteSequence powerOnBytes(bool family06, std::uint32_t a1, std::uint32_t a2, std::uint32_t a3) {
    // The store displacements differ between the two families, so the same three values land in
    // different fields.
    const std::uint8_t store1 = family06 ? 0x44 : 0x5C;
    const std::uint8_t store2 = family06 ? 0x54 : 0x64;
    const std::uint8_t store3 = family06 ? 0x58 : 0x68;
    ByteSequence bytes;
    auto load = [&bytes](std::uint32_t address, std::uint8_t store) {
        bytes.insert(bytes.end(), {0xD9, 0x05});
        const auto a = bytesOfU32(address);
        bytes.insert(bytes.end(), a.begin(), a.end());
        bytes.insert(bytes.end(), {0xD9, 0x5E, store});
    };
    load(a1, store1);
    load(a2, store2);
    load(a3, store3);
    // A short jump of 0x13 bytes follows the three pairs, which take 27 bytes, so the sequence is
    // 29 bytes long.
    bytes.insert(bytes.end(), {0xEB, 0x13});
    // Pads with NOP bytes to the patch length: 3 bytes for family 0.6 (32 in all), 19 bytes for
    // 0.7 (48 in all).
    bytes.resize(powerPatchLength(family06), 0x90);
    return bytes;
}

}  // namespace

// Takes the map by value and returns it with the derived entries filled in.
MemoryMap deriveMemoryMap(MemoryMap map, bool family06) {
    // All three places must be defined; otherwise PowerPatchOnBytes is left as it came in.
    if (map.PowerValue1Address && map.PowerValue2Address && map.PowerValue3Address)
        map.PowerPatchOnBytes =
            powerOnBytes(family06, *map.PowerValue1Address, *map.PowerValue2Address, *map.PowerValue3Address);

    // Demo-car addresses move together with the two shifts of the release.
    const std::array<MapEntry, 3> shifts = {map.DemoShiftA, map.DemoShiftA, map.DemoShiftB};
    for (std::size_t car = 0; car < 3; ++car) {
        // An undefined shift leaves every entry of that car undefined.
        if (!shifts[car]) continue;
        // For example, a shift of 0x100 for XFG gives a start of 0x59A788, so GearboxTypeAddress
        // becomes 0x59A78C.
        const std::uint32_t start = *shifts[car] + kDemoRecordStart[car];
        for (const auto& field : kDemoFields)
            if (field.offsets[car]) map.Demo[car].*field.entry = start + *field.offsets[car];
    }

    // For example, a base of 0x10 makes slot 0 (pcFrontInner1) 0x1A04; without a base, the offsets
    // keep their incoming values.
    if (map.TyreColourBaseOffset)
        for (std::size_t i = 0; i < kTyreColourSlots.size(); ++i)
            map.TyreColourOffsets[i] =
                *map.TyreColourBaseOffset + static_cast<std::uint32_t>(kTyreColourSlots[i].constant);
    return map;
}

}  // namespace gw
