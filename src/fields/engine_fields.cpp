/*
 * Builds the engine page from its member fields. The constructor adopts every field in a fixed
 * order, then fills the "Engine" group and the nested "Power" group by name, and then sets
 * captions, units, hints and limits. Adopting has to come first, because fillGroup looks each
 * child up among the page's adopted fields and throws std::logic_error for a name it cannot find.
 * Last, the engine-type list is wired so that a selection re-applies the cylinder limit.
 */
#include "fields/engine_fields.h"

namespace gw {

EngineFields::EngineFields() : FieldPage("tabEngine") {
    // The order of this list becomes the page's field order. Adopting a name that is already on
    // the page throws.
    adopt({&veTurboLag, &veTurboPressure, &veDisplacement, &veResistance, &veInertia, &seCylinders, &seRedline,
           &seIdle, &seEngineHealth, &cTurbo, &cEngineFreeze, &cbEngineType, &veOTPower1, &veOTPower2, &veOTPower3,
           &cOverwritePower});
    fillGroup(gbEngine, {"veTurboLag", "veTurboPressure", "veDisplacement", "veResistance", "veInertia",
                         "seCylinders", "seRedline", "seIdle", "seEngineHealth", "cTurbo", "cEngineFreeze",
                         "cbEngineType"});
    // `gb1` is filled on its own and is then only nested. Its four fields are therefore not among
    // `gbEngine`'s direct children.
    fillGroup(gb1, {"veOTPower1", "veOTPower2", "veOTPower3", "cOverwritePower"});
    gbEngine.addNested(gb1);

    veTurboLag.setCaption("Turbo lag:");
    veTurboPressure.setCaption("Turbo pressure:");
    veDisplacement.setCaption("Displacement:");
    veResistance.setCaption("Resistance mul.:");
    veInertia.setCaption("Inertia multiplier:");
    veOTPower1.setCaption("Power1:");
    veOTPower2.setCaption("Power2:");
    veOTPower3.setCaption("Power3:");
    // setMaximum re-applies the limit to the current value at once, so a larger stored
    // displacement drops to 65535.
    veDisplacement.setMaximum(65535.0);
    veDisplacement.setMaxLength(5);
    veResistance.setHint("Engine resistance multiplier");
    seCylinders.setCaption("Cylinders:");
    seCylinders.setMaxLength(2);
    seRedline.setCaption("Redline RPM:");
    seIdle.setCaption("Idle RPM:");
    seEngineHealth.setCaption("Engine health:");
    seEngineHealth.setUnit("%");
    seEngineHealth.setHint("Overall engine health. Try above 100% ;)");
    cTurbo.setCaption("Turbocharged");
    cEngineFreeze.setCaption("Freeze");
    cEngineFreeze.setHint("This will keep writing values every second.");
    cbEngineType.setCaption("Engine type:");
    veOTPower1.setHint("Overall engine power and torque output.");
    veOTPower2.setHint("This number times ten gives you approx. RPM of peak power.");
    veOTPower3.setHint("Higher number means less acceleration spike - flatter curve.");
    cOverwritePower.setCaption("Overwrite Power Values");
    cOverwritePower.setHint(
        "If you overwrite power values, you can change them while in garage. Then click your current car "
        "setup to recalculate engine info.\r\nNote that overwritten power values overwrites cartype power "
        "and torque settings too!");

    // Only a selection made through this list runs the action. It does not run at construction, so
    // the limit of 8 from the member initialiser stands until the first selection.
    cbEngineType.setSelectAction([this](ChoiceField&) { applyEngineTypeLimit(); });
}

// Index 0 gives a maximum of 8 and every other index gives 16. For example, selecting index 2
// allows up to 16 cylinders.
void EngineFields::applyEngineTypeLimit() { seCylinders.setMaximum(cbEngineType.index() == 0 ? 8 : 16); }

}  // namespace gw
