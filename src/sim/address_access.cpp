// In-place access to the game's memory once `realise` has laid it out at the game's own addresses; the
// same on every system, since the simulator's pointers are the game's addresses.
#include "sim/address_space.h"

#include "game/game_memory.h"

#include <cstring>

namespace gw::sim {

void* place(GameAddress address) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(address)); }

void storeBytes(GameAddress address, std::span<const std::uint8_t> bytes) {
    std::memcpy(place(address), bytes.data(), bytes.size());
}

void storeByte(GameAddress address, std::uint8_t value) { storeBytes(address, std::span(&value, 1)); }

void storeFloat(GameAddress address, float value) { storeBytes(address, bytesOfFloat(value)); }

std::vector<std::uint8_t> loadBytes(GameAddress address, std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    std::memcpy(bytes.data(), place(address), size);
    return bytes;
}

std::optional<std::string> layOutHere(const GameSetup& setup, std::optional<GameLayout>& layout) {
    layout = layOutGame(setup);
    if (const auto fault = checkLayout(*layout)) return "the memory layout is inconsistent: " + *fault;
    return realise(layout->plan);
}

}  // namespace gw::sim
