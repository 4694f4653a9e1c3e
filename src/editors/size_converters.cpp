/*
 * Converts rim and tyre sizes between everyday units and the game's units, and wires each
 * converter field's key release to refresh its partner field. `converterKeyUp` finds the right
 * handler by field name.
 */
#include "editors/size_converters.h"

#include <array>

#include "fields/rpm.h"

namespace gw {
namespace {

// Exact length of an inch, so 15 inches give 0.381 in the game's units.
constexpr double kMetresPerInch = 0.0254;
// Rim widths come in J, half an inch each.
constexpr double kMetresPerJ = 0.0127;

}  // namespace

double rimHeightLfsFromInch(double inch) { return inch * kMetresPerInch; }
double rimHeightInchFromLfs(double lfs) { return lfs / kMetresPerInch; }
// For example 7 J gives 7 x 0.0127 = 0.0889.
double rimWidthLfsFromJ(double j) { return j * kMetresPerJ; }
double rimWidthJFromLfs(double lfs) { return lfs / kMetresPerJ; }
double tyreWidthLfsFromMm(double mm) { return mm / 1000.0; }
// Only the game-to-mm and game-to-ratio directions round: 0.205 gives 205, and a product of
// exactly 204.5 goes to 204.
double tyreWidthMmFromLfs(double lfs) { return static_cast<double>(roundHalfEven(lfs * 1000.0)); }
double tyreHeightLfsFromRatio(double ratio) { return ratio / 100.0; }
double tyreHeightRatioFromLfs(double lfs) { return static_cast<double>(roundHalfEven(lfs * 100.0)); }

// Each handler writes only the partner field, from the current value, so the field being typed in
// is never rewritten.
void veRimHeightInchKeyUp(DemoWheelFields& f) {
    f.veRimHeightLFS.setValue(rimHeightLfsFromInch(f.veRimHeightInch.value()));
}
void veRimHeightLFSKeyUp(DemoWheelFields& f) {
    f.veRimHeightInch.setValue(rimHeightInchFromLfs(f.veRimHeightLFS.value()));
}
void veRimWidthJKeyUp(DemoWheelFields& f) { f.veRimWidthLFS.setValue(rimWidthLfsFromJ(f.veRimWidthJ.value())); }
void veRimWidthLFSKeyUp(DemoWheelFields& f) { f.veRimWidthJ.setValue(rimWidthJFromLfs(f.veRimWidthLFS.value())); }
void veTyreWidthMMKeyUp(DemoWheelFields& f) { f.veTyreWidthLFS.setValue(tyreWidthLfsFromMm(f.veTyreWidthMM.value())); }
void veTyreWidthLFSKeyUp(DemoWheelFields& f) { f.veTyreWidthMM.setValue(tyreWidthMmFromLfs(f.veTyreWidthLFS.value())); }
void veTyreHeightMMKeyUp(DemoWheelFields& f) {
    f.veTyreHeightLFS.setValue(tyreHeightLfsFromRatio(f.veTyreHeightMM.value()));
}
void veTyreHeightLFSKeyUp(DemoWheelFields& f) {
    f.veTyreHeightMM.setValue(tyreHeightRatioFromLfs(f.veTyreHeightLFS.value()));
}

// Linear search over the eight names. The first match runs, and nothing is called for any other
// name.
bool converterKeyUp(DemoWheelFields& fields, std::string_view fieldName) {
    struct Handler {
        std::string_view field;
        void (*run)(DemoWheelFields&);
    };
    static constexpr std::array<Handler, 8> kHandlers = {{
        {"veRimHeightInch", veRimHeightInchKeyUp},
        {"veRimHeightLFS", veRimHeightLFSKeyUp},
        {"veRimWidthJ", veRimWidthJKeyUp},
        {"veRimWidthLFS", veRimWidthLFSKeyUp},
        {"veTyreWidthMM", veTyreWidthMMKeyUp},
        {"veTyreWidthLFS", veTyreWidthLFSKeyUp},
        {"veTyreHeightMM", veTyreHeightMMKeyUp},
        {"veTyreHeightLFS", veTyreHeightLFSKeyUp},
    }};
    for (const Handler& handler : kHandlers) {
        if (handler.field == fieldName) {
            handler.run(fields);
            return true;
        }
    }
    return false;
}

}  // namespace gw
