// The controls of the live tweaks: code-patch toggles, car maintenance and VTEC. None of them is
// saved in value files; the actions that reach the game are attached by their owners.
#pragma once

#include <array>
#include <string_view>

#include "fields/field_page.h"

namespace gw {

// Items of the 0.7 drivetrain override `cbDrivetrain`; the index is the byte written.
extern const std::array<std::string_view, 4> kDrivetrainOverrideItems;

inline constexpr int kDefaultPitLimit = 80;

class TweakFields : public FieldPage {
public:
    TweakFields();

    // "Tweaks" group on the car-type page.
    CheckField cSlickmod{"cSlickmod"};
    CheckField cEnableABS{"cEnableABS"};
    CheckField cEnableTC{"cEnableTC"};
    CheckField cLayoutEditorMaxObjects{"cLayoutEditorMaxObjects"};
    CheckField cIgnition{"cIgnition"};
    CheckField cAutoPit{"cAutoPit"};
    CheckField cOverwritePit{"cOverwritePit"};
    IntField vePitLimit{"vePitLimit", 10, 250, 1, kDefaultPitLimit};  // km/h
    CheckField cDrivetrain{"cDrivetrain"};  // shown only while a 0.7 release is attached
    // Starts disabled on "All four"; shown with cDrivetrain.
    ChoiceField cbDrivetrain{"cbDrivetrain", itemList(kDrivetrainOverrideItems), 3};
    CheckField cSteeringLock{"cSteeringLock"};
    IntField veSteeringLock{"veSteeringLock", 1, 250, 1, 36};
    CheckField cVTEC{"cVTEC"};
    IntField seVTEC{"seVTEC", 0, 99000, 100, 6000};  // RPM

    // "Automatically repair:" group.
    CheckField cRepairClutch{"cRepairClutch"};
    CheckField cRepairStrutBars{"cRepairStrutBars"};
    CheckField cRepairDampers{"cRepairDampers"};
    CheckField cCleanTyres{"cCleanTyres"};
    CheckField cFreezeTyres{"cFreezeTyres"};

    // On the engine page, beside the graph.
    CheckField cFreezeCar{"cFreezeCar"};

    FieldGroup gbTweaks{"gbTweaks", "Tweaks"};
    FieldGroup gbAutoRepair{"gbAutoRepair", "Automatically repair:"};

    // Steering locks above this are shown in red.
    static constexpr int kSteeringLockWarning = 90;
};

}  // namespace gw
