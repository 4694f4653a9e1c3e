/*
 * Converts player states to and from their command-line names through one shared table, so both
 * directions agree.
 */
#include "sim/player_state.h"

#include <array>

namespace gw::sim {
namespace {

struct StateName {
    PlayerState state;
    std::string_view name;
};
constexpr std::array<StateName, 3> kStateNames = {{
    {PlayerState::Track, "track"},
    {PlayerState::Garage, "garage"},
    {PlayerState::Idle, "idle"},
}};

}  // namespace

// Case-sensitive match: only "track" gives PlayerState::Track, not "Track"; an unmatched name
// gives no state.
std::optional<PlayerState> playerStateFromName(std::string_view name) {
    for (const auto& entry : kStateNames)
        if (entry.name == name) return entry.state;
    return std::nullopt;
}

// A state missing from the table gives an empty name.
std::string_view playerStateName(PlayerState state) {
    for (const auto& entry : kStateNames)
        if (entry.state == state) return entry.name;
    return {};
}

}  // namespace gw::sim
