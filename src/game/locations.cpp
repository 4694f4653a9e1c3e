/*
 * Builds GameLocation values from a base entry and a chain of offsets taken from the memory map.
 * Every builder first checks that each entry it needs is set and otherwise returns
 * GameLocation::invalid(), so callers test a single value. Chains through a car list get carHop 2
 * and the garage chain carHop 1. The wheel, tyre-node, tyre-colour and position helpers all pass
 * through these builders.
 */
#include "game/locations.h"

#include <array>

namespace gw {
namespace {

// Reinterprets the map value as signed, so 0xFFFFFFFC becomes -4 and an offset can point
// backwards.
std::int32_t asOffset(std::uint32_t value) { return static_cast<std::int32_t>(value); }

// Any wheel outside 1 to 4 gets a static unset entry, which makes wheelField return an invalid
// location. Being static keeps the returned reference alive.
const MapEntry& wheelOffset(const MemoryMap& map, int wheel) {
    static const MapEntry none;
    switch (wheel) {
        case 1: return map.WheelOffset1;
        case 2: return map.WheelOffset2;
        case 3: return map.WheelOffset3;
        case 4: return map.WheelOffset4;
        default: return none;
    }
}

}  // namespace

GameLocation absoluteEntry(const MapEntry& address) {
    return address ? GameLocation::absolute(*address) : GameLocation::invalid();
}

GameLocation playerCarField(const MemoryMap& map, const PlayerPlace& place, const MapEntry& field) {
    if (!map.CarListPointer || !field) return GameLocation::invalid();
    GameLocation location{*map.CarListPointer, place.playerSlotOffset, asOffset(*field)};
    location.carHop = 2;
    return location;
}

GameLocation garageCarField(const MemoryMap& map, const MapEntry& field) {
    if (!map.GarageCarPointer || !field) return GameLocation::invalid();
    GameLocation location{*map.GarageCarPointer, asOffset(*field)};
    location.carHop = 1;
    return location;
}

GameLocation wheelField(const MemoryMap& map, const PlayerPlace& place, int wheel, std::int32_t field) {
    const MapEntry& offset = wheelOffset(map, wheel);
    if (!map.WheelCarListPointer || !map.WheelBlockPointerOffset || !offset) return GameLocation::invalid();
    // The wheel offset and the field share one link: a wheel offset of 0x100 with a field of 0x10
    // gives 0x110.
    GameLocation location{*map.WheelCarListPointer, place.wheelCarSlotOffset,
                          asOffset(*map.WheelBlockPointerOffset), asOffset(*offset) + field};
    location.carHop = 2;
    return location;
}

GameLocation tyreNodeField(const MemoryMap& map, const PlayerPlace& place, int wheel, int node,
                           std::int32_t field) {
    if (node < 0 || node >= tyre_node::kNodeCount) return GameLocation::invalid();
    // Node n's field lies n node sizes past node 0's. wheelField then checks the wheel number.
    return wheelField(map, place, wheel, field + tyre_node::kNodeSize * node);
}

GameLocation tyreColourSlot(const MemoryMap& map, const PlayerPlace& place, std::size_t slot) {
    // Checked before indexing, so an out-of-range slot yields an invalid location.
    if (slot >= map.TyreColourOffsets.size()) return GameLocation::invalid();
    return playerCarField(map, place, map.TyreColourOffsets[slot]);
}

GameLocation gravity(const MemoryMap& map) {
    if (!map.GravityPointer || !map.GravityOffset) return GameLocation::invalid();
    return {*map.GravityPointer, asOffset(*map.GravityOffset)};
}

GameLocation steeringLock(const MemoryMap& map) {
    if (!map.SteeringLockPointer || !map.SteeringLockOffset) return GameLocation::invalid();
    return {*map.SteeringLockPointer, asOffset(*map.SteeringLockOffset)};
}

GameLocation carPosition(const MemoryMap& map, const PlayerPlace& place) {
    return playerCarField(map, place, map.CarPositionOffset);
}

GameLocation carTypeField(const MemoryMap& map, int index, const MapEntry& field) {
    if (!map.CarTypeTableAddress || !map.CarTypeStride || !field || index < 0 || index > 11)
        return GameLocation::invalid();
    // A plain address sum: table 0x1000, stride 0x200, index 2 and field 0x10 give 0x1410.
    return GameLocation::absolute(*map.CarTypeTableAddress + static_cast<std::uint32_t>(index) * *map.CarTypeStride +
                                  *field);
}

}  // namespace gw
