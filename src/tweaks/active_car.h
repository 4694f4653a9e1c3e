// The car the assists and the drivetrain act on: the player's car while on track, else the car shown in
// the garage, else none.
#pragma once

#include "game/game_session.h"

namespace gw {

// An invalid location (so nothing is written) when the player is neither on track nor in the garage.
inline GameLocation activeCarField(GameSession& session, const MapEntry& field) {
    if (session.isOnTrack()) return playerCarField(session.map(), session.place(), field);
    if (session.isInGarage()) return garageCarField(session.map(), field);
    return GameLocation::invalid();
}

}  // namespace gw
