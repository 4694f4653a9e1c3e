// Every entry of a memory map as one line of text, derived entries included, for comparing whole maps.
#pragma once

#include "game/map_file.h"
#include "game/memory_map.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace gw::testing {

// Pairs the printed name of a demo car entry with a pointer to that member, so mapLines can read
// every entry of each demo car in one loop.
struct DemoEntryName {
    std::string_view name;
    MapEntry DemoCarEntries::*entry;
};

// The order here sets the order of the demo lines for each car; an entry left out of this table
// takes part in no comparison.
inline const std::array<DemoEntryName, 34> kDemoEntryNames = {{
    {"CarTypeAddress", &DemoCarEntries::CarTypeAddress},
    {"GearboxTypeAddress", &DemoCarEntries::GearboxTypeAddress},
    {"DrivetrainAddress", &DemoCarEntries::DrivetrainAddress},
    {"TurboAddress", &DemoCarEntries::TurboAddress},
    {"EngineCCAddress", &DemoCarEntries::EngineCCAddress},
    {"CylindersAddress", &DemoCarEntries::CylindersAddress},
    {"EngineTypeAddress", &DemoCarEntries::EngineTypeAddress},
    {"TurboPressureAddress", &DemoCarEntries::TurboPressureAddress},
    {"TurboLagAddress", &DemoCarEntries::TurboLagAddress},
    {"Power1Address", &DemoCarEntries::Power1Address},
    {"Power3Address", &DemoCarEntries::Power3Address},
    {"RedlineAddress", &DemoCarEntries::RedlineAddress},
    {"Power2Address", &DemoCarEntries::Power2Address},
    {"WeightDistributionAddress", &DemoCarEntries::WeightDistributionAddress},
    {"EnginePosAddress", &DemoCarEntries::EnginePosAddress},
    {"MassHeightAddress", &DemoCarEntries::MassHeightAddress},
    {"FuelTankAddress", &DemoCarEntries::FuelTankAddress},
    {"WindResistanceAddress", &DemoCarEntries::WindResistanceAddress},
    {"FrontLeftWPosAddress", &DemoCarEntries::FrontLeftWPosAddress},
    {"FrontRightWPosAddress", &DemoCarEntries::FrontRightWPosAddress},
    {"RearLeftWPosAddress", &DemoCarEntries::RearLeftWPosAddress},
    {"RearRightWPosAddress", &DemoCarEntries::RearRightWPosAddress},
    {"RearTyresWidthAddress", &DemoCarEntries::RearTyresWidthAddress},
    {"RearTyresHeightAddress", &DemoCarEntries::RearTyresHeightAddress},
    {"RearRimsHeightAddress", &DemoCarEntries::RearRimsHeightAddress},
    {"RearRimsWidthAddress", &DemoCarEntries::RearRimsWidthAddress},
    {"RearCamberAddress", &DemoCarEntries::RearCamberAddress},
    {"RearTrackAddress", &DemoCarEntries::RearTrackAddress},
    {"FrontTyresWidthAddress", &DemoCarEntries::FrontTyresWidthAddress},
    {"FrontTyresHeightAddress", &DemoCarEntries::FrontTyresHeightAddress},
    {"FrontRimsHeightAddress", &DemoCarEntries::FrontRimsHeightAddress},
    {"FrontRimsWidthAddress", &DemoCarEntries::FrontRimsWidthAddress},
    {"FrontCamberAddress", &DemoCarEntries::FrontCamberAddress},
    {"FrontTrackAddress", &DemoCarEntries::FrontTrackAddress},
}};

// An undefined entry prints as -, a defined one through hexEntry, so a zero address and an absent
// one stay apart.
inline std::string entryText(const MapEntry& entry) { return entry ? hexEntry(*entry) : "-"; }
// An empty byte sequence prints as -, the same mark as an undefined entry.
inline std::string bytesText(const ByteSequence& bytes) { return bytes.empty() ? "-" : hexBytes(bytes); }

// "CODE NAME VALUE" per entry; "-" for an entry the release does not define.
inline std::vector<std::string> mapLines(std::string_view code, const MemoryMap& map) {
    // Lines come in a fixed order: the file entries in mapFileEntries order, then
    // PowerPatchOnBytes, then each demo car's entries, then the tyre colour slots. With code 7E
    // and no CarListPointer, one line reads "7E CarListPointer -".
    std::vector<std::string> lines;
    const auto add = [&](std::string_view name, const std::string& value) {
        lines.push_back(std::string(code) + " " + std::string(name) + " " + value);
    };
    // Each file entry sets one of two member pointers: bytes for a byte sequence, otherwise entry.
    for (const auto& entry : mapFileEntries())
        add(entry.name, entry.bytes != nullptr ? bytesText(map.*entry.bytes) : entryText(map.*entry.entry));
    add("PowerPatchOnBytes", bytesText(map.PowerPatchOnBytes));
    // Demo lines are named Demo, then the car name, then the entry name, one line per car and
    // entry.
    for (std::size_t car = 0; car < kDemoCarNames.size(); ++car)
        for (const auto& demo : kDemoEntryNames)
            add("Demo" + std::string(kDemoCarNames[car]) + std::string(demo.name), entryText(map.Demo[car].*demo.entry));
    // Tyre colour slots are named by their panel.
    for (std::size_t i = 0; i < kTyreColourSlots.size(); ++i)
        add(kTyreColourSlots[i].panel, entryText(map.TyreColourOffsets[i]));
    return lines;
}

}  // namespace gw::testing
