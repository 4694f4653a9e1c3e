#include "fields/on_track_fields.h"

#include <string>
#include <vector>

namespace gw {

const std::array<WheelFieldName, kWheelFieldCount> kWheelFieldNames = {{
    {"veOTRideHeight", "Ride height:"},
    {"veOTStiffness", "Stiffness:"},
    {"veOTBump", "Bump damping:"},
    {"veOTRebound", "Rebound:"},
    {"veOTWeight", "Weight?:"},
    {"veOTBrakePower", "Brake power:"},
    {"veOTToeIn", "Toe in:"},
    {"veOTMotionRange", "Motion range:"},
    {"veOTDimension", "Dimension:"},
    {"veOTProgressiveSteer", "Progressive steer:"},
    {"veOTPressure", "Tyre pressure (Pa):"},
    {"veOTStartPosX", "Stating Position X:"},
    {"veOTPosX", "Position X:"},
    {"veOTPosY", "Position Y:"},
    {"veOTCamber", "Camber:"},
    {"veOTDiameter", "Diameter:"},
    {"veOTUpperStrutPosX", "Upper Strut Pos X:"},
    {"veOTUpperStrutPosY", "Upper Strut Pos Y:"},
    {"veOTLowerStrutPosX", "Lower Strut Pos X:"},
    {"veOTLowerStrutPosY", "Lower Strut Pos Y:"},
    {"veOTDamperSturdiness", "Damper sturdiness:"},
    {"veOTDamperDmgMod", "Damper damage modifier:"},
    {"veOTStrutSturdiness", "Strut sturdiness:"},
    {"veOTStrutDmgMod", "Strut damage modifier:"},
    {"veOTDamperDamage", "Damper damage:"},
    {"veOTUpperStrutDamage", "Upper strut damage:"},
    {"veOTLowerStrutDamage", "Lower strut damage:"},
}};

const std::array<std::string_view, 8> kGearBoxTypeItems = {
    "No power unit", "H-pattern",   "Motorbike",      "Sequential",
    "Seq. with ignition cut", "Paddle shift", "Electric motor", "Centrifugal clutch",
};

const std::array<std::string_view, 3> kSkidmarkItems = {"Default", "Always visible", "Never visible"};

const std::array<std::string_view, kTyreColourCount> kTyreColourReadOrder = {
    "pcFrontOuter1",  "pcFrontOuter2",  "pcFrontOuter3",  "pcFrontOuter4",  "pcFrontMiddle1", "pcFrontMiddle2",
    "pcFrontMiddle3", "pcFrontMiddle4", "pcFrontInner1",  "pcFrontInner2",  "pcFrontInner3",  "pcFrontInner4",
    "pcRearOuter1",   "pcRearOuter2",   "pcRearOuter3",   "pcRearOuter4",   "pcRearMiddle1",  "pcRearMiddle2",
    "pcRearMiddle3",  "pcRearMiddle4",  "pcRearInner1",   "pcRearInner2",   "pcRearInner3",   "pcRearInner4",
};

namespace {

const char* const kDamageHint = "High number = easily damaged. \r\n0 = never damage.";

// The wheel fields in the group's child order: runs of names, each run for wheels 1 to 4 in turn.
std::vector<std::string> tyresSuspensionOrder() {
    const std::vector<std::vector<std::string_view>> runs = {
        {"veOTDimension", "veOTToeIn", "veOTMotionRange", "veOTRebound", "veOTBump", "veOTStiffness",
         "veOTRideHeight", "veOTWeight", "veOTBrakePower"},
        {"veOTPosX", "veOTStartPosX", "veOTPressure", "veOTProgressiveSteer"},
        {"veOTStrutDmgMod", "veOTStrutSturdiness", "veOTDamperSturdiness", "veOTDamperDmgMod",
         "veOTUpperStrutPosY", "veOTUpperStrutPosX", "veOTDiameter", "veOTCamber", "veOTLowerStrutPosX",
         "veOTLowerStrutPosY"},
        {"veOTUpperStrutDamage", "veOTLowerStrutDamage", "veOTDamperDamage"},
        {"veOTPosY"},
    };
    std::vector<std::string> order;
    for (const auto& run : runs) {
        for (std::size_t wheel = 1; wheel <= kWheelCount; ++wheel) {
            for (const auto prefix : run) order.push_back(std::string(prefix) + std::to_string(wheel));
        }
    }
    return order;
}

const std::vector<std::string> kTyreColorsOrder = {
    "pcFrontInner1",  "pcFrontInner2",  "pcFrontInner4",  "pcFrontInner3",  "pcFrontMiddle1", "pcFrontMiddle2",
    "pcFrontMiddle4", "pcFrontMiddle3", "pcFrontOuter4",  "pcFrontOuter3",  "pcFrontOuter2",  "pcFrontOuter1",
    "pcRearOuter1",   "pcRearOuter2",   "pcRearOuter4",   "pcRearOuter3",   "pcRearMiddle1",  "pcRearMiddle2",
    "pcRearMiddle4",  "pcRearMiddle3",  "pcRearInner4",   "pcRearInner3",   "pcRearInner2",   "pcRearInner1",
};

}  // namespace

OnTrackFields::OnTrackFields()
    : FieldPage("tabOnTrack"),
      wheels_([this] {
          std::array<std::array<FloatField*, kWheelFieldCount>, kWheelCount> wheels{};
          for (std::size_t w = 0; w < kWheelCount; ++w) {
              for (std::size_t f = 0; f < kWheelFieldCount; ++f) {
                  auto& field = add<FloatField>(std::string(kWheelFieldNames[f].prefix) + std::to_string(w + 1), 3);
                  field.setCaption(std::string(kWheelFieldNames[f].caption));
                  const auto prefix = kWheelFieldNames[f].prefix;
                  if (prefix == "veOTDamperDmgMod" || prefix == "veOTStrutSturdiness") field.setHint(kDamageHint);
                  wheels[w][f] = &field;
              }
          }
          return wheels;
      }()),
      colours_([this] {
          std::array<ColourField*, kTyreColourCount> colours{};
          for (std::size_t i = 0; i < kTyreColourCount; ++i) {
              colours[i] = &add<ColourField>(std::string(kTyreColourReadOrder[i]), kSilver);
          }
          return colours;
      }()),
      veGear([this] {
          static constexpr std::array<const char*, 8> kCaptions = {"First:", "Second:", "Third:",   "Fourth:",
                                                                   "Fifth:", "Sixth:",  "Seventh:", "Eighth:"};
          std::array<FloatField*, 8> gears{};
          for (std::size_t i = 0; i < gears.size(); ++i) {
              gears[i] = &add<FloatField>("veGear" + std::to_string(i + 1), 3);
              gears[i]->setCaption(kCaptions[i]);
          }
          return gears;
      }()) {
    adopt({&cMuteEngine, &cMuteTyres, &veEngineMuffler, &veAirMuffler, &seDialsType, &veFuelLeft, &veClutchWear,
           &veClutchPressure, &veTurboSpeed, &veTurboBlowoffTime, &cGravity, &veGravity, &cbGearBoxType, &seGears,
           &veGearReverse, &veGearFD, &veViewPosX, &veViewPosY, &veViewPosZ, &veDriverPosX, &veDriverPosY,
           &veDriverPosZ, &rgSkidmarks});
    fillGroup(gbMisc, {"veEngineMuffler", "veAirMuffler", "veFuelLeft", "veClutchWear", "veClutchPressure",
                       "veTurboSpeed", "veTurboBlowoffTime", "veGravity", "seDialsType", "cMuteEngine", "cMuteTyres",
                       "cGravity"});
    fillGroup(gbGearBox, {"veGear7", "veGear4", "veGear3", "veGear2", "veGear1", "veGear5", "veGear6",
                          "veGearReverse", "veGearFD", "veGear8", "seGears", "cbGearBoxType"});
    fillGroup(gbViews,
              {"veDriverPosZ", "veDriverPosY", "veDriverPosX", "veViewPosZ", "veViewPosY", "veViewPosX"});
    fillGroup(gbTyresSuspension, tyresSuspensionOrder());
    fillGroup(gbTyreColors, kTyreColorsOrder);

    cMuteEngine.setCaption("Mute engine");
    cMuteTyres.setCaption("Mute tyres");
    veEngineMuffler.setCaption("Engine muffler:");
    veAirMuffler.setCaption("Air muffler:");
    veFuelLeft.setCaption("Fuel left:");
    veClutchWear.setCaption("Clutch wear:");
    veClutchPressure.setCaption("Clutch pressure:");
    veTurboSpeed.setCaption("Turbo speed:");
    veTurboBlowoffTime.setCaption("Turbo time:");
    cGravity.setCaption("Change gravity");
    veGearReverse.setCaption("Gear ratios:");
    veGearFD.setCaption("Final drive:");
    for (FloatField* eye : {&veViewPosX, &veViewPosY, &veViewPosZ}) eye->setCaption("Eyes:");
    for (FloatField* driver : {&veDriverPosX, &veDriverPosY, &veDriverPosZ}) driver->setCaption("Driver:");
    veEngineMuffler.setMinimum(0.0);
    veAirMuffler.setMinimum(0.0);
    seDialsType.setCaption("Dials type:");
    seDialsType.setMaxLength(1);
    veClutchWear.setHint("Clutch damage");
    veClutchPressure.setHint("Higher pressure = less slip and damage");
    veTurboSpeed.setMinimum(0.01);  // also the start value
    veGravity.setLimits(-100.0, 100.0);
    veGravity.setMaxLength(3);
    veGravity.setEnabled(false);
    cbGearBoxType.setCaption("GearBox Type:");
    seGears.setCaption("Gears:");
    seGears.setMaxLength(2);
    rgSkidmarks.setCaption("Skidmarks:");

    cGravity.setClickAction([this](CheckField& box) {
        veGravity.setEnabled(box.checked());
        if (!box.checked()) veGravity.setValue(kStandardGravity);
    });
}

FloatField& OnTrackFields::wheel(std::size_t wheelIndex, std::size_t fieldIndex) const {
    return *wheels_.at(wheelIndex).at(fieldIndex);
}

ColourField& OnTrackFields::tyreColour(std::size_t readOrderIndex) const { return *colours_.at(readOrderIndex); }

}  // namespace gw
