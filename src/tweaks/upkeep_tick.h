// The supervisor's on-track upkeep, the steps that run while the player is on track, each only while its
// box is checked, in their fixed order.
#pragma once

#include "fields/tweak_fields.h"
#include "game/game_session.h"
#include "tweaks/car_maintenance.h"
#include "tweaks/patch_toggles.h"

namespace gw {

// Asks whether the player is on track; when so, runs: restore tyres (cFreezeTyres), the automatic pit
// limiter (cAutoPit), clean tyres (cCleanTyres), repair clutch, strut bars and dampers, then the steering
// lock (cSteeringLock). Returns the answer, so the caller can write the engine power values after them.
bool runOnTrackUpkeep(GameSession& session, const TweakFields& fields, PatchToggles& toggles,
                      CarMaintenance& maintenance);

}  // namespace gw
