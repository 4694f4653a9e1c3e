// Builds the locations of the game objects the memory map describes: fields of the player's car, of the
// garage car, of a wheel or tyre node, and absolute entries. A location that needs an entry the running
// release does not define is invalid.
#pragma once

#include "game/game_location.h"
#include "game/memory_map.h"

#include <cstdint>

namespace gw {

// The player's car pointer sits at `PlayerSlotOffset` in the car list; `wheelCarSlotOffset` is the
// run-time copy of `WheelCarSlotOffset` the supervisor refreshes every tick.
struct PlayerPlace {
    std::int32_t playerSlotOffset = 0;
    std::int32_t wheelCarSlotOffset = 0;
};

GameLocation absoluteEntry(const MapEntry& address);
GameLocation playerCarField(const MemoryMap& map, const PlayerPlace& place, const MapEntry& field);
GameLocation garageCarField(const MemoryMap& map, const MapEntry& field);
// `wheel` 1 to 4; `field` a wheel-record offset.
GameLocation wheelField(const MemoryMap& map, const PlayerPlace& place, int wheel, std::int32_t field);
// `node` 0 to 15; `field` a tyre-node offset of node 0.
GameLocation tyreNodeField(const MemoryMap& map, const PlayerPlace& place, int wheel, int node,
                           std::int32_t field);
// Slot index 0 to 23 in the order of kTyreColourSlots.
GameLocation tyreColourSlot(const MemoryMap& map, const PlayerPlace& place, std::size_t slot);
GameLocation gravity(const MemoryMap& map);
GameLocation steeringLock(const MemoryMap& map);
// The 48-byte position block of the player's car.
GameLocation carPosition(const MemoryMap& map, const PlayerPlace& place);
// Car type `index` 0 to 11, field of the car-type record.
GameLocation carTypeField(const MemoryMap& map, int index, const MapEntry& field);

}  // namespace gw
