#include "sim/code_sites.h"

namespace gw::sim {

void layOutCodeSites(ImagePlan& plan, const MemoryMap& map) {
    plan.put(*map.SlickModSite, map.SlickModOffBytes);
    plan.putU16(*map.LayoutObjectLimitSite1, kLayoutObjectLimit);
    plan.putU16(*map.LayoutObjectLimitSite2, kLayoutObjectLimit);
    plan.putByte(*map.IgnitionSite, kIgnitionByte);
    if (map.PitSpeedSite) plan.putByte(*map.PitSpeedSite, kPitSpeedKmh);
    if (map.PitSpeedJumpSite) plan.putByte(*map.PitSpeedJumpSite, kPitSpeedJumpOpcode);
    if (map.DrivetrainPatchSite) plan.put(*map.DrivetrainPatchSite, map.DrivetrainRestoreBytes);

    const std::array<MapEntry, 3> freezeSites = {map.FreezeCarSite1, map.FreezeCarSite2, map.FreezeCarSite3};
    for (std::size_t i = 0; i < freezeSites.size(); ++i) plan.put(*freezeSites[i], kFreezeSiteBytes[i]);
    // The value freezing zeroes: in place, or (0.7A) in an object the base points to.
    constexpr std::uint32_t kMoving = 1;
    if (map.FreezeCarZeroOffset) {
        const GameAddress target = plan.allocate(0x10);
        plan.putU32(*map.FreezeCarZeroBase, target);
        plan.putU32(target + *map.FreezeCarZeroOffset, kMoving);
    } else {
        plan.putU32(*map.FreezeCarZeroBase, kMoving);
    }

    plan.put(*map.PowerPatchSite, map.PowerPatchOffBytes);
    // The power patch's free places: zero until the patch fills them.
    for (const MapEntry& place : {map.PowerValue1Address, map.PowerValue2Address, map.PowerValue3Address})
        plan.putU32(*place, 0);
}

}  // namespace gw::sim
