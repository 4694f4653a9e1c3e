// What the hotkeys need of the car's upkeep, so that they can be tested, and linked, without it.
#pragma once

namespace gw {

class MaintenanceActions {
public:
    virtual ~MaintenanceActions() = default;
    virtual void repairClutch() = 0;
    virtual void repairStrutBars() = 0;
    virtual void repairDampers() = 0;
    // On track only: every tyre temperature changes by `delta`.
    virtual void changeTyreTemperature(float delta) = 0;
};

}  // namespace gw
