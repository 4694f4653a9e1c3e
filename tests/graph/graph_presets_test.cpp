/*
 * Checks what choosing a graph preset does to the graph's fields and chart: axis quantities, axis
 * titles, which start and stop boxes end up checked, values some presets set, and the freeze-car
 * box. Presets are chosen through select, which acts as a user's click on the preset group, and
 * each case uses a fresh GraphFixture. Further tests cover the order of steps around the freeze
 * box's click action. They also cover the reset of charted data and sampler state when a preset is
 * chosen again or changed, unit switches, and startUp.
 */
#include <gtest/gtest.h>

#include "graph_fixture.h"

namespace gw::testing {
namespace {

// Names of the checked boxes in the order fields() lists them, leaving out cSi and cGraphReading.
std::vector<std::string> checkedBoxes(const GraphFields& fields) {
    std::vector<std::string> names;
    for (const Field* field : fields.fields()) {
        const auto* box = field->as<CheckField>();
        if (box != nullptr && box->checked() && box->name() != "cSi" && box->name() != "cGraphReading") {
            names.push_back(box->name());
        }
    }
    return names;
}

// Goes through userSelect rather than setIndex, so the choice is handled as a click and the preset
// is applied.
void select(GraphFixture& f, GraphPreset preset) { f.fields.rgGraphType.userSelect(static_cast<int>(preset)); }

TEST(GraphPresets, EachPresetSetsAxesTitlesAndConditions) {
    struct Case {
        GraphPreset preset;
        GraphQuantity x, y;
        const char* bottom;
        const char* left;
        std::vector<std::string> boxes;
    };
    const Case cases[] = {
        {GraphPreset::Dyno, GraphQuantity::Rpm, GraphQuantity::Torque, "RPM", "Torque (Nm), Power (kW)",
         {"cGraphStartGas", "cGraphStopRPM", "cGraphStopDecel", "cGraphStopBrake"}},
        {GraphPreset::Acceleration, GraphQuantity::Time, GraphQuantity::Speed, "Time (s)", "Speed (km/h)",
         {"cGraphStartSpeed", "cGraphStopDecel", "cGraphStopBrake"}},
        {GraphPreset::Rpm, GraphQuantity::Time, GraphQuantity::Rpm, "Time (s)", "RPM",
         {"cGraphStartSpeed", "cGraphStopBrake"}},
        {GraphPreset::SpeedRace, GraphQuantity::Time, GraphQuantity::Speed, "Time (s)", "Speed (km/h)",
         {"cGraphStartGreen", "cGraphStopFinished"}},
    };
    // A fresh fixture per case, so nothing carries over from the previous preset.
    for (const Case& c : cases) {
        GraphFixture f;
        // Leftovers of a user's own set-up that every preset clears.
        f.fields.cGraphStartRPM.setChecked(true);
        f.fields.cGraphStartGear.setChecked(true);
        f.fields.veGraphStartSpeed.setValue(50);
        f.fields.veGraphStopRPM.setValue(300);
        select(f, c.preset);
        const ChartModel& chart = f.graph->chart();
        EXPECT_EQ(f.fields.cbGraphX.index(), static_cast<int>(c.x));
        EXPECT_EQ(f.fields.cbGraphY.index(), static_cast<int>(c.y));
        EXPECT_EQ(chart.text(ChartText::BottomAxisTitle), c.bottom);
        EXPECT_EQ(chart.text(ChartText::LeftAxisTitle), c.left);
        EXPECT_EQ(chart.text(ChartText::RightAxisTitle), "");
        EXPECT_EQ(checkedBoxes(f.fields), c.boxes);
        if (c.preset == GraphPreset::Dyno) {
            // The dyno sets a stop value of 100 against the redline, starts in gear 4 and freezes
            // the car.
            EXPECT_DOUBLE_EQ(f.fields.veGraphStopRPM.value(), 100.0);
            EXPECT_EQ(f.fields.veStartGear.value(), 4);
            EXPECT_TRUE(f.freezeCar.checked());
        } else {
            EXPECT_FALSE(f.freezeCar.checked());
        }
        if (c.preset == GraphPreset::Acceleration || c.preset == GraphPreset::Rpm) {
            // Both presets set a start speed of 1, so a run begins once speed passes 1 km/h.
            EXPECT_DOUBLE_EQ(f.fields.veGraphStartSpeed.value(), 1.0);
        }
    }
}

// With no running game, neither startUp nor the dyno preset ticks freeze-car. Choosing the dyno
// again once the game runs does.
TEST(GraphPresets, WithNoGameTheDynoLeavesFreezeCarUnticked) {
    GraphFixture f;
    f.session.setRunning(false);
    f.graph->startUp();
    EXPECT_FALSE(f.freezeCar.checked()) << "no game, so no car is frozen";
    select(f, GraphPreset::Dyno);
    EXPECT_FALSE(f.freezeCar.checked());
    f.session.setRunning(true);
    select(f, GraphPreset::Dyno);
    EXPECT_TRUE(f.freezeCar.checked());
}

TEST(GraphPresets, AUnitSwitchKeepsTheTitleOfASpeedTrace) {
    GraphFixture f;
    select(f, GraphPreset::Acceleration);
    // cSi starts checked, so this toggle moves to imperial units, yet a speed trace keeps its km/h
    // title.
    f.fields.cSi.toggle();
    EXPECT_EQ(f.graph->chart().text(ChartText::LeftAxisTitle), "Speed (km/h)");
    select(f, GraphPreset::Dyno);
    f.fields.cSi.toggle();
    EXPECT_EQ(f.graph->chart().text(ChartText::LeftAxisTitle), "Torque (Nm), Power (kW)");
}

TEST(GraphPresets, FreezeCarIsClearedFirstAndCheckedLastByTheDyno) {
    GraphFixture f;
    // What the freeze action sees of the graph when it runs.
    std::vector<std::string> seen;
    // Replaces the fixture's action so each click also records the box state, the count of checked
    // boxes and the torque points, as in "1:4:0".
    f.freezeCar.setClickAction([&](CheckField& box) {
        f.freezeLog.push_back(box.checked());
        seen.push_back(std::to_string(box.checked()) + ":" + std::to_string(checkedBoxes(f.fields).size()) + ":" +
                       std::to_string(f.graph->chart().series1().size()));
    });
    f.fields.cGraphStopBrake.setChecked(true);

    select(f, GraphPreset::Dyno);
    // Checked after the chart was reset and every dyno box was set.
    EXPECT_EQ(f.freezeLog, std::vector<bool>{true});
    EXPECT_EQ(seen.back(), "1:4:0");

    f.setThrottle(1);
    f.setRpm(3000.0f);
    f.setTorque(150.0f);
    f.tick();
    // One charted point, so the next selection has data to clear.
    ASSERT_EQ(f.graph->chart().series1().size(), 1u);

    // Re-selecting the dyno unfreezes (with every box cleared and the chart emptied) and freezes again.
    select(f, GraphPreset::Dyno);
    // The click log gains false then true: an unfreeze with no boxes checked and an empty chart,
    // then the freeze after setup.
    EXPECT_EQ(f.freezeLog, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(seen[1], "0:0:0");

    // Any other preset unfreezes.
    select(f, GraphPreset::Acceleration);
    EXPECT_EQ(f.freezeLog, (std::vector<bool>{true, false, true, false}));
    EXPECT_EQ(seen.back(), "0:0:0");
    f.setSpeedKmh(20.0f);
    f.tick();
    select(f, GraphPreset::Acceleration);
    // The box is already unticked, so it isn't clicked again, yet the chart is still emptied and
    // the titles set.
    EXPECT_EQ(f.freezeLog.size(), 4u);
    EXPECT_EQ(f.graph->chart().series1().size(), 0u);
    EXPECT_EQ(f.graph->chart().text(ChartText::BottomAxisTitle), "Time (s)");
    EXPECT_EQ(f.graph->chart().text(ChartText::LeftAxisTitle), "Speed (km/h)");
}

TEST(GraphPresets, AnotherPresetStartsTheNextRunOnAnEmptyChartWithNoStopwatchOrTopSpeed) {
    GraphFixture f(builtInRelease("7D"), 7000);
    f.graph->startUp();
    f.setThrottle(1);
    f.setSpeedKmh(150.0f);
    f.setTorque(150.0f);
    // 40 samples from 3000 to 4950 rpm, 100 ms apart, all at 150 km/h.
    for (float rpm = 3000.0f; rpm <= 4950.0f; rpm += 50.0f) {
        f.setRpm(rpm);
        f.tick(std::chrono::milliseconds(100));
    }
    ASSERT_EQ(f.graph->sampler().maximumSpeed(), 150.0f);

    select(f, GraphPreset::Acceleration);
    EXPECT_TRUE(f.graph->chart().series1().empty());
    EXPECT_TRUE(f.graph->chart().series2().empty());
    EXPECT_TRUE(f.graph->chart().text(ChartText::MaxTorqueLabel).empty());
    EXPECT_EQ(f.graph->sampler().maximumSpeed(), 0.0f);
    EXPECT_EQ(f.graph->sampler().stopwatch().elapsedSeconds(), 0.0);
    // The dyno points are a run of their own now.
    EXPECT_EQ(f.graph->runs().runs().size(), 1u);

    // An acceleration run from 20 km/h is neither joined to the torque curve nor stopped at once by
    // the dyno's top speed.
    f.fields.cGraphReading.setChecked(true);
    for (float kmh = 20.0f; kmh <= 30.0f; kmh += 5.0f) {
        f.setSpeedKmh(kmh);
        f.tick(std::chrono::milliseconds(100));
    }
    // After three samples from 20 to 30 km/h the timer still runs, the first point sits at time 0
    // and 20 km/h, and there is no power series.
    EXPECT_TRUE(f.graph->timer().running());
    ASSERT_GE(f.graph->chart().series1().size(), 3u);
    EXPECT_EQ(f.graph->chart().series1().points().front().x, 0.0);
    EXPECT_EQ(f.graph->chart().series1().points().front().y, 20.0);
    EXPECT_TRUE(f.graph->chart().series2().empty());
}

TEST(GraphPresets, UnitSwitchEmptiesTheChartWhateverThePresetAndRetitlesOnlyTheDyno) {
    GraphFixture f;
    select(f, GraphPreset::Rpm);
    f.setThrottle(1);
    f.fields.cGraphStartGas.setChecked(true);
    f.tick();
    // Rpm preset with the gas box checked and the throttle on gives one point.
    ASSERT_EQ(f.graph->chart().series1().size(), 1u);
    // Dropping SI empties the chart even for an RPM trace, whose title stays as it is.
    f.fields.cSi.setChecked(false);
    EXPECT_EQ(f.graph->chart().text(ChartText::LeftAxisTitle), "RPM") << "an RPM trace has no torque axis";
    EXPECT_TRUE(f.graph->chart().series1().empty());
    // The dyno chosen while imperial gets lbft and BHP titles straight away.
    select(f, GraphPreset::Dyno);
    EXPECT_EQ(f.graph->chart().text(ChartText::LeftAxisTitle), "Torque (lbft), Power (BHP)");
    f.fields.cSi.setChecked(true);
    EXPECT_EQ(f.graph->chart().text(ChartText::LeftAxisTitle), "Torque (Nm), Power (kW)");
}

TEST(GraphPresets, StartUpResetsAndAppliesTheSelectedPreset) {
    GraphFixture f;
    // startUp selects the first preset, the dyno, and gives the chart the default title "Driver,
    // Car". Freeze is checked because the fake session reports a running game unless told
    // otherwise.
    f.graph->startUp();
    EXPECT_EQ(f.fields.rgGraphType.index(), 0);
    EXPECT_EQ(f.graph->chart().text(ChartText::BottomAxisTitle), "RPM");
    EXPECT_EQ(f.graph->chart().text(ChartText::Title), "Driver, Car");
    EXPECT_TRUE(f.freezeCar.checked());
    // setTitle joins driver and car with a comma and a space.
    f.graph->setTitle("Ann", "XR GT");
    EXPECT_EQ(f.graph->chart().text(ChartText::Title), "Ann, XR GT");
}

}  // namespace
}  // namespace gw::testing
