// The rim and tyre size converters beside the demo-car wheels: everyday units (inch, J, mm, aspect
// ratio) to the game's units and back. They never touch the game.
#pragma once

#include <string_view>

#include "fields/demo_wheel_fields.h"

namespace gw {

// The pure conversions.
double rimHeightLfsFromInch(double inch);   // inch x 0.0254
double rimHeightInchFromLfs(double lfs);    // LFS / 0.0254
double rimWidthLfsFromJ(double j);          // J x 0.0127
double rimWidthJFromLfs(double lfs);        // LFS / 0.0127
double tyreWidthLfsFromMm(double mm);       // mm / 1000
double tyreWidthMmFromLfs(double lfs);      // LFS x 1000, to a whole number, halves to even
double tyreHeightLfsFromRatio(double ratio);  // AR / 100
double tyreHeightRatioFromLfs(double lfs);    // LFS x 100, to a whole number, halves to even

// A key released in a converter field: its partner field is recomputed from the field's current
// content, every time (the partner's own handler does not run, so the pair never ping-pongs).
void veRimHeightInchKeyUp(DemoWheelFields& fields);
void veRimHeightLFSKeyUp(DemoWheelFields& fields);
void veRimWidthJKeyUp(DemoWheelFields& fields);
void veRimWidthLFSKeyUp(DemoWheelFields& fields);
void veTyreWidthMMKeyUp(DemoWheelFields& fields);
void veTyreWidthLFSKeyUp(DemoWheelFields& fields);
void veTyreHeightMMKeyUp(DemoWheelFields& fields);
void veTyreHeightLFSKeyUp(DemoWheelFields& fields);

// The same by field name, for the window's one key-release hook; false for a field that is not a
// converter field.
bool converterKeyUp(DemoWheelFields& fields, std::string_view fieldName);

}  // namespace gw
