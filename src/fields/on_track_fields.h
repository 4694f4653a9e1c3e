// The on-track page's fields: misc, gear box, views, the 108 wheel fields, the 24 tyre colour
// panels and the skid-mark choice (value-file section "OnTrack").
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "fields/field_page.h"

namespace gw {

inline constexpr std::size_t kWheelCount = 4;
inline constexpr std::size_t kWheelFieldCount = 27;
inline constexpr std::size_t kTyreColourCount = 24;
inline constexpr double kStandardGravity = 9.81;

// The 27 per-wheel names without their wheel digit, in the order of the wheel record table
// ("veOTRideHeight" ... "veOTLowerStrutDamage"), with their row captions.
struct WheelFieldName {
    std::string_view prefix;
    std::string_view caption;
};
extern const std::array<WheelFieldName, kWheelFieldCount> kWheelFieldNames;

// Items of `cbGearBoxType` (index = game byte) and `rgSkidmarks`.
extern const std::array<std::string_view, 8> kGearBoxTypeItems;
extern const std::array<std::string_view, 3> kSkidmarkItems;

// The 24 panel names in the order the game's colour slots are read: front Outer1-4, Middle1-4,
// Inner1-4, then the same for the rear.
extern const std::array<std::string_view, kTyreColourCount> kTyreColourReadOrder;

class OnTrackFields : public FieldPage {
    std::array<std::array<FloatField*, kWheelFieldCount>, kWheelCount> wheels_;
    std::array<ColourField*, kTyreColourCount> colours_;

public:
    OnTrackFields();

    // gbMisc
    CheckField cMuteEngine{"cMuteEngine"};
    CheckField cMuteTyres{"cMuteTyres"};
    FloatField veEngineMuffler{"veEngineMuffler", 3};  // lower limit 0
    FloatField veAirMuffler{"veAirMuffler", 3};        // lower limit 0
    IntField seDialsType{"seDialsType", 0, 6};
    FloatField veFuelLeft{"veFuelLeft", 3};
    FloatField veClutchWear{"veClutchWear", 3};
    FloatField veClutchPressure{"veClutchPressure", 3};
    FloatField veTurboSpeed{"veTurboSpeed", 3};        // lower limit 0.01, starts there
    FloatField veTurboBlowoffTime{"veTurboBlowoffTime", 3};
    CheckField cGravity{"cGravity"};  // its click enables veGravity, and resets it to 9.81 when cleared
    FloatField veGravity{"veGravity", 3, kStandardGravity};  // -100 to 100, starts disabled

    // gbGearBox
    ChoiceField cbGearBoxType{"cbGearBoxType", itemList(kGearBoxTypeItems)};
    IntField seGears{"seGears", 0, 10};
    FloatField veGearReverse{"veGearReverse", 3};
    std::array<FloatField*, 8> veGear;  // veGear[0] is `veGear1`
    FloatField veGearFD{"veGearFD", 3};

    // gbViews
    FloatField veViewPosX{"veViewPosX", 3};
    FloatField veViewPosY{"veViewPosY", 3};
    FloatField veViewPosZ{"veViewPosZ", 3};
    FloatField veDriverPosX{"veDriverPosX", 3};
    FloatField veDriverPosY{"veDriverPosY", 3};
    FloatField veDriverPosZ{"veDriverPosZ", 3};

    // gbTyresSuspension: wheel(w, f) is the field kWheelFieldNames[f] of wheel w (0 = Front Left).
    FloatField& wheel(std::size_t wheelIndex, std::size_t fieldIndex) const;

    // gbTyreColors in kTyreColourReadOrder (by name through find()).
    ColourField& tyreColour(std::size_t readOrderIndex) const;

    // Lit once the page holds values of the game's (read on track) or of a file (loaded): until then
    // it holds only its defaults, which the page says and its Save refuses. Not a value of the page:
    // no value file holds it.
    LampField lValuesRead{"lOnTrackValuesRead"};

    // Page-level radio group "Skidmarks:"; not in any group.
    ChoiceField rgSkidmarks{"rgSkidmarks", itemList(kSkidmarkItems), 0, ChoiceStyle::Radio};

    FieldGroup gbMisc{"gbMisc", "Misc"};
    FieldGroup gbGearBox{"gbGearBox", "Gear box"};
    FieldGroup gbViews{"gbViews", "Views"};
    FieldGroup gbTyresSuspension{"gbTyresSuspension", "Tyres, suspension && misc stuff"};
    FieldGroup gbTyreColors{"gbTyreColors", "Tyre colors"};
};

}  // namespace gw
