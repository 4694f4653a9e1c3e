/*
 * Runs the on-track upkeep steps, each only while its box is checked, and reports whether the
 * player was on track so the caller can follow with the engine power writes.
 */
#include "tweaks/upkeep_tick.h"

namespace gw {

bool runOnTrackUpkeep(GameSession& session, const TweakFields& fields, PatchToggles& toggles,
                      CarMaintenance& maintenance) {
    // Off track nothing runs, and false tells the caller to skip the power writes.
    if (!session.isOnTrack()) return false;
    if (fields.cFreezeTyres.checked()) maintenance.restoreTyres();
    if (fields.cAutoPit.checked()) toggles.applyAutoPitLimiter();
    if (fields.cCleanTyres.checked()) maintenance.cleanTyres();
    if (fields.cRepairClutch.checked()) maintenance.repairClutch();
    if (fields.cRepairStrutBars.checked()) maintenance.repairStrutBars();
    if (fields.cRepairDampers.checked()) maintenance.repairDampers();
    if (fields.cSteeringLock.checked()) maintenance.setMaxSteeringLock(fields.veSteeringLock.value());
    return true;
}

}  // namespace gw
