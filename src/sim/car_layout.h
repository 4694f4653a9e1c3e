// Lays out car objects the way the game keeps them: engine, gearbox, on-track values, plate, position,
// tyre colours, and each car's block of four wheel records with their tyre nodes.
#pragma once

#include "game/memory_map.h"
#include "sim/image_plan.h"

#include <string>

namespace gw::sim {

// Large enough for every car-record offset of every release (the 0.6V wheel-block pointer at 0x1B94 and
// the tyre colour slots up to about 0x1E20 are the furthest).
inline constexpr std::size_t kCarObjectSize = 0x2000;

// `slot` tells cars apart (their positions and tyre temperatures differ); `plate` is the ANSI plate text.
struct CarIdentity {
    std::string plate;
    int slot = 0;
};

// A car object with its own wheel block; returns the car's address.
GameAddress layOutCar(ImagePlan& plan, const MemoryMap& map, const CarIdentity& car);
// The car the garage shows: the same record, without a wheel block.
GameAddress layOutGarageCar(ImagePlan& plan, const MemoryMap& map, const CarIdentity& car);

}  // namespace gw::sim
