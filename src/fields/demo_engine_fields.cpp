/*
 * Builds the demo-car engine page. For each of the three cars it creates and captions the choice
 * lists, decimal fields and spin edits, each named from a prefix, the car code and a part. It
 * records them in that car's DemoEngineCar and then arranges every field in the group by a fixed
 * name list. add creates each field on the page and returns a reference, and the car structs keep
 * pointers to them. Because cars_ is built inside its own initializer, all fields exist before the
 * constructor body fills the group.
 */
#include "fields/demo_engine_fields.h"

#include <string>
#include <vector>

namespace gw {

// Index order here is the car index used by car(), by the default tables and by the wheels page.
const std::array<std::string_view, kDemoCarCount> kDemoCarCodes = {"XFG", "XRG", "FBM"};
const std::array<std::string_view, kDemoCarCount> kDemoCarTitles = {"XF GTI", "XR GT", "FORMULA BMW FB02"};

// The positions of these item texts are the choice indexes stored in kDemoEngineDefaults, so
// inserting an item shifts those meanings.
const std::array<std::string_view, 6> kDemoCarTypeItems = {"1", "2", "4", "5", "10", "11"};
const std::array<std::string_view, 2> kDemoTurboItems = {"No", "Yes"};
const std::array<std::string_view, 3> kEngineTypeItems = {"Inline", "Flat", "V"};
const std::array<std::string_view, 3> kDemoDrivetrainItems = {"Rear", "Front", "All"};
const std::array<std::string_view, 5> kDemoGearboxTypeItems = {"H-pattern", "Motorbike", "Sequential",
                                                               "Seq. with ignition cut", "Paddle shift"};

namespace {

// Child order of gbDemoCarsEngine, grouped by value type and not by car. Each car has 11 decimal,
// 2 integer and 5 choice fields, so there are 54 names. Every name must be one that the
// constructor creates.
const std::vector<std::string> kDemoCarsEngineOrder = {
    // floats
    "veDemoXFGPower1", "veDemoXFGFuelTank", "veDemoXFGPower2", "veDemoXFGPower3", "veDemoXFGTurboPressure",
    "veDemoXFGTurboLag", "veDemoXFGEnginePos", "veDemoXFGWeightDistribution", "veDemoXFGMassHeight",
    "veDemoXFGEngineCC", "veDemoFBMPower1", "veDemoFBMFuelTank", "veDemoFBMPower2", "veDemoFBMPower3",
    "veDemoFBMTurboPressure", "veDemoFBMTurboLag", "veDemoFBMEnginePos", "veDemoFBMWeightDistribution",
    "veDemoFBMMassHeight", "veDemoFBMEngineCC", "veDemoXRGEngineCC", "veDemoXRGMassHeight",
    "veDemoXRGWeightDistribution", "veDemoXRGEnginePos", "veDemoXRGTurboLag", "veDemoXRGTurboPressure",
    "veDemoXRGPower3", "veDemoXRGPower2", "veDemoXRGFuelTank", "veDemoXRGPower1", "veDemoXFGWindResistance",
    "veDemoFBMWindResistance", "veDemoXRGWindResistance",
    // integers
    "seDemoXFGCylinders", "seDemoXFGRedline", "seDemoFBMCylinders", "seDemoFBMRedline", "seDemoXRGRedline",
    "seDemoXRGCylinders",
    // choice indexes
    "cbDemoXFGEngineType", "cbDemoXFGCarType", "cbDemoXFGTurbo", "cbDemoXFGDrivetrain", "cbDemoXFGGearboxType",
    "cbDemoFBMEngineType", "cbDemoFBMCarType", "cbDemoFBMTurbo", "cbDemoFBMDrivetrain", "cbDemoFBMGearboxType",
    "cbDemoXRGCarType", "cbDemoXRGGearboxType", "cbDemoXRGDrivetrain", "cbDemoXRGTurbo", "cbDemoXRGEngineType",
};

}  // namespace

DemoEngineFields::DemoEngineFields()
    : FieldPage("tabDemoCars"),
      cars_([this] {
          std::array<DemoEngineCar, kDemoCarCount> cars{};
          for (std::size_t c = 0; c < kDemoCarCount; ++c) {
              const std::string code(kDemoCarCodes[c]);
              // Builds "cbDemo" + code + part, for example cbDemoXFGCarType, with the item texts
              // converted by itemList.
              const auto choice = [&](std::string_view part, const auto& items, const char* caption) {
                  auto& field = add<ChoiceField>("cbDemo" + code + std::string(part), itemList(items));
                  field.setCaption(caption);
                  return &field;
              };
              // Builds "veDemo" + code + part, for example veDemoXRGTurboLag; every decimal field
              // gets the same second constructor argument.
              const auto decimal = [&](std::string_view part, const char* caption) {
                  auto& field = add<FloatField>("veDemo" + code + std::string(part), 3);
                  field.setCaption(caption);
                  return &field;
              };
              DemoEngineCar& car = cars[c];
              car.cbCarType = choice("CarType", kDemoCarTypeItems, "Car Type:");
              car.cbGearboxType = choice("GearboxType", kDemoGearboxTypeItems, "Gearbox type:");
              car.cbDrivetrain = choice("Drivetrain", kDemoDrivetrainItems, "Drivetrain:");
              car.cbTurbo = choice("Turbo", kDemoTurboItems, "Turbocharged:");
              car.veEngineCC = decimal("EngineCC", "Engine CC:");
              // The spin edits are created directly with the "seDemo" prefix because the two
              // helpers only make choice and decimal fields.
              car.seCylinders = &add<IntField>("seDemo" + code + "Cylinders", 0, 12, 1, 0);
              car.seCylinders->setCaption("Cylinders:");
              car.seCylinders->setMaxLength(2);
              car.seCylinders->setHint("Inline engines can have a maximum of 8 cylinders.");
              car.cbEngineType = choice("EngineType", kEngineTypeItems, "Engine type:");
              car.veTurboPressure = decimal("TurboPressure", "Turbo pressure:");
              car.veTurboLag = decimal("TurboLag", "Turbo lag:");
              car.vePower1 = decimal("Power1", "Power 1:");
              car.vePower3 = decimal("Power3", "Power 3:");
              car.seRedline = &add<IntField>("seDemo" + code + "Redline", 0, 99000, 100, 0);
              car.seRedline->setCaption("Redline RPM:");
              car.seRedline->setMaxLength(5);
              car.vePower2 = decimal("Power2", "Power 2:");
              car.veWeightDistribution = decimal("WeightDistribution", "Weight distribution:");
              car.veEnginePos = decimal("EnginePos", "Engine position:");
              car.veMassHeight = decimal("MassHeight", "Mass height:");
              car.veFuelTank = decimal("FuelTank", "Fuel tank capacity:");
              car.veWindResistance = decimal("WindResistance", "Wind resistance:");
          }
          return cars;
      }()) {
    // Runs after cars_ is complete, so every name in kDemoCarsEngineOrder already exists on the
    // page.
    fillGroup(gbDemoCarsEngine, kDemoCarsEngineOrder);
}

}  // namespace gw
