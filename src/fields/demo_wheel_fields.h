// The demo-car wheels editor's fields (group `gbDemoCarsWheels`, value-file sections
// "DemoWheels" and "DemoCarWheels") and the rim and tyre size converters beside it.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "fields/demo_engine_fields.h"
#include "fields/field_page.h"

namespace gw {

// The 16 per-car names after "veDemo" and the car code, in the group's child order, with the
// captions shown on the page.
struct DemoWheelFieldName {
    std::string_view suffix;
    std::string_view caption;
};
inline constexpr std::size_t kDemoWheelFieldCount = 16;
extern const std::array<DemoWheelFieldName, kDemoWheelFieldCount> kDemoWheelFieldNames;

struct DemoWheelCar {
    FloatField* veFrontTyresWidth;
    FloatField* veFrontTyresHeight;
    FloatField* veFrontRimsWidth;
    FloatField* veFrontRimsHeight;
    FloatField* veRearTyresWidth;
    FloatField* veRearTyresHeight;
    FloatField* veRearRimsWidth;
    FloatField* veRearRimsHeight;
    FloatField* veFrontTrack;
    FloatField* veRearTrack;
    FloatField* veFrontCamber;
    FloatField* veRearCamber;
    FloatField* veFrontLeftWPos;
    FloatField* veFrontRightWPos;
    FloatField* veRearLeftWPos;
    FloatField* veRearRightWPos;
};

class DemoWheelFields : public FieldPage {
    std::array<DemoWheelCar, kDemoCarCount> cars_;

public:
    DemoWheelFields();

    // car(0) is XFG, car(1) XRG, car(2) FBM. XFG's seven rear fields other than the rear track
    // are disabled and read-only: XFG has one tyre and rim size.
    const DemoWheelCar& car(std::size_t index) const { return cars_.at(index); }

    FieldGroup gbDemoCarsWheels{"gbDemoCarsWheels", "Demo cars wheels and rims editor"};

    // gbRimConverter ("Rim size converter")
    FloatField veRimHeightInch{"veRimHeightInch", 1};
    FloatField veRimHeightLFS{"veRimHeightLFS", 4};
    FloatField veRimWidthJ{"veRimWidthJ", 1};
    FloatField veRimWidthLFS{"veRimWidthLFS", 4};
    // gbTyreConverter ("Tyre size converter")
    FloatField veTyreWidthMM{"veTyreWidthMM", 0};
    FloatField veTyreWidthLFS{"veTyreWidthLFS", 4};
    FloatField veTyreHeightMM{"veTyreHeightMM", 0};  // aspect ratio in percent, shown with 1 decimal
    FloatField veTyreHeightLFS{"veTyreHeightLFS", 4};

    FieldGroup gbRimConverter{"gbRimConverter", "Rim size converter"};
    FieldGroup gbTyreConverter{"gbTyreConverter", "Tyre size converter"};
};

}  // namespace gw
