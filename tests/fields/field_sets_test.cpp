// The pages' field sets: names, counts, start values, child orders and the actions wired inside.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "fields/field_sets.h"

namespace gw {
namespace {

// Keeps the order of the given list, so comparing against a literal vector also checks child
// order.
std::vector<std::string> namesOf(const std::vector<Field*>& fields) {
    std::vector<std::string> names;
    for (const Field* field : fields) names.push_back(field->name());
    return names;
}

// Filters a group's children by kind and keeps their child order.
std::vector<std::string> namesOfKind(const FieldGroup& group, FieldKind kind) {
    return namesOf(group.fieldsOfKind(kind));
}

// gtest builds a fresh fixture for each TEST_F, so values changed in one test do not carry into
// another.
class FieldSetsTest : public ::testing::Test {
protected:
    FieldSets sets;
};

// Names are unique across all pages, checked by each set insertion. FieldSets::find returns the
// same pointer as the page's own find, an unknown name returns nullptr, and findGroup looks up
// groups by name.
TEST_F(FieldSetsTest, EveryNameIsUniqueInTheWindow) {
    std::set<std::string> seen;
    std::size_t count = 0;
    for (FieldPage* page : sets.pages()) {
        for (const Field* field : page->fields()) {
            EXPECT_TRUE(seen.insert(field->name()).second) << field->name();
            ++count;
        }
    }
    EXPECT_EQ(seen.size(), count);
    EXPECT_EQ(sets.find("veOTRideHeight1"), sets.onTrack.find("veOTRideHeight1"));
    EXPECT_EQ(sets.find("seDemoXRGRedline"), sets.demoEngine.find("seDemoXRGRedline"));
    EXPECT_EQ(sets.find("noSuchField"), nullptr);
    EXPECT_EQ(sets.findGroup("gbTyreColors"), &sets.onTrack.gbTyreColors);
}

// 168 children split as 72 floats (6 keys by 12 car types), 84 integers (7 keys) and 12 choices.
// The choice list follows the group's child order, not the numeric order.
TEST_F(FieldSetsTest, CarTypeScrollBoxHoldsFourteenFieldsPerCarType) {
    const FieldGroup& box = sets.carTypes.scrollBox;
    EXPECT_EQ(box.name(), "ScrollBox");
    EXPECT_EQ(box.fields().size(), 168U);
    EXPECT_EQ(box.fieldsOfKind(FieldKind::Float).size(), 72U);
    EXPECT_EQ(box.fieldsOfKind(FieldKind::Integer).size(), 84U);
    EXPECT_EQ(namesOfKind(box, FieldKind::Choice),
              (std::vector<std::string>{"cbDrivetrain1", "cbDrivetrain5", "cbDrivetrain2", "cbDrivetrain4",
                                        "cbDrivetrain10", "cbDrivetrain11", "cbDrivetrain3", "cbDrivetrain0",
                                        "cbDrivetrain9", "cbDrivetrain6", "cbDrivetrain8", "cbDrivetrain7"}));
    const auto floats = namesOfKind(box, FieldKind::Float);
    EXPECT_EQ(floats.front(), "veWeight1");
    EXPECT_EQ(floats.back(), "veInertia7");
    const auto integers = namesOfKind(box, FieldKind::Integer);
    EXPECT_EQ(integers.front(), "seGearsMin1");
    EXPECT_EQ(integers.back(), "seIdle7");
    // Every car type has all fourteen keys.
    for (std::size_t i = 0; i < kCarTypeCount; ++i) {
        for (const char* prefix : {"veWeight", "veTorque", "vePower", "veTurbo", "veResistance", "veInertia",
                                   "seGearsMin", "seGearsMax", "seCylMin", "seCylMax", "seCCMin", "seCCMax", "seIdle",
                                   "cbDrivetrain"}) {
            EXPECT_NE(box.find(prefix + std::to_string(i)), nullptr) << prefix << i;
        }
    }
    // The array member and the group child are one object, so a write through either is seen by
    // both.
    EXPECT_EQ(&sets.carTypes.veWeight[3], box.find("veWeight3"));
}

TEST_F(FieldSetsTest, CarTypeStartValuesAndLimits) {
    CarTypeFields& ct = sets.carTypes;
    EXPECT_EQ(ct.cbDrivetrain[0].selectedText(), "Default");
    EXPECT_EQ(ct.seGearsMin[0].value(), 3);
    EXPECT_EQ(ct.seCylMax[0].value(), 1);
    EXPECT_EQ(ct.seCCMin[0].value(), 100);
    EXPECT_EQ(ct.seCylMax[5].hint(), "Inline engines can have a maximum of 8 cylinders.");
    // Setting past the limits clamps: 10 gears become 9, a capacity of 5 becomes 10, and 70000
    // becomes 65000.
    ct.seGearsMax[2].setValue(10);
    EXPECT_EQ(ct.seGearsMax[2].value(), 9);
    ct.seCCMin[2].setValue(5);
    EXPECT_EQ(ct.seCCMin[2].value(), 10);
    ct.seCCMax[2].setValue(70000);
    EXPECT_EQ(ct.seCCMax[2].value(), 65000);

    // Turning the Family06 fields off disables them without hiding them, and leaves seCCMin
    // enabled. Passing true enables them again.
    ct.enableFamily06Fields(false);
    EXPECT_FALSE(ct.cbDrivetrain[11].enabled());
    EXPECT_FALSE(ct.veTurbo[4].enabled());
    EXPECT_TRUE(ct.veTurbo[4].visible());
    EXPECT_TRUE(ct.seCCMin[4].enabled());
    ct.enableFamily06Fields(true);
    EXPECT_TRUE(ct.seCylMin[7].enabled());
    // Captions break lines with CR LF.
    EXPECT_EQ(kCarTypeLabelCaptions[5], "GT\r\nUFR,XFR,FXR\r\nXRR,FZR");
}

// gbEngine lists only its own children and keeps gb1 as a nested group. find on gbEngine does not
// search gb1, so veOTPower1 is reachable only through gb1.
TEST_F(FieldSetsTest, EngineGroupLeavesOutTheNestedPowerGroup) {
    const FieldGroup& engine = sets.engine.gbEngine;
    EXPECT_EQ(namesOf(engine.fields()),
              (std::vector<std::string>{"veTurboLag", "veTurboPressure", "veDisplacement", "veResistance", "veInertia",
                                        "seCylinders", "seRedline", "seIdle", "seEngineHealth", "cTurbo",
                                        "cEngineFreeze", "cbEngineType"}));
    ASSERT_EQ(engine.nestedGroups().size(), 1U);
    EXPECT_EQ(engine.nestedGroups()[0]->name(), "gb1");
    EXPECT_EQ(engine.find("veOTPower1"), nullptr);
    EXPECT_EQ(namesOf(sets.engine.gb1.fields()),
              (std::vector<std::string>{"veOTPower1", "veOTPower2", "veOTPower3", "cOverwritePower"}));
}

// Trace: the maximum starts at 8. Selecting index 2 raises it, so 12 is accepted. Selecting 0
// lowers it and clamps 12 to 8. Selecting 2 again raises the maximum to 16, but the value stays 8.
TEST_F(FieldSetsTest, EngineTypeSelectionSetsTheCylinderLimit) {
    EngineFields& engine = sets.engine;
    EXPECT_EQ(engine.seCylinders.maximum(), 8);
    engine.cbEngineType.userSelect(2);
    engine.seCylinders.setValue(12);
    engine.cbEngineType.userSelect(0);
    EXPECT_EQ(engine.seCylinders.value(), 8);
    engine.cbEngineType.userSelect(2);
    EXPECT_EQ(engine.seCylinders.value(), 8);
    EXPECT_EQ(engine.seCylinders.maximum(), 16);

    // Setting the type from code (a game read) leaves the limit alone.
    engine.cbEngineType.setIndex(0);
    EXPECT_EQ(engine.seCylinders.maximum(), 16);
    // The demo lists re-apply the limit of the engine page's own list.
    sets.demoEngine.car(1).cbEngineType->userSelect(2);
    // The engine page list is at index 0 from the setIndex above, so the re-applied limit is 8
    // while the demo list itself holds 2.
    EXPECT_EQ(engine.seCylinders.maximum(), 8);
    EXPECT_EQ(sets.demoEngine.car(1).cbEngineType->index(), 2);
}

// All expected lists follow the groups' child order, which is neither alphabetical nor numeric, as
// the gear order 7, 4, 3, 2, 1 shows.
TEST_F(FieldSetsTest, OnTrackGroupsInChildOrder) {
    OnTrackFields& ot = sets.onTrack;
    EXPECT_EQ(namesOf(ot.gbMisc.fields()),
              (std::vector<std::string>{"veEngineMuffler", "veAirMuffler", "veFuelLeft", "veClutchWear",
                                        "veClutchPressure", "veTurboSpeed", "veTurboBlowoffTime", "veGravity",
                                        "seDialsType", "cMuteEngine", "cMuteTyres", "cGravity"}));
    EXPECT_EQ(namesOfKind(ot.gbGearBox, FieldKind::Float),
              (std::vector<std::string>{"veGear7", "veGear4", "veGear3", "veGear2", "veGear1", "veGear5", "veGear6",
                                        "veGearReverse", "veGearFD", "veGear8"}));
    EXPECT_EQ(namesOf(ot.gbViews.fields()),
              (std::vector<std::string>{"veDriverPosZ", "veDriverPosY", "veDriverPosX", "veViewPosZ", "veViewPosY",
                                        "veViewPosX"}));

    // The group holds 108 fields. The first nine carry suffix 1 and the tenth starts suffix 2. The
    // last four are the PosY fields.
    const auto wheels = namesOf(ot.gbTyresSuspension.fields());
    ASSERT_EQ(wheels.size(), 108U);
    EXPECT_EQ(std::vector<std::string>(wheels.begin(), wheels.begin() + 10),
              (std::vector<std::string>{"veOTDimension1", "veOTToeIn1", "veOTMotionRange1", "veOTRebound1",
                                        "veOTBump1", "veOTStiffness1", "veOTRideHeight1", "veOTWeight1",
                                        "veOTBrakePower1", "veOTDimension2"}));
    EXPECT_EQ(wheels[36], "veOTPosX1");
    EXPECT_EQ(wheels[52], "veOTStrutDmgMod1");
    EXPECT_EQ(wheels[92], "veOTUpperStrutDamage1");
    EXPECT_EQ(std::vector<std::string>(wheels.end() - 5, wheels.end()),
              (std::vector<std::string>{"veOTDamperDamage4", "veOTPosY1", "veOTPosY2", "veOTPosY3", "veOTPosY4"}));

    // The group starts at pcFrontInner1, while tyreColour(0) is pcFrontOuter1, so tyreColour's
    // index follows its own order, not the group's. Every panel starts at kSilver.
    const auto panels = namesOf(ot.gbTyreColors.fields());
    ASSERT_EQ(panels.size(), 24U);
    EXPECT_EQ(panels.front(), "pcFrontInner1");
    EXPECT_EQ(panels[8], "pcFrontOuter4");
    EXPECT_EQ(panels.back(), "pcRearInner1");
    for (const Field* panel : ot.gbTyreColors.fields()) EXPECT_EQ(panel->as<ColourField>()->colour(), kSilver);
    EXPECT_EQ(ot.tyreColour(0).name(), "pcFrontOuter1");
    EXPECT_EQ(ot.tyreColour(23).name(), "pcRearInner4");
    // wheel takes a zero-based wheel index first, so wheel 2 gives suffix 3. veGear is zero-based
    // too, so veGear[7] is veGear8.
    EXPECT_EQ(ot.wheel(2, 0).name(), "veOTRideHeight3");
    EXPECT_EQ(ot.veGear[7]->name(), "veGear8");
}

// Checks the start values, then the limits: dials type clamps 9 to 6, and air muffler has a
// minimum of 0. wheel(0, 21) and veOTStrutSturdiness4 share one hint, which contains CR LF.
TEST_F(FieldSetsTest, OnTrackStartValuesAndLimits) {
    OnTrackFields& ot = sets.onTrack;
    EXPECT_EQ(ot.veTurboSpeed.value(), 0.01);
    EXPECT_EQ(ot.rgSkidmarks.index(), 0);
    EXPECT_EQ(ot.rgSkidmarks.style(), ChoiceStyle::Radio);
    EXPECT_EQ(ot.rgSkidmarks.items().size(), 3U);
    EXPECT_EQ(ot.cbGearBoxType.items().back(), "Centrifugal clutch");
    EXPECT_FALSE(ot.cGravity.checked());
    EXPECT_FALSE(ot.veGravity.enabled());
    ot.seDialsType.setValue(9);
    EXPECT_EQ(ot.seDialsType.value(), 6);
    ot.veAirMuffler.setValue(-2.0);
    EXPECT_EQ(ot.veAirMuffler.value(), 0.0);
    EXPECT_EQ(ot.wheel(0, 21).hint(), "High number = easily damaged. \r\n0 = never damage.");
    EXPECT_EQ(ot.find("veOTStrutSturdiness4")->hint(), "High number = easily damaged. \r\n0 = never damage.");
}

// Checking the box enables veGravity. Clearing it disables the field and resets a user value such
// as 3.7 back to 9.81.
TEST_F(FieldSetsTest, ClearingGravityResetsTheFieldToStandardGravity) {
    OnTrackFields& ot = sets.onTrack;
    ot.cGravity.setChecked(true);
    EXPECT_TRUE(ot.veGravity.enabled());
    ot.veGravity.setValue(3.7);
    EXPECT_EQ(ot.veGravity.value(), 3.7);
    ot.cGravity.setChecked(false);
    EXPECT_FALSE(ot.veGravity.enabled());
    EXPECT_EQ(ot.veGravity.value(), 9.81);
}

// The integer and choice lists mix the three cars in the group's child order. Demo car 0's
// cylinder maximum is 12, so 16 is clamped.
TEST_F(FieldSetsTest, DemoEngineGroupInChildOrder) {
    const FieldGroup& group = sets.demoEngine.gbDemoCarsEngine;
    EXPECT_EQ(group.fieldsOfKind(FieldKind::Float).size(), 33U);
    EXPECT_EQ(namesOfKind(group, FieldKind::Integer),
              (std::vector<std::string>{"seDemoXFGCylinders", "seDemoXFGRedline", "seDemoFBMCylinders",
                                        "seDemoFBMRedline", "seDemoXRGRedline", "seDemoXRGCylinders"}));
    EXPECT_EQ(namesOfKind(group, FieldKind::Choice),
              (std::vector<std::string>{"cbDemoXFGEngineType", "cbDemoXFGCarType", "cbDemoXFGTurbo",
                                        "cbDemoXFGDrivetrain", "cbDemoXFGGearboxType", "cbDemoFBMEngineType",
                                        "cbDemoFBMCarType", "cbDemoFBMTurbo", "cbDemoFBMDrivetrain",
                                        "cbDemoFBMGearboxType", "cbDemoXRGCarType", "cbDemoXRGGearboxType",
                                        "cbDemoXRGDrivetrain", "cbDemoXRGTurbo", "cbDemoXRGEngineType"}));
    const auto floats = namesOfKind(group, FieldKind::Float);
    EXPECT_EQ(floats[20], "veDemoXRGEngineCC");
    EXPECT_EQ(floats.back(), "veDemoXRGWindResistance");
    EXPECT_EQ(sets.demoEngine.car(2).seRedline->name(), "seDemoFBMRedline");
    sets.demoEngine.car(0).seCylinders->setValue(16);
    EXPECT_EQ(sets.demoEngine.car(0).seCylinders->value(), 12);
}

// The group holds 48 fields, and car 1 starts at index 16. Car 0's seven rear fields start
// disabled and read-only, while its rear track and car 1's rear camber stay enabled.
TEST_F(FieldSetsTest, DemoWheelGroupAndXfgRearFields) {
    const auto names = namesOf(sets.demoWheels.gbDemoCarsWheels.fields());
    ASSERT_EQ(names.size(), 48U);
    EXPECT_EQ(names.front(), "veDemoXFGFrontTyresWidth");
    EXPECT_EQ(names[16], "veDemoXRGFrontTyresWidth");
    EXPECT_EQ(names.back(), "veDemoFBMFrontCamber");

    const DemoWheelCar& xfg = sets.demoWheels.car(0);
    for (const FloatField* rear : {xfg.veRearTyresWidth, xfg.veRearTyresHeight, xfg.veRearRimsWidth,
                                   xfg.veRearRimsHeight, xfg.veRearCamber, xfg.veRearLeftWPos, xfg.veRearRightWPos}) {
        EXPECT_FALSE(rear->enabled()) << rear->name();
        EXPECT_TRUE(rear->readOnly()) << rear->name();
    }
    EXPECT_TRUE(xfg.veRearTrack->enabled());
    EXPECT_TRUE(sets.demoWheels.car(1).veRearCamber->enabled());
    // veTyreHeightMM stores whole numbers but displays one decimal, so display decimals may exceed
    // stored decimals.
    EXPECT_EQ(sets.demoWheels.veTyreHeightMM.decimals(), 0);
    EXPECT_EQ(sets.demoWheels.veTyreHeightMM.displayDecimals(), 1);
    EXPECT_EQ(sets.demoWheels.veRimHeightLFS.decimals(), 4);
}

// The drivetrain choice starts disabled and its check box hidden. clamp shows a pit limit minimum
// of 10 and a steering lock maximum of 250.
TEST_F(FieldSetsTest, TweakAndGraphStartValues) {
    const TweakFields& tw = sets.tweaks;
    EXPECT_EQ(tw.vePitLimit.value(), 80);
    EXPECT_EQ(tw.veSteeringLock.value(), 36);
    EXPECT_EQ(tw.seVTEC.value(), 6000);
    EXPECT_EQ(tw.cbDrivetrain.selectedText(), "All four");
    EXPECT_FALSE(tw.cbDrivetrain.enabled());
    EXPECT_FALSE(tw.cDrivetrain.visible());
    EXPECT_EQ(tw.vePitLimit.clamp(5), 10);
    EXPECT_EQ(tw.veSteeringLock.clamp(251), 250);

    // cbGraphX items are indexed by the GraphQuantity value cast to size_t. veStartGear clamps
    // below -1, veMaxTq starts hidden, and veRPM keeps four decimals.
    const GraphFields& g = sets.graph;
    EXPECT_TRUE(g.cGraphStartGas.checked());
    EXPECT_TRUE(g.cGraphStopRPM.checked());
    EXPECT_TRUE(g.cGraphStopDecel.checked());
    EXPECT_TRUE(g.cGraphStopBrake.checked());
    EXPECT_TRUE(g.cSi.checked());
    EXPECT_FALSE(g.cGraphReading.checked());
    EXPECT_FALSE(g.cGraphStartSpeed.checked());
    EXPECT_EQ(g.veGraphStartSpeed.value(), 50.0);
    EXPECT_EQ(g.veGraphStartRPM.value(), 2000.0);
    EXPECT_EQ(g.veGraphStopRPM.value(), 100.0);
    EXPECT_EQ(g.seGraphReadInterval.value(), 10);
    EXPECT_EQ(g.rgGraphType.index(), 0);
    EXPECT_EQ(g.cbGraphX.items()[static_cast<std::size_t>(GraphQuantity::Torque)], "Torque");
    EXPECT_EQ(g.veStartGear.clamp(-4), -1);
    EXPECT_FALSE(g.veMaxTq.visible());
    EXPECT_EQ(g.veRPM.decimals(), 4);
}

}  // namespace
}  // namespace gw
