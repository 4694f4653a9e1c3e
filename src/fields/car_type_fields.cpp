/*
 * Builds the car-type page. For each of the twelve types it creates one drivetrain choice, seven
 * integer fields and six decimal fields, names each one by adding the type index to its prefix,
 * and stores it in a per-kind row at that index. The fields are then placed in the scroll box in
 * the fixed order of `kScrollBoxOrder`, not in the order they were created. `enableFamily06Fields`
 * later switches a subset of them on or off for every type.
 */
#include "fields/car_type_fields.h"

#include <string>
#include <vector>

namespace gw {

// Captions use CR LF between lines; entry i belongs to car type i.
const std::array<std::string_view, kCarTypeCount> kCarTypeLabelCaptions = {
    "Object",
    "Touring car\r\nXRT,RB4,FZ5,LX4\r\nLX6,RAC,FXO",
    "Saloon\r\nXRG,XFG,UF1",
    "Buggy",
    "Formula\r\nFBM,FOX,FO8",
    "GT\r\nUFR,XFR,FXR\r\nXRR,FZR",
    "Kart",
    "Bike",
    "Van",
    "Truck",
    "F1\r\nBF1",
    "FSAE\r\nMRT",
};

const std::array<std::string_view, 4> kCarTypeDrivetrainItems = {"Rear", "Front", "All", "Default"};

namespace {

// The scroll box's child order, kind by kind, as the "CarType" section is written.
const std::vector<std::string> kScrollBoxOrder = {
    // floats
    "veWeight1", "veTorque1", "vePower1", "veTurbo1", "veWeight5", "veTorque5", "vePower5", "veTurbo5",
    "veTurbo2", "vePower2", "veTorque2", "veWeight2", "veWeight4", "veTorque4", "vePower4", "veTurbo4",
    "veWeight10", "veTorque10", "vePower10", "veTurbo10", "veTurbo11", "vePower11", "veTorque11",
    "veWeight11", "veInertia1", "veResistance1", "veInertia5", "veResistance5", "veResistance2",
    "veInertia2", "veInertia4", "veResistance4", "veInertia10", "veResistance10", "veResistance11",
    "veInertia11", "veTurbo3", "vePower3", "veTorque3", "veWeight3", "veResistance3", "veInertia3",
    "veWeight0", "veTorque0", "vePower0", "veTurbo0", "veInertia0", "veResistance0", "veWeight9",
    "veTorque9", "vePower9", "veTurbo9", "veTurbo6", "vePower6", "veTorque6", "veWeight6", "veWeight8",
    "veTorque8", "vePower8", "veTurbo8", "veInertia9", "veResistance9", "veResistance6", "veInertia6",
    "veInertia8", "veResistance8", "veTurbo7", "vePower7", "veTorque7", "veWeight7", "veResistance7",
    "veInertia7",
    // integers
    "seGearsMin1", "seGearsMax1", "seCylMin1", "seCylMax1", "seCCMin1", "seCCMax1", "seGearsMin2",
    "seGearsMax2", "seCylMin2", "seCylMax2", "seCCMin2", "seCCMax2", "seGearsMin4", "seGearsMax4",
    "seCylMin4", "seCylMax4", "seCCMin4", "seCCMax4", "seGearsMin5", "seGearsMax5", "seCylMin5",
    "seCylMax5", "seCCMin5", "seCCMax5", "seGearsMin10", "seGearsMin11", "seGearsMax11", "seCylMin11",
    "seCylMax11", "seCCMin11", "seCCMax11", "seCCMax10", "seCCMin10", "seCylMax10", "seCylMin10",
    "seGearsMax10", "seIdle1", "seIdle2", "seIdle4", "seIdle5", "seIdle10", "seIdle11", "seGearsMin3",
    "seGearsMax3", "seCylMin3", "seCylMax3", "seCCMin3", "seCCMax3", "seIdle3", "seGearsMin0",
    "seGearsMax0", "seCylMin0", "seCylMax0", "seCCMin0", "seCCMax0", "seIdle0", "seGearsMin6",
    "seGearsMax6", "seCylMin6", "seCylMax6", "seCCMin6", "seCCMax6", "seGearsMin8", "seGearsMax8",
    "seCylMin8", "seCylMax8", "seCCMin8", "seCCMax8", "seGearsMin9", "seGearsMax9", "seCylMin9",
    "seCylMax9", "seCCMin9", "seCCMax9", "seIdle6", "seIdle8", "seIdle9", "seGearsMin7", "seGearsMax7",
    "seCylMin7", "seCylMax7", "seCCMin7", "seCCMax7", "seIdle7",
    // choice indexes
    "cbDrivetrain1", "cbDrivetrain5", "cbDrivetrain2", "cbDrivetrain4", "cbDrivetrain10", "cbDrivetrain11",
    "cbDrivetrain3", "cbDrivetrain0", "cbDrivetrain9", "cbDrivetrain6", "cbDrivetrain8", "cbDrivetrain7",
};

// Builds names such as "veTurbo10" from a prefix and a type index.
std::string indexed(std::string_view prefix, std::size_t index) {
    return std::string(prefix) + std::to_string(index);
}

const char* const kCylinderHint = "Inline engines can have a maximum of 8 cylinders.";

}  // namespace

CarTypeFields::CarTypeFields() : FieldPage("tabCarType") {
    for (std::size_t i = 0; i < kCarTypeCount; ++i) {
        // The 3 is the index of "Default" in kCarTypeDrivetrainItems.
        auto& drivetrain = add<ChoiceField>(indexed("cbDrivetrain", i), itemList(kCarTypeDrivetrainItems), 3);
        drivetrain.setCaption("Drivetrain:");
        cbDrivetrain.set(i, drivetrain);

        // Both helpers capture `i` by reference, so each call creates the field for the current
        // type and stores it at row index i.
        const auto integer = [&](FieldRow<IntField, kCarTypeCount>& row, std::string_view prefix, int minimum,
                                 int maximum, int step, int start, const char* caption, int digits) -> IntField& {
            auto& field = add<IntField>(indexed(prefix, i), minimum, maximum, step, start);
            field.setCaption(caption);
            field.setMaxLength(digits);
            row.set(i, field);
            return field;
        };
        const auto decimal = [&](FieldRow<FloatField, kCarTypeCount>& row, std::string_view prefix,
                                 const char* caption) {
            auto& field = add<FloatField>(indexed(prefix, i), 3);
            field.setCaption(caption);
            row.set(i, field);
        };
        // Arguments are minimum, maximum, step, start: gears run 0 to 9 and start at 3, cylinders
        // run 0 to 16 and start at 1, CC runs from 10 (from 100 for Max) to 65000 in steps of 100,
        // and idle runs 0 to 99000 in steps of 100. The last argument caps typed digits, for
        // example 5 for the CC fields.
        integer(seGearsMin, "seGearsMin", 0, 9, 1, 3, "Gears Min:", 1);
        integer(seGearsMax, "seGearsMax", 0, 9, 1, 3, "Gears Max:", 1);
        integer(seCylMin, "seCylMin", 0, 16, 1, 1, "Cylinders Min:", 2);
        // Only the maximum cylinder field carries the inline-engine hint.
        integer(seCylMax, "seCylMax", 0, 16, 1, 1, "Cylinders Max:", 2).setHint(kCylinderHint);
        decimal(veTurbo, "veTurbo", "Turbo Speed:");
        integer(seCCMin, "seCCMin", 10, 65000, 100, 100, "CC Min:", 5);
        integer(seCCMax, "seCCMax", 100, 65000, 100, 100, "CC Max:", 5);
        integer(seIdle, "seIdle", 0, 99000, 100, 0, "Idle RPM:", 5);
        decimal(veTorque, "veTorque", "Torque:");
        decimal(vePower, "vePower", "Power:");
        decimal(veWeight, "veWeight", "Weight:");
        decimal(veResistance, "veResistance", "Resistance:");
        decimal(veInertia, "veInertia", "Inertia:");
    }
    // Runs after all 168 fields exist, because the order list names fields of every type.
    fillGroup(scrollBox, kScrollBoxOrder);
}

// Touches six rows only: drivetrain, the gear and cylinder limits, and turbo speed. CC, idle,
// torque, power, weight, resistance and inertia keep their state.
void CarTypeFields::enableFamily06Fields(bool is06) {
    for (std::size_t i = 0; i < kCarTypeCount; ++i) {
        cbDrivetrain[i].setEnabled(is06);
        seGearsMin[i].setEnabled(is06);
        seGearsMax[i].setEnabled(is06);
        seCylMin[i].setEnabled(is06);
        seCylMax[i].setEnabled(is06);
        veTurbo[i].setEnabled(is06);
    }
}

}  // namespace gw
