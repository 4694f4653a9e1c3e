/*
 * Reads the player's identity texts and state flags from game memory, at the places the MemoryMap
 * names. The five status texts come from fixed addresses. The player's slot is found by comparing
 * each car-list entry's plate with a plate the caller has already read.
 */
#include "game/player_context.h"

#include "game/locations.h"

namespace gw {
namespace {

// Lengths of the status texts as the game stores them.
constexpr std::size_t kNameBytes = 24;
constexpr std::size_t kPlateBytes = 8;
constexpr std::size_t kCarBytes = 16;
constexpr std::size_t kCarCodeBytes = 3;
constexpr std::size_t kTrackBytes = 16;

// Only the byte value 1 counts as set; every other value reads as false.
bool flagIsSet(const GameMemory& memory, const MapEntry& address) {
    return memory.readByte(absoluteEntry(address)) == 1;
}

}  // namespace

GameStrings readGameStrings(const GameMemory& memory, const MemoryMap& map) {
    GameStrings strings;
    strings.Name = memory.readString(absoluteEntry(map.NameAddress), kNameBytes);
    strings.CarPlate = memory.readString(absoluteEntry(map.CarPlateAddress), kPlateBytes);
    strings.Car = memory.readString(absoluteEntry(map.CarAddress), kCarBytes);
    strings.CarCode = memory.readString(absoluteEntry(map.CarCodeAddress), kCarCodeBytes);
    strings.Track = memory.readString(absoluteEntry(map.TrackAddress), kTrackBytes);
    return strings;
}

std::int32_t findPlayerSlot(const GameMemory& memory, const MemoryMap& map, std::string_view carPlate) {
    for (std::int32_t slot = 0; slot < kCarSlots; ++slot) {
        const PlayerPlace place{playerSlotOffset(map, 4 * slot), 0};
        if (memory.readString(playerCarField(map, place, map.CarPlateOffset), kPlateBytes) == carPlate)
            return 4 * slot;
    }
    // A match in slot 0 and no match at all both return 0, so the result alone cannot tell them
    // apart.
    return 0;
}

std::int32_t playerSlotOffset(const MemoryMap& map, std::int32_t slotOffset) {
    return static_cast<std::int32_t>(map.CarListStart.value_or(0)) + slotOffset;
}

bool isInGarage(const GameMemory& memory, const MemoryMap& map) { return flagIsSet(memory, map.InGarageFlagAddress); }

bool isOnTrack(GameLink& link, const MemoryMap& map) {
    if (!link.discover()) return false;
    return onTrackFlag(link.memory(), map);
}

bool onTrackFlag(const GameMemory& memory, const MemoryMap& map) { return flagIsSet(memory, map.OnTrackFlagAddress); }

}  // namespace gw
