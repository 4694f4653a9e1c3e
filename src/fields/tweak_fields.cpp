#include "fields/tweak_fields.h"

namespace gw {

const std::array<std::string_view, 4> kDrivetrainOverrideItems = {"No drive", "Rear", "Front", "All four"};

TweakFields::TweakFields() : FieldPage("Tweaks") {
    adopt({&cSlickmod, &cEnableABS, &cEnableTC, &cLayoutEditorMaxObjects, &cIgnition, &cAutoPit, &cOverwritePit,
           &vePitLimit, &cDrivetrain, &cbDrivetrain, &cSteeringLock, &veSteeringLock, &cVTEC, &seVTEC,
           &cRepairClutch, &cRepairStrutBars, &cRepairDampers, &cCleanTyres, &cFreezeTyres, &cFreezeCar});
    fillGroup(gbTweaks, {"cSlickmod", "cEnableABS", "cEnableTC", "cLayoutEditorMaxObjects", "cIgnition", "cAutoPit",
                         "cOverwritePit", "vePitLimit", "cDrivetrain", "cbDrivetrain", "cSteeringLock",
                         "veSteeringLock", "cVTEC", "seVTEC"});
    fillGroup(gbAutoRepair, {"cRepairClutch", "cRepairStrutBars", "cRepairDampers", "cCleanTyres", "cFreezeTyres"});

    cSlickmod.setCaption("Enable all tyres on all cars / SlickMod");
    cEnableABS.setCaption("ABS on all cars");
    cEnableTC.setCaption("Traction Control on all cars");
    cLayoutEditorMaxObjects.setCaption("Increase max number of layout editor objects to 50.000");
    cIgnition.setCaption("Never turn off ignition");
    cAutoPit.setCaption("Auto pit limiter on all cars");
    cOverwritePit.setCaption("Overwrite pit speed:");
    vePitLimit.setUnit("km/h");
    vePitLimit.setMaxLength(3);
    cDrivetrain.setCaption("Override drivetrain:");
    cSteeringLock.setCaption("Auto set max steering lock");
    veSteeringLock.setCaption("Maximum Lock:");
    veSteeringLock.setHint("Max 70 recommended");
    veSteeringLock.setMaxLength(3);
    cVTEC.setCaption("VTEC at RPM:");
    cVTEC.setHint("Simulate VTEC sound");
    seVTEC.setMaxLength(5);
    cRepairClutch.setCaption("Clutch");
    cRepairClutch.setHint("Clutch will always be cool.");
    cRepairStrutBars.setCaption("Strut bars");
    cRepairDampers.setCaption("Dampers");
    cCleanTyres.setCaption("Clean tyres");
    cCleanTyres.setHint("This will automatically clean your tires of any dirt.");
    cFreezeTyres.setCaption("Freeze tyre temperatures && wear (*)");
    cFreezeCar.setCaption("Freeze car!");

    // The drivetrain override exists in 0.7 releases only; the release selection shows it.
    cDrivetrain.setVisible(false);
    cbDrivetrain.setVisible(false);
    cbDrivetrain.setEnabled(false);
}

}  // namespace gw
