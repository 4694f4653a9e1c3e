// The stand-in game's own address space: maps the game's ranges at their real addresses, fills them from
// an image plan, protects the read-only pages, and reads and writes the game's values in place.
#pragma once

#include "platform/process_memory.h"
#include "sim/game_layout.h"
#include "sim/image_plan.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace gw::sim {

// Maps the static range (from the plan's static base to a little past its highest byte) and the heap, both
// at their fixed addresses and never over anything already mapped; writes the plan; then protects its
// read-only ranges. Gives an error text when a mapping cannot be made there.
std::optional<std::string> realise(const ImagePlan& plan);
// Lays out the memory of `setup`'s release and realises it in this process; the error text when the
// layout is inconsistent or cannot be mapped.
std::optional<std::string> layOutHere(const GameSetup& setup, std::optional<GameLayout>& layout);
// The ranges `realise` maps for the plan: the static range and the heap.
std::vector<AddressRange> mappedRanges(const ImagePlan& plan);

// The simulator's own pointer to a game address: once laid out, the game's addresses are its own.
void* place(GameAddress address);

// In-place access to the game's memory laid out by `realise`.
void storeBytes(GameAddress address, std::span<const std::uint8_t> bytes);
void storeByte(GameAddress address, std::uint8_t value);
void storeFloat(GameAddress address, float value);
std::vector<std::uint8_t> loadBytes(GameAddress address, std::size_t size);

}  // namespace gw::sim
