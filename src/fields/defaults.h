// The game's factory values that the editor pages can load, as tables, and the functions that put
// them into a page's fields. Nothing here touches the game.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "fields/car_type_fields.h"
#include "fields/demo_engine_fields.h"
#include "fields/demo_wheel_fields.h"
#include "fields/on_track_fields.h"

namespace gw {

// One car type of the 0.6 factory table. Idle is in rad/s as the game keeps it.
struct CarTypeDefaults06 {
    int drivetrainIndex;  // 0 Rear, 1 Front, 2 All, 3 Default
    int gearsMin;
    int gearsMax;
    int cylMin;
    int cylMax;
    double turbo;
    int ccMin;
    int ccMax;
    float idleRadPerSec;
    double torque;
    double power;
    double weight;
    double resistance;
    double inertia;
};
// The 0.7 table sets only these five fields.
struct CarTypeDefaults07 {
    int ccMin;
    int ccMax;
    float idleRadPerSec;
    double torque;
    double power;
};
extern const std::array<CarTypeDefaults06, kCarTypeCount> kCarTypeDefaults06;
extern const std::array<CarTypeDefaults07, kCarTypeCount> kCarTypeDefaults07;

// `LoadCarTypeDefaults`: the 0.6 table sets every field; the 0.7 table (used as well before any
// release is known) sets CC Min, CC Max, Idle, Torque and Power and leaves the rest.
void applyCarTypeDefaults(CarTypeFields& fields, bool is06);
// The car-type fields the family's table has no factory value for (none for 0.6): the 0.6-only fields,
// weight, resistance and inertia of 0.7. "Load default" leaves them as they are.
std::vector<const Field*> carTypeFieldsWithoutDefaults(const CarTypeFields& fields, bool is06);

// Tyre colours of the "Default" button: 0x101010 for pcFrontOuter4, pcFrontInner1, pcRearOuter4
// and pcRearInner1, 0x202020 for the other panels.
ColourValue defaultTyreColour(std::string_view panelName);
void applyTyreColourDefaults(OnTrackFields& fields);

struct DemoEngineDefaults {
    int carTypeIndex;  // item index of the car-type list
    double engineCC;
    int cylinders;
    int engineTypeIndex;
    double power1;
    double power2;
    double power3;
    int turboIndex;
    double turboPressure;
    double turboLag;
    int drivetrainIndex;
    int gearboxTypeIndex;
    int redline;
    double fuelTank;
    double enginePos;
    double massHeight;
    double weightDistribution;
    double windResistance;
};
extern const std::array<DemoEngineDefaults, kDemoCarCount> kDemoEngineDefaults;  // XFG, XRG, FBM
// `LoadDemoEngineDefaults`
void applyDemoEngineDefaults(DemoEngineFields& fields);

// A value of nullopt is "not set": the field keeps its content.
struct DemoWheelDefaults {
    double frontTyresWidth;
    double frontTyresHeight;
    double rearTyresWidth;
    double rearTyresHeight;
    double frontRimsWidth;
    double frontRimsHeight;
    double rearRimsWidth;
    double rearRimsHeight;
    double frontLeftWPos;
    double frontRightWPos;
    std::optional<double> rearLeftWPos;
    std::optional<double> rearRightWPos;
    double frontTrack;
    double rearTrack;
    double frontCamber;
    std::optional<double> rearCamber;
};
extern const std::array<DemoWheelDefaults, kDemoCarCount> kDemoWheelDefaults;  // XFG, XRG, FBM
// `LoadDemoWheelDefaults`
void applyDemoWheelDefaults(DemoWheelFields& fields);

}  // namespace gw
