// The tyre temperatures and wear of the four wheels as they were at one moment, per wheel and tyre node,
// so that freezing the tyres can put them back every tick.
#pragma once

#include "fields/on_track_fields.h"  // kWheelCount
#include "game/memory_map.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace gw {

inline constexpr std::size_t kTyreNodes = static_cast<std::size_t>(tyre_node::kNodeCount);

// The five temperatures and three wear values of a node, in the order they are written back.
inline constexpr std::array<std::int32_t, 5> kTyreTemperatureFields = {
    tyre_node::TyreTempOffset1, tyre_node::TyreTempOffset2, tyre_node::TyreTempOffset3,
    tyre_node::TyreTempOffset4, tyre_node::TyreTempOffset5};
inline constexpr std::array<std::int32_t, 3> kTyreWearFields = {
    tyre_node::TyreWearOffset1, tyre_node::TyreWearOffset2, tyre_node::TyreWearOffset3};

struct WheelTyres {
    // Node by node, within a node in the order of kTyreTemperatureFields / kTyreWearFields.
    std::array<float, kTyreNodes * kTyreTemperatureFields.size()> temperatures{};
    std::array<float, kTyreNodes * kTyreWearFields.size()> wear{};
};

using TyreSnapshot = std::array<WheelTyres, kWheelCount>;

}  // namespace gw
