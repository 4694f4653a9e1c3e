// Whether an object the game's pointers lead to can be the car the memory map describes. A game whose
// pointers lead astray for a moment (a car list being rebuilt, a car just freed) must not have the
// program's bytes written into whatever lies there.
#pragma once

#include "game/memory_map.h"
#include "platform/process_memory.h"

#include <cstddef>
#include <optional>
#include <string>

namespace gw {

// The bytes of a car object the map reaches into: from its start to the end of its last field.
std::size_t carObjectSpan(const MemoryMap& map);

// Nothing when the object at `car` lies in the game's writable memory, can be read whole, and its
// engine fields hold what a car's do (a turbo flag of 12 or 13, an engine type of 0 to 2, a redline and
// an idle speed that are numbers from 0 to what the engine page takes); otherwise why not: "0x10002000 is no car of the game:
// its turbo flag reads 0x00, not 12 or 13". Fields the map leaves out are not checked.
std::optional<std::string> implausibleCar(ProcessMemory& memory, const MemoryMap& map, GameAddress car);

}  // namespace gw
