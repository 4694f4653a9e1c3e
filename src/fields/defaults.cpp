/*
 * Holds the factory tables and writes them into a page's fields through the fields' own setters.
 * Choice fields go through setIndex, so their select actions never run. Each call picks either the
 * 0.6 or the 0.7 car-type table. Tyre colours come from a lookup by panel name. The demo engine
 * and wheel tables fill the three demo cars by index. Idle values are kept in the tables as rad/s
 * and pass through rpmFromRadPerSec on the way into the field.
 */
#include "fields/defaults.h"

#include <algorithm>
#include <initializer_list>

#include "fields/rpm.h"

namespace gw {

// Drivetrain index: 0 Rear, 3 Default.
const std::array<CarTypeDefaults06, kCarTypeCount> kCarTypeDefaults06 = {{
    {0, 3, 8, 1, 6, 0.2, 100, 2000, 104.71F, 1.6, 0.143, 0.15, 1.417, 8},
    {3, 3, 8, 1, 12, 0.6, 1000, 12000, 104.71F, 1.6, 0.143, 0.15, 1.417, 12},
    {3, 3, 7, 1, 4, 0.4, 1000, 2000, 104.71F, 1.6, 0.143, 0.15, 1.417, 12},
    {3, 3, 8, 1, 4, 0.4, 400, 2000, 104.71F, 1.6, 0.143, 0.15, 1.417, 12},
    {0, 3, 8, 1, 12, 0.6, 1000, 3000, 209.42F, 2.225, 0.19, 0.1, 1.209, 8},
    {3, 3, 8, 1, 12, 0.6, 1000, 8000, 157.065F, 2.225, 0.19, 0.15, 1.209, 8},
    {0, 3, 3, 1, 1, 0.2, 50, 250, 104.71F, 1.6, 0.1, 0, 1.417, 10},
    {0, 3, 3, 1, 1, 0.2, 50, 100, 157.065F, 1.6, 0.16, 0, 1.667, 6},
    {0, 3, 8, 1, 1, 0.2, 50, 125, 157.065F, 1.6, 0.16, 0, 1.667, 6},
    {0, 3, 8, 1, 2, 0.2, 50, 250, 157.065F, 1.6, 0.16, 0, 1.667, 6},
    {0, 3, 9, 8, 8, 0.6, 2000, 2400, 418.84F, 2.225, 0.19, 0.1, 0.75, 4},
    {0, 3, 8, 1, 4, 0.2, 400, 1000, 104.71F, 1.6, 0.143, 0.15, 1.417, 8},
}};

// Same row order as the 0.6 table, with columns in the member order of CarTypeDefaults07.
const std::array<CarTypeDefaults07, kCarTypeCount> kCarTypeDefaults07 = {{
    {50, 100, 104.71F, 1.6, 0.143},
    {250, 12000, 104.71F, 1.6, 0.143},
    {250, 12000, 104.71F, 1.6, 0.143},
    {250, 12000, 104.71F, 1.6, 0.143},
    {1000, 3000, 209.42F, 2.225, 0.19},
    {1000, 8000, 157.065F, 2.225, 0.19},
    {50, 1200, 104.71F, 0.8, 0.09},
    {50, 2000, 104.71F, 1.6, 0.143},
    {250, 12000, 104.71F, 1.6, 0.143},
    {250, 12000, 104.71F, 1.6, 0.143},
    {1000, 2400, 418.84F, 2.225, 0.19},
    {250, 1000, 104.71F, 1.6, 0.143},
}};

// Row i always goes to field index i, so both tables and every field array must share one car-type
// order. The 0.7 branch skips drivetrain, gears, cylinders, turbo, weight, resistance and inertia.
void applyCarTypeDefaults(CarTypeFields& fields, bool is06) {
    for (std::size_t i = 0; i < kCarTypeCount; ++i) {
        if (is06) {
            const CarTypeDefaults06& d = kCarTypeDefaults06[i];
            // An index outside the drivetrain list becomes no selection in setIndex rather than an
            // error.
            fields.cbDrivetrain[i].setIndex(d.drivetrainIndex);
            fields.seGearsMin[i].setValue(d.gearsMin);
            fields.seGearsMax[i].setValue(d.gearsMax);
            fields.seCylMin[i].setValue(d.cylMin);
            fields.seCylMax[i].setValue(d.cylMax);
            fields.veTurbo[i].setValue(d.turbo);
            fields.seCCMin[i].setValue(d.ccMin);
            fields.seCCMax[i].setValue(d.ccMax);
            // The table keeps idle in rad/s, so the value goes through rpmFromRadPerSec instead of
            // straight into the field.
            fields.seIdle[i].setValue(rpmFromRadPerSec(d.idleRadPerSec));
            fields.veTorque[i].setValue(d.torque);
            fields.vePower[i].setValue(d.power);
            fields.veWeight[i].setValue(d.weight);
            fields.veResistance[i].setValue(d.resistance);
            fields.veInertia[i].setValue(d.inertia);
        } else {
            const CarTypeDefaults07& d = kCarTypeDefaults07[i];
            fields.seCCMin[i].setValue(d.ccMin);
            fields.seCCMax[i].setValue(d.ccMax);
            fields.seIdle[i].setValue(rpmFromRadPerSec(d.idleRadPerSec));
            fields.veTorque[i].setValue(d.torque);
            fields.vePower[i].setValue(d.power);
        }
    }
}

// Returns an empty vector for 0.6. For 0.7 it returns nine pointers per car type, grouped car type
// by car type, so kCarTypeCount * 9 in all. The list must stay the exact set of fields that the
// 0.7 branch of applyCarTypeDefaults leaves alone.
std::vector<const Field*> carTypeFieldsWithoutDefaults(const CarTypeFields& fields, bool is06) {
    std::vector<const Field*> out;
    if (is06) return out;
    for (std::size_t i = 0; i < kCarTypeCount; ++i) {
        for (const Field* field : std::initializer_list<const Field*>{
                 &fields.cbDrivetrain[i], &fields.seGearsMin[i], &fields.seGearsMax[i], &fields.seCylMin[i],
                 &fields.seCylMax[i], &fields.veTurbo[i], &fields.veWeight[i], &fields.veResistance[i],
                 &fields.veInertia[i]}) {
            out.push_back(field);
        }
    }
    return out;
}

namespace {

// Names are compared exactly, case included; any panel not listed gets the lighter default.
constexpr std::array<std::string_view, 4> kDarkTyrePanels = {"pcFrontOuter4", "pcFrontInner1", "pcRearOuter4",
                                                             "pcRearInner1"};

}  // namespace

ColourValue defaultTyreColour(std::string_view panelName) {
    const bool dark = std::find(kDarkTyrePanels.begin(), kDarkTyrePanels.end(), panelName) != kDarkTyrePanels.end();
    return dark ? makeColour(0x10, 0x10, 0x10) : makeColour(0x20, 0x20, 0x20);
}

// Each default is keyed on the panel's own name, so renaming a panel changes which colour it
// receives.
void applyTyreColourDefaults(OnTrackFields& fields) {
    for (std::size_t i = 0; i < kTyreColourCount; ++i) {
        ColourField& panel = fields.tyreColour(i);
        panel.setColour(defaultTyreColour(panel.name()));
    }
}

// Item indexes: car type "2" = 1 and "4" = 2; engine type 0 Inline; turbo 0 No; drivetrain
// 0 Rear, 1 Front; gearbox 0 H-pattern, 2 Sequential.
const std::array<DemoEngineDefaults, kDemoCarCount> kDemoEngineDefaults = {{
    {1, 1298.392, 4, 0, 0.83, 0.6, 1, 0, 1, 0.4, 1, 0, 8000, 45, 1.125, 0.3, -1.399, 0.4},
    {1, 1800, 4, 0, 0.8543475, 0.5625, 1, 0, 1, 0.4, 0, 0, 7000, 65, 1.5, 0.532, -1.491, 0.4},
    {2, 1171, 4, 0, 0.685, 0.54, 0.95, 0, 1, 0.6, 0, 2, 9200, 42, -0.77, 0.29, -0.16, 0.2},
}};

// Row c goes to car c: 0 XFG, 1 XRG, 2 FBM, as in kDemoCarCodes. The car's members are pointers
// that the DemoEngineFields constructor set up.
void applyDemoEngineDefaults(DemoEngineFields& fields) {
    for (std::size_t c = 0; c < kDemoCarCount; ++c) {
        const DemoEngineDefaults& d = kDemoEngineDefaults[c];
        const DemoEngineCar& car = fields.car(c);
        car.cbCarType->setIndex(d.carTypeIndex);
        car.veEngineCC->setValue(d.engineCC);
        car.seCylinders->setValue(d.cylinders);
        car.cbEngineType->setIndex(d.engineTypeIndex);
        car.vePower1->setValue(d.power1);
        car.vePower2->setValue(d.power2);
        car.vePower3->setValue(d.power3);
        car.cbTurbo->setIndex(d.turboIndex);
        car.veTurboPressure->setValue(d.turboPressure);
        car.veTurboLag->setValue(d.turboLag);
        car.cbDrivetrain->setIndex(d.drivetrainIndex);
        car.cbGearboxType->setIndex(d.gearboxTypeIndex);
        car.seRedline->setValue(d.redline);
        car.veFuelTank->setValue(d.fuelTank);
        car.veEnginePos->setValue(d.enginePos);
        car.veMassHeight->setValue(d.massHeight);
        car.veWeightDistribution->setValue(d.weightDistribution);
        car.veWindResistance->setValue(d.windResistance);
    }
}

// Rows are XFG, XRG and FBM. XFG's nullopt entries cover its rear wheel positions and rear camber.
const std::array<DemoWheelDefaults, kDemoCarCount> kDemoWheelDefaults = {{
    {0.185, 0.5, 0.185, 0.5, 0.178, 0.19, 0.1778, 0.19, 0.941, 0.941, std::nullopt, std::nullopt, 0.063, 1.36,
     0.209, std::nullopt},
    {0.185, 0.55, 0.22, 0.5, 0.178, 0.203, 0.19, 0.203, 1.127, 1.127, -1.326, -1.326, 0.072, 0.095, 0.201, 0.201},
    {0.21, 0.5, 0.26, 0.4, 0.203, 0.165, 0.254, 0.165, 1.37, 1.37, -1.267, -1.267, 0.09, 0.09, 0.192, 0.262},
}};

void applyDemoWheelDefaults(DemoWheelFields& fields) {
    // Writes only when the optional holds a value, so a nullopt leaves the field's current content
    // untouched.
    const auto setIfGiven = [](FloatField* field, const std::optional<double>& value) {
        if (value) field->setValue(*value);
    };
    for (std::size_t c = 0; c < kDemoCarCount; ++c) {
        const DemoWheelDefaults& d = kDemoWheelDefaults[c];
        const DemoWheelCar& car = fields.car(c);
        // XFG's rear tyre and rim fields are still written here, even though the wheels page
        // disables them.
        car.veFrontTyresWidth->setValue(d.frontTyresWidth);
        car.veFrontTyresHeight->setValue(d.frontTyresHeight);
        car.veRearTyresWidth->setValue(d.rearTyresWidth);
        car.veRearTyresHeight->setValue(d.rearTyresHeight);
        car.veFrontRimsWidth->setValue(d.frontRimsWidth);
        car.veFrontRimsHeight->setValue(d.frontRimsHeight);
        car.veRearRimsWidth->setValue(d.rearRimsWidth);
        car.veRearRimsHeight->setValue(d.rearRimsHeight);
        car.veFrontLeftWPos->setValue(d.frontLeftWPos);
        car.veFrontRightWPos->setValue(d.frontRightWPos);
        setIfGiven(car.veRearLeftWPos, d.rearLeftWPos);
        setIfGiven(car.veRearRightWPos, d.rearRightWPos);
        car.veFrontTrack->setValue(d.frontTrack);
        car.veRearTrack->setValue(d.rearTrack);
        car.veFrontCamber->setValue(d.frontCamber);
        setIfGiven(car.veRearCamber, d.rearCamber);
    }
}

}  // namespace gw
