// The factory tables put into the pages' fields.
#include <gtest/gtest.h>

#include "fields/defaults.h"
#include "fields/field_sets.h"

namespace gw {
namespace {

// The true argument selects the Family06 table. The checks sample car types 0, 4, 5, 7 and 10, so
// a table written one car type off would fail.
TEST(CarTypeDefaults, Family06SetsEveryField) {
    CarTypeFields ct;
    applyCarTypeDefaults(ct, true);
    EXPECT_EQ(ct.cbDrivetrain[0].selectedText(), "Rear");
    EXPECT_EQ(ct.cbDrivetrain[1].selectedText(), "Default");
    EXPECT_EQ(ct.seGearsMax[0].value(), 8);
    EXPECT_EQ(ct.seCylMax[0].value(), 6);
    EXPECT_EQ(ct.veTurbo[0].value(), 0.2);
    EXPECT_EQ(ct.seCCMax[0].value(), 2000);
    EXPECT_EQ(ct.seIdle[0].value(), 1000);
    EXPECT_EQ(ct.seIdle[4].value(), 2000);
    EXPECT_EQ(ct.seIdle[5].value(), 1500);
    EXPECT_EQ(ct.seIdle[10].value(), 4000);
    EXPECT_EQ(ct.veWeight[0].value(), 0.15);
    EXPECT_EQ(ct.veInertia[0].value(), 8.0);
    EXPECT_EQ(ct.veResistance[10].value(), 0.75);
    EXPECT_EQ(ct.seCylMin[10].value(), 8);
    // The loop streams the index, so a failure names the car type whose weight is not 0.0.
    for (std::size_t i : {6U, 7U, 8U, 9U}) EXPECT_EQ(ct.veWeight[i].value(), 0.0) << i;
    EXPECT_EQ(ct.seCCMax[7].value(), 100);
}

// With false, only the Family07 entries are written. Car type 6 gets its capacity, torque and
// power values, and seIdle[10] still gets 4000, as in the Family06 table.
TEST(CarTypeDefaults, Family07SetsOnlyItsFiveFields) {
    CarTypeFields ct;
    // These presets act as markers. If applyCarTypeDefaults wrote weight, inertia or drivetrain
    // for car type 6 under Family07, the checks below would see other values.
    ct.veWeight[6].setValue(0.5);
    ct.veInertia[6].setValue(7.0);
    ct.cbDrivetrain[6].setIndex(1);
    applyCarTypeDefaults(ct, false);
    EXPECT_EQ(ct.seCCMin[6].value(), 50);
    EXPECT_EQ(ct.seCCMax[6].value(), 1200);
    EXPECT_EQ(ct.veTorque[6].value(), 0.8);
    EXPECT_EQ(ct.vePower[6].value(), 0.09);
    EXPECT_EQ(ct.seIdle[10].value(), 4000);
    EXPECT_EQ(ct.veWeight[6].value(), 0.5);
    EXPECT_EQ(ct.veInertia[6].value(), 7.0);
    EXPECT_EQ(ct.cbDrivetrain[6].index(), 1);
}

// The loop walks every child of gbTyreColors. So any panel that is coloured dark beyond the four
// named ones also fails, not just a wrong colour on those four.
TEST(TyreColourDefaults, FourDarkCornersTheRestDarkGrey) {
    OnTrackFields ot;
    applyTyreColourDefaults(ot);
    for (const Field* field : ot.gbTyreColors.fields()) {
        const auto& name = field->name();
        const bool dark =
            name == "pcFrontOuter4" || name == "pcFrontInner1" || name == "pcRearOuter4" || name == "pcRearInner1";
        // as<ColourField>() is dereferenced without a check, so the test relies on every child of
        // gbTyreColors being a ColourField.
        EXPECT_EQ(field->as<ColourField>()->colour(), dark ? 0x101010U : 0x202020U) << name;
    }
}

// The three cars are fetched by index 0, 1 and 2. Their members are pointers into the page's
// fields, so the checks read the same objects applyDemoEngineDefaults wrote.
TEST(DemoEngineDefaults, FillTheThreeCars) {
    DemoEngineFields de;
    applyDemoEngineDefaults(de);
    const DemoEngineCar& xfg = de.car(0);
    EXPECT_EQ(xfg.cbCarType->selectedText(), "2");
    EXPECT_EQ(xfg.veEngineCC->value(), 1298.392);
    EXPECT_EQ(xfg.cbDrivetrain->selectedText(), "Front");
    EXPECT_EQ(xfg.cbGearboxType->selectedText(), "H-pattern");
    EXPECT_EQ(xfg.seRedline->value(), 8000);
    EXPECT_EQ(xfg.veWeightDistribution->value(), -1.399);
    const DemoEngineCar& xrg = de.car(1);
    EXPECT_EQ(xrg.vePower1->value(), 0.854);  // 0.8543475 in a three-decimal field
    EXPECT_EQ(xrg.cbTurbo->selectedText(), "No");
    EXPECT_EQ(xrg.cbDrivetrain->selectedText(), "Rear");
    const DemoEngineCar& fbm = de.car(2);
    EXPECT_EQ(fbm.cbCarType->selectedText(), "4");
    EXPECT_EQ(fbm.cbGearboxType->selectedText(), "Sequential");
    EXPECT_EQ(fbm.cbEngineType->selectedText(), "Inline");
    EXPECT_EQ(fbm.seCylinders->value(), 4);
    EXPECT_EQ(fbm.seRedline->value(), 9200);
    EXPECT_EQ(fbm.veEnginePos->value(), -0.77);
    EXPECT_EQ(fbm.veWindResistance->value(), 0.2);
}

// The three rear values preset on car 0 must pass through applyDemoWheelDefaults unchanged. Other
// car 0 fields, such as rim width, rear track and front wheel position, are still written by the
// table.
TEST(DemoWheelDefaults, LeaveTheUnsetXfgFieldsAlone) {
    DemoWheelFields dw;
    const DemoWheelCar& xfg = dw.car(0);
    xfg.veRearCamber->setValue(1.5);
    xfg.veRearLeftWPos->setValue(-2.0);
    xfg.veRearRightWPos->setValue(-3.0);
    applyDemoWheelDefaults(dw);
    EXPECT_EQ(xfg.veRearCamber->value(), 1.5);
    EXPECT_EQ(xfg.veRearLeftWPos->value(), -2.0);
    EXPECT_EQ(xfg.veRearRightWPos->value(), -3.0);
    EXPECT_EQ(xfg.veRearRimsWidth->value(), 0.178);
    EXPECT_EQ(xfg.veRearTrack->value(), 1.36);
    EXPECT_EQ(xfg.veFrontLeftWPos->value(), 0.941);

    // Unlike car 0, the other cars do get their rear camber and rear wheel positions from the
    // table.
    const DemoWheelCar& xrg = dw.car(1);
    EXPECT_EQ(xrg.veFrontTyresHeight->value(), 0.55);
    EXPECT_EQ(xrg.veRearLeftWPos->value(), -1.326);
    EXPECT_EQ(xrg.veRearCamber->value(), 0.201);
    const DemoWheelCar& fbm = dw.car(2);
    EXPECT_EQ(fbm.veRearTyresWidth->value(), 0.26);
    EXPECT_EQ(fbm.veRearCamber->value(), 0.262);
    EXPECT_EQ(fbm.veRearRightWPos->value(), -1.267);
}

}  // namespace
}  // namespace gw
