// The car-type editor's fields: fourteen per car type for the twelve types, all placed directly
// in the scroll box `ScrollBox` (value-file section "CarType").
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "fields/field_page.h"

namespace gw {

inline constexpr std::size_t kCarTypeCount = 12;

// Caption of the label `lCT`i above column i; lines are separated by "\r\n".
extern const std::array<std::string_view, kCarTypeCount> kCarTypeLabelCaptions;

// Items of every `cbDrivetrain`i; the game byte is the index + 1.
extern const std::array<std::string_view, 4> kCarTypeDrivetrainItems;

class CarTypeFields : public FieldPage {
public:
    CarTypeFields();

    FieldRow<ChoiceField, kCarTypeCount> cbDrivetrain;
    FieldRow<IntField, kCarTypeCount> seGearsMin;
    FieldRow<IntField, kCarTypeCount> seGearsMax;
    FieldRow<IntField, kCarTypeCount> seCylMin;
    FieldRow<IntField, kCarTypeCount> seCylMax;
    FieldRow<FloatField, kCarTypeCount> veTurbo;
    FieldRow<IntField, kCarTypeCount> seCCMin;
    FieldRow<IntField, kCarTypeCount> seCCMax;
    FieldRow<IntField, kCarTypeCount> seIdle;
    FieldRow<FloatField, kCarTypeCount> veTorque;
    FieldRow<FloatField, kCarTypeCount> vePower;
    FieldRow<FloatField, kCarTypeCount> veWeight;
    FieldRow<FloatField, kCarTypeCount> veResistance;
    FieldRow<FloatField, kCarTypeCount> veInertia;

    // `ScrollBox`: the 168 fields in the child order the value files write.
    FieldGroup scrollBox{"ScrollBox", "Car Type editor"};

    // Enables the six 0.6-only fields of every car type exactly when is06; they stay visible.
    void enableFamily06Fields(bool is06);
};

}  // namespace gw
