#include "graph/graph_presets.h"

#include <array>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "graph/dyno_units.h"

namespace gw {

namespace {

struct PresetValue {
    std::string_view field;
    double value;
};

struct Preset {
    GraphQuantity x;
    GraphQuantity y;
    std::string_view bottomTitle;
    // None: the unit caption, through cSiClick.
    std::optional<std::string_view> leftTitle;
    // Checked in this order, then the values are set.
    std::vector<std::string_view> boxes;
    std::vector<PresetValue> values;
    std::optional<int> startGear;
    bool freezeCar;
};

const std::array<Preset, 4>& presets() {
    static const std::array<Preset, 4> table = {{
        // "Dyno"
        {GraphQuantity::Rpm, GraphQuantity::Torque, "RPM", std::nullopt,
         {"cGraphStartGas", "cGraphStopRPM", "cGraphStopDecel", "cGraphStopBrake"},
         {{"veGraphStopRPM", 100.0}}, 4, true},
        // "Acceleration"
        {GraphQuantity::Time, GraphQuantity::Speed, "Time (s)", "Speed (km/h)",
         {"cGraphStartSpeed", "cGraphStopDecel", "cGraphStopBrake"},
         {{"veGraphStartSpeed", 1.0}}, std::nullopt, false},
        // "RPMs"
        {GraphQuantity::Time, GraphQuantity::Rpm, "Time (s)", "RPM",
         {"cGraphStartSpeed", "cGraphStopBrake"},
         {{"veGraphStartSpeed", 1.0}}, std::nullopt, false},
        // "Speed (Race)"
        {GraphQuantity::Time, GraphQuantity::Speed, "Time (s)", "Speed (km/h)",
         {"cGraphStartGreen", "cGraphStopFinished"},
         {}, std::nullopt, false},
    }};
    return table;
}

// Every start and stop box, cleared before a preset checks its own.
constexpr std::array<std::string_view, 9> kConditionBoxes = {
    "cGraphStartSpeed", "cGraphStartRPM",  "cGraphStartGreen",   "cGraphStartGas", "cGraphStartGear",
    "cGraphStopDecel",  "cGraphStopBrake", "cGraphStopFinished", "cGraphStopRPM",
};

// The tables name their controls; a name that is not on the page is a mistake in the tables.
template <class T>
T& control(GraphFields& fields, std::string_view name) {
    T* field = fields.findAs<T>(name);
    if (field == nullptr) throw std::logic_error("graph preset names unknown control " + std::string(name));
    return *field;
}

}  // namespace

GraphPresets::GraphPresets(GraphFields& fields, CheckField& freezeCar, ChartModel& chart, GraphSampler& sampler)
    : fields_(fields), freezeCar_(freezeCar), chart_(chart), sampler_(sampler) {}

void GraphPresets::rgGraphTypeClick() {
    // A run of one preset continued under another would join two quantities into one curve, and the
    // old run's top speed would stop the new one at once: the chart, its stopwatch and its maximum
    // speed start afresh, and what was drawn is kept as a run.
    sampler_.finishRun();
    sampler_.reset();
    chart_.setText(ChartText::LeftAxisTitle, "");
    chart_.setText(ChartText::RightAxisTitle, "");
    chart_.setText(ChartText::BottomAxisTitle, "");
    for (std::string_view box : kConditionBoxes) control<CheckField>(fields_, box).setChecked(false);
    freezeCar_.setChecked(false);

    const int index = fields_.rgGraphType.index();
    if (index < 0 || index >= static_cast<int>(presets().size())) return;
    const Preset& preset = presets()[static_cast<std::size_t>(index)];

    fields_.cbGraphX.setIndex(static_cast<int>(preset.x));
    fields_.cbGraphY.setIndex(static_cast<int>(preset.y));
    chart_.setText(ChartText::BottomAxisTitle, std::string(preset.bottomTitle));
    if (preset.leftTitle) {
        chart_.setText(ChartText::LeftAxisTitle, std::string(*preset.leftTitle));
    } else {
        cSiClick();
    }
    for (std::string_view box : preset.boxes) control<CheckField>(fields_, box).setChecked(true);
    for (const PresetValue& value : preset.values) control<FloatField>(fields_, value.field).setValue(value.value);
    if (preset.startGear) fields_.veStartGear.setValue(*preset.startGear);
    if (preset.freezeCar) freezeCar_.setChecked(true);
}

void GraphPresets::cSiClick() {
    // Only the dyno's axis has units to switch; time and speed traces keep theirs.
    if (fields_.rgGraphType.index() == static_cast<int>(GraphPreset::Dyno)) {
        chart_.setText(ChartText::LeftAxisTitle, std::string(unitCaption(fields_.cSi.checked())));
    }
    // The points drawn in the old units are kept as a run (runs convert), not thrown away.
    sampler_.finishRun();
    sampler_.reset();
}

}  // namespace gw
