// The demo-car engine editor's fields for XFG, XRG and FBM: the group `gbDemoCarsEngine`
// (value-file sections "DemoEngine" and "DemoCarEngine").
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "fields/field_page.h"

namespace gw {

inline constexpr std::size_t kDemoCarCount = 3;
// The car codes in page order: index 0 XFG, 1 XRG, 2 FBM.
extern const std::array<std::string_view, kDemoCarCount> kDemoCarCodes;
// Column headings: "XF GTI", "XR GT", "FORMULA BMW FB02".
extern const std::array<std::string_view, kDemoCarCount> kDemoCarTitles;

extern const std::array<std::string_view, 6> kDemoCarTypeItems;      // "1","2","4","5","10","11"
extern const std::array<std::string_view, 2> kDemoTurboItems;        // "No","Yes"
extern const std::array<std::string_view, 3> kEngineTypeItems;       // "Inline","Flat","V"
extern const std::array<std::string_view, 3> kDemoDrivetrainItems;   // index = byte - 1
extern const std::array<std::string_view, 5> kDemoGearboxTypeItems;  // index = byte - 1

// The fields of one demo car, e.g. `cbDemoXFGCarType` ... `veDemoXFGWindResistance`.
struct DemoEngineCar {
    ChoiceField* cbCarType;
    ChoiceField* cbGearboxType;
    ChoiceField* cbDrivetrain;
    ChoiceField* cbTurbo;
    FloatField* veEngineCC;
    IntField* seCylinders;
    ChoiceField* cbEngineType;
    FloatField* veTurboPressure;
    FloatField* veTurboLag;
    FloatField* vePower1;
    FloatField* vePower3;
    IntField* seRedline;
    FloatField* vePower2;
    FloatField* veWeightDistribution;
    FloatField* veEnginePos;
    FloatField* veMassHeight;
    FloatField* veFuelTank;
    FloatField* veWindResistance;
};

class DemoEngineFields : public FieldPage {
    std::array<DemoEngineCar, kDemoCarCount> cars_;

public:
    DemoEngineFields();

    // car(0) is XFG, car(1) XRG, car(2) FBM.
    const DemoEngineCar& car(std::size_t index) const { return cars_.at(index); }

    FieldGroup gbDemoCarsEngine{"gbDemoCarsEngine", "Demo cars engine editor"};
};

}  // namespace gw
