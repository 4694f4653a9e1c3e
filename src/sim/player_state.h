// Where the stand-in game's player is: on track, in the garage, or neither (in the menus).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace gw::sim {

enum class PlayerState : std::uint8_t { Track, Garage, Idle };

std::optional<PlayerState> playerStateFromName(std::string_view name);
std::string_view playerStateName(PlayerState state);

// The game's flag bytes for the state: exactly one of them is 1, or neither.
inline std::uint8_t inGarageFlag(PlayerState state) { return state == PlayerState::Garage ? 1 : 0; }
inline std::uint8_t onTrackFlag(PlayerState state) { return state == PlayerState::Track ? 1 : 0; }

}  // namespace gw::sim
