// Who and where the player is: the game's five status texts, the player's slot in the car list (found by
// the plate), and the in-garage and on-track tests that gate most writes.
#pragma once

#include "game/game_link.h"
#include "game/game_memory.h"
#include "game/memory_map.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace gw {

struct GameStrings {
    std::string Name;
    std::string CarPlate;
    std::string Car;
    std::string CarCode;
    std::string Track;
};

inline constexpr int kCarSlots = 32;

// Reads the five texts in the order Name, CarPlate, Car, CarCode, Track; an unreadable one is empty.
GameStrings readGameStrings(const GameMemory& memory, const MemoryMap& map);

// The byte offset (4 x slot, 0 to 124) of the first car in the list whose 8-byte plate equals
// `carPlate` exactly; 0 when none does. The offset does not include `CarListStart`.
std::int32_t findPlayerSlot(const GameMemory& memory, const MemoryMap& map, std::string_view carPlate);

// `CarListStart` + the slot offset: where the player's car pointer lies in the list object.
std::int32_t playerSlotOffset(const MemoryMap& map, std::int32_t slotOffset);

// The in-garage byte is exactly 1.
bool isInGarage(const GameMemory& memory, const MemoryMap& map);
// Runs discovery first, so a game that quit a moment ago answers false at once; then the on-track byte is
// exactly 1.
bool isOnTrack(GameLink& link, const MemoryMap& map);
// The on-track byte alone, for a caller that has just run discovery itself.
bool onTrackFlag(const GameMemory& memory, const MemoryMap& map);

}  // namespace gw
