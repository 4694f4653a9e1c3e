/*
 * Builds the demo-car wheels page. For each car it creates 16 decimal fields from the suffix
 * table, fetches them back by name into a DemoWheelCar, and then disables and locks XFG's rear
 * fields. The constructor body then adopts the eight converter fields declared as members and
 * spreads all fields over three groups. The suffix table fixes both the creation order and the
 * child order of the wheels group.
 */
#include "fields/demo_wheel_fields.h"

#include <string>
#include <vector>

namespace gw {

// Entries follow the group's child order, not axle order. The struct members are matched by
// suffix, so reordering this table moves only the children.
const std::array<DemoWheelFieldName, kDemoWheelFieldCount> kDemoWheelFieldNames = {{
    {"FrontTyresWidth", "Front Tyres Width"},
    {"RearRimsHeight", "Rear Rims Height"},
    {"FrontTyresHeight", "Front Tyres Height"},
    {"RearTyresWidth", "Rear Tyres Width"},
    {"RearTyresHeight", "Rear Tyres Height"},
    {"RearRightWPos", "Rear Right Wheel Position"},
    {"RearTrack", "Rear Track"},
    {"RearCamber", "Rear Camber"},
    {"FrontTrack", "Front Track"},
    {"RearRimsWidth", "Rear Rims Width"},
    {"FrontRimsWidth", "Front Rims Width"},
    {"FrontRimsHeight", "Front Rims Height"},
    {"FrontLeftWPos", "Front Left Wheel Position"},
    {"RearLeftWPos", "Rear Left Wheel Position"},
    {"FrontRightWPos", "Front Right Wheel Position"},
    {"FrontCamber", "Front Camber"},
}};

namespace {

// Example: car 1 with "RearTrack" gives veDemoXRGRearTrack.
std::string wheelFieldName(std::size_t car, std::string_view suffix) {
    return "veDemo" + std::string(kDemoCarCodes[car]) + std::string(suffix);
}

// Cars in page order, each with its 16 names in the order above.
std::vector<std::string> demoCarsWheelsOrder() {
    std::vector<std::string> order;
    for (std::size_t car = 0; car < kDemoCarCount; ++car) {
        for (const auto& entry : kDemoWheelFieldNames) order.push_back(wheelFieldName(car, entry.suffix));
    }
    return order;
}

void converterField(FloatField& field, const char* caption, const char* unit) {
    field.setCaption(caption);
    field.setUnit(unit);
}

}  // namespace

DemoWheelFields::DemoWheelFields()
    : FieldPage("tabDemoWheels"),
      cars_([this] {
          std::array<DemoWheelCar, kDemoCarCount> cars{};
          for (std::size_t c = 0; c < kDemoCarCount; ++c) {
              // Created in child order; the struct members are then looked up by suffix.
              for (const auto& entry : kDemoWheelFieldNames) {
                  add<FloatField>(wheelFieldName(c, entry.suffix), 3).setCaption(std::string(entry.caption));
              }
              // Each lookup rebuilds the full name for car c; a suffix missing from
              // kDemoWheelFieldNames would find no field.
              const auto field = [&](std::string_view suffix) { return findAs<FloatField>(wheelFieldName(c, suffix)); };
              DemoWheelCar& car = cars[c];
              car.veFrontTyresWidth = field("FrontTyresWidth");
              car.veFrontTyresHeight = field("FrontTyresHeight");
              car.veFrontRimsWidth = field("FrontRimsWidth");
              car.veFrontRimsHeight = field("FrontRimsHeight");
              car.veRearTyresWidth = field("RearTyresWidth");
              car.veRearTyresHeight = field("RearTyresHeight");
              car.veRearRimsWidth = field("RearRimsWidth");
              car.veRearRimsHeight = field("RearRimsHeight");
              car.veFrontTrack = field("FrontTrack");
              car.veRearTrack = field("RearTrack");
              car.veFrontCamber = field("FrontCamber");
              car.veRearCamber = field("RearCamber");
              car.veFrontLeftWPos = field("FrontLeftWPos");
              car.veFrontRightWPos = field("FrontRightWPos");
              car.veRearLeftWPos = field("RearLeftWPos");
              car.veRearRightWPos = field("RearRightWPos");
          }
          // XFG has one tyre and rim size for both axles and no rear camber or rear wheel positions.
          const DemoWheelCar& xfg = cars[0];
          for (FloatField* rear : {xfg.veRearTyresWidth, xfg.veRearTyresHeight, xfg.veRearRimsWidth,
                                   xfg.veRearRimsHeight, xfg.veRearCamber, xfg.veRearLeftWPos, xfg.veRearRightWPos}) {
              rear->setEnabled(false);
              rear->setReadOnly(true);
          }
          return cars;
      }()) {
    // The converter fields are page members rather than made by add, so they are handed to adopt
    // before fillGroup refers to them by name.
    adopt({&veRimHeightInch, &veRimHeightLFS, &veRimWidthJ, &veRimWidthLFS, &veTyreWidthMM, &veTyreWidthLFS,
           &veTyreHeightMM, &veTyreHeightLFS});
    fillGroup(gbDemoCarsWheels, demoCarsWheelsOrder());
    fillGroup(gbRimConverter, {"veRimHeightInch", "veRimHeightLFS", "veRimWidthJ", "veRimWidthLFS"});
    fillGroup(gbTyreConverter, {"veTyreWidthMM", "veTyreWidthLFS", "veTyreHeightMM", "veTyreHeightLFS"});
    converterField(veRimHeightInch, "Height (diameter):", "Inch");
    // Each LFS field gets an empty caption and only a unit.
    converterField(veRimHeightLFS, "", "LFS");
    converterField(veRimWidthJ, "Width:", "J");
    converterField(veRimWidthLFS, "", "LFS");
    converterField(veTyreWidthMM, "Tyre width:", "mm");
    converterField(veTyreWidthLFS, "", "LFS");
    converterField(veTyreHeightMM, "Sidewall height (aspect ratio):", "AR");
    converterField(veTyreHeightLFS, "", "LFS");
    // Overrides the shown decimals separately from the value given at construction.
    veTyreHeightMM.setDisplayDecimals(1);
}

}  // namespace gw
