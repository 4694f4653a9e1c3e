/*
 * Checks the live readings and the sampler that turns them into chart points. LiveData tests read
 * the car through a GraphFixture or a hand-mapped FakeSession, and check the converted values
 * shown in the fields, including unreadable memory and non-finite floats. GraphSampler tests drive
 * the sampler with tick, or with clock.advance once cGraphReading is checked. They check when a
 * run starts and stops, the messages sent, the dyno points and peaks, colours by gear, and the
 * reset at a chart's first sample.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "graph/dyno_units.h"
#include "graph_fixture.h"

namespace gw::testing {
namespace {

using std::chrono::milliseconds;

// Gear shows as the byte minus one, so byte 0 is -1 and byte 5 is 4. Speed 10 m/s shows as 36
// km/h, an engine speed of 100 as 954.93 rpm, and torque rounds to four decimals.
TEST(LiveData, ShowsConvertedValuesAndGearAsByteMinusOne) {
    struct Case {
        std::uint8_t gearByte;
        int shown;
    };
    for (const Case c : {Case{0, -1}, Case{1, 0}, Case{5, 4}}) {
        GraphFixture f;
        f.setGearByte(c.gearByte);
        f.poke(f.session.map().SpeedOffset, 10.0f);
        f.poke(f.session.map().EngineSpeedOffset, 100.0f);
        f.poke(f.session.map().GearRatioOffset, 2.5f);
        f.setTorque(123.45678f);
        f.tick();
        EXPECT_EQ(f.fields.veGear.value(), c.shown) << int(c.gearByte);
        EXPECT_TRUE(f.fields.veGear.enabled());
        EXPECT_DOUBLE_EQ(f.fields.veSpeed.value(), 36.0);
        EXPECT_DOUBLE_EQ(f.fields.veRPM.value(), 954.93);
        EXPECT_DOUBLE_EQ(f.fields.veTorque.value(), 123.4568);
        EXPECT_DOUBLE_EQ(f.fields.veGraphGearRatio.value(), 2.5);
    }
}

TEST(LiveData, ACarWithAnUnreadableHoleStillGivesTheReadableValues) {
    FakeSession session(builtInRelease("7D"));
    const MemoryMap& map = session.map();
    constexpr GameAddress kCarList = 0x10000000;
    constexpr GameAddress kCar = 0x20000000;
    // Maps the car list and the car by hand as GraphFixture does, but maps the car in two pieces:
    // 0x800 bytes, a gap, then 0x200 bytes from kCar + 0xE00.
    session.image.map(*map.CarListPointer & ~0xFFFu, 0x2000);
    session.image.pokeU32(*map.CarListPointer, kCarList);
    session.image.map(kCarList, 0x1000);
    session.image.pokeU32(kCarList + static_cast<GameAddress>(session.place().playerSlotOffset), kCar);
    // Throttle and brake fall into the hole between the two pieces.
    session.image.map(kCar, 0x800);
    session.image.map(kCar + 0xE00, 0x200);
    session.image.pokeFloat(kCar + *map.SpeedOffset, 10.0f);
    session.image.pokeByte(kCar + *map.GearOffset, 3);
    // Each field is read on its own, so the hole zeroes only throttle and brake.
    const LiveReading reading = readLiveData(session);
    EXPECT_EQ(reading.speed, 10.0f);
    EXPECT_EQ(reading.gearByte, std::optional<std::uint8_t>(3));
    EXPECT_EQ(reading.throttle, 0);
    EXPECT_EQ(reading.brake, 0);

    // No car at all: every value is the failure value.
    session.image.pokeU32(*map.CarListPointer, 0x30000000);
    const LiveReading none = readLiveData(session);
    EXPECT_EQ(none.speed, 0.0f);
    EXPECT_EQ(none.gearByte, std::optional<std::uint8_t>(0));
}

TEST(LiveData, ValuesThatAreNoNumbersShowAndChartAsTheFailureValue) {
    // NaN and both infinities, each written to every float field.
    for (const float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity()}) {
        GraphFixture f;
        f.fields.cGraphStartSpeed.setChecked(true);
        f.poke(f.session.map().SpeedOffset, bad);
        f.poke(f.session.map().EngineSpeedOffset, bad);
        f.poke(f.session.map().GearRatioOffset, bad);
        f.setTorque(bad);
        f.tick();
        // Each bad value shows as 0 and is kept out of the top speed and both deltas.
        EXPECT_EQ(f.fields.veSpeed.value(), 0.0) << bad;
        EXPECT_EQ(f.fields.veRPM.value(), 0.0) << bad;
        EXPECT_EQ(f.fields.veTorque.value(), 0.0) << bad;
        EXPECT_EQ(f.fields.veGraphGearRatio.value(), 0.0) << bad;
        EXPECT_EQ(f.graph->sampler().maximumSpeed(), 0.0f) << bad;
        EXPECT_EQ(f.graph->sampler().speedDelta(), 0.0f) << bad;
        EXPECT_EQ(f.graph->sampler().rpmDelta(), 0.0f) << bad;
    }
}

// Finite values at the end of the float range whose power or change is beyond it: no point, no peak.
TEST(GraphSampler, ASampleWhosePowerOrChangeOverflowsIsSkipped) {
    // Torque of float max at 5000 rpm makes power overflow, so the sample gives no point and no
    // peak.
    constexpr float kHuge = std::numeric_limits<float>::max();
    GraphFixture f(builtInRelease("7D"), 7000);
    f.graph->startUp();
    f.fields.cGraphStartSpeed.setChecked(true);
    f.setRpm(5000.0f);
    f.setTorque(kHuge);
    f.setThrottle(1);
    f.tick();
    const ChartModel& chart = f.graph->chart();
    EXPECT_TRUE(chart.series1().empty());
    EXPECT_EQ(f.fields.veMaxHP.value(), 0.0);
    EXPECT_EQ(f.fields.veMaxTq.value(), 0.0);

    f.setTorque(200.0f);
    // A quarter of float max in m/s is 0.9 of it in km/h, still finite, so this sample is charted.
    f.poke(f.session.map().SpeedOffset, kHuge / 4.0f);
    f.tick();
    ASSERT_EQ(chart.series1().size(), 1u);
    // The change from kHuge/4 to -kHuge/4 is -kHuge/2 m/s, which is -1.8 kHuge in km/h and beyond
    // float range. No point is added, and the delta and top speed stay finite.
    f.poke(f.session.map().SpeedOffset, -kHuge / 4.0f);
    f.tick();
    EXPECT_EQ(chart.series1().size(), 1u);
    EXPECT_TRUE(std::isfinite(f.graph->sampler().speedDelta()));
    EXPECT_TRUE(std::isfinite(f.graph->sampler().maximumSpeed()));
    // Beyond the range once shown in km/h: the failure value.
    f.poke(f.session.map().SpeedOffset, kHuge);
    f.tick();
    EXPECT_EQ(f.fields.veSpeed.value(), 0.0);
}

TEST(GraphSampler, AStopRuleEndsOnlyARunThatHasStarted) {
    GraphFixture f;
    f.clearConditions();
    f.fields.cGraphStartGas.setChecked(true);
    f.fields.cGraphStopBrake.setChecked(true);
    f.fields.cGraphReading.setChecked(true);
    // The brake held while the driver waits to floor it: there is no run to end yet.
    f.setBrake(2);
    // With cGraphReading checked, advancing the clock fires the graph's timer, which samples
    // without a tick call.
    f.clock.advance(milliseconds(50));
    EXPECT_TRUE(f.graph->chart().series1().empty());
    EXPECT_TRUE(f.fields.cGraphReading.checked());
    EXPECT_TRUE(f.messages.empty());

    f.setBrake(0);
    f.setThrottle(1);
    f.clock.advance(milliseconds(10));
    f.setThrottle(0);
    f.setBrake(2);
    f.clock.advance(milliseconds(10));
    // The gas sample started the run and charted one point; the next, with the brake held, stopped
    // it.
    EXPECT_EQ(f.graph->chart().series1().size(), 1u);
    EXPECT_FALSE(f.fields.cGraphReading.checked());
    EXPECT_EQ(f.messages, (std::vector<std::string>{"Charting started (gas pedal)!", "Charting stopped (brakes)."}));
    // stopReason keeps the name of the condition that ended the run.
    EXPECT_EQ(f.graph->sampler().stopReason(), "brakes");
}

TEST(GraphSampler, LastStartConditionThatHoldsGivesTheReason) {
    struct Case {
        bool speed, rpm, gas, green, gear;
        const char* message;
    };
    // Conditions are tried in a fixed order (speed, RPMs, gas, race start, gear), and the message
    // names the last that holds. With speed, rpm and gas all true, the message says gas pedal.
    const Case cases[] = {
        {true, false, false, false, false, "Charting started (speed)!"},
        {true, true, false, false, false, "Charting started (RPMs)!"},
        {true, true, true, false, false, "Charting started (gas pedal)!"},
        {false, false, true, true, false, "Charting started (race started)!"},
        {true, true, true, true, true, "Charting started (gear)!"},
        {false, false, false, false, false, nullptr},
    };
    for (const Case& c : cases) {
        GraphFixture f;
        f.clearConditions();
        // Each condition is set to hold only when its box is checked, so the box decides.
        f.fields.veGraphStartSpeed.setValue(50);
        f.fields.veGraphStartRPM.setValue(2000);
        f.fields.veStartGear.setValue(3);
        f.setSpeedKmh(c.speed ? 51.0f : 49.0f);
        f.setRpm(c.rpm ? 2001.0f : 1999.0f);
        f.setThrottle(c.gas ? 1 : 0);
        // A race-start byte of 2 holds and 1 doesn't. Gear byte 4 shows as gear 3, matching the
        // start gear, while byte 2 shows as 1.
        f.setRaceStart(c.green ? 2 : 1);
        f.setGearByte(c.gear ? 4 : 2);
        f.fields.cGraphStartSpeed.setChecked(true);
        f.fields.cGraphStartRPM.setChecked(true);
        f.fields.cGraphStartGas.setChecked(true);
        f.fields.cGraphStartGreen.setChecked(true);
        f.fields.cGraphStartGear.setChecked(true);
        f.tick();
        // With no condition holding, graphing stays off and nothing is sent.
        if (c.message == nullptr) {
            EXPECT_FALSE(f.graph->sampler().doGraphing());
            EXPECT_TRUE(f.messages.empty());
        } else {
            EXPECT_TRUE(f.graph->sampler().doGraphing());
            EXPECT_EQ(f.messages, std::vector<std::string>{c.message});
        }
    }
}

TEST(GraphSampler, DynoPointAndPeakTextsFor200NmAt5000Rpm) {
    GraphFixture f(builtInRelease("7D"), 7000);
    f.graph->startUp();
    f.setRpm(5000.0f);
    f.setTorque(200.0f);
    f.setThrottle(1);
    f.tick();

    const ChartModel& chart = f.graph->chart();
    ASSERT_EQ(chart.series1().size(), 1u);
    ASSERT_EQ(chart.series2().size(), 1u);
    const ChartPoint torque = chart.series1().points()[0];
    const ChartPoint power = chart.series2().points()[0];
    // Power is 200 × 5000 × 2π/60 / 1000 = 104.72 kW. The label rounds it to 105 kW and 140 bhp,
    // and 200 Nm to 148 lbft.
    EXPECT_NEAR(torque.x, 5000.0, 0.001);
    EXPECT_DOUBLE_EQ(torque.y, 200.0);
    EXPECT_EQ(torque.colour, chart_colour::Blue);
    EXPECT_NEAR(power.y, 104.72, 0.01);
    EXPECT_EQ(power.colour, chart_colour::Red);
    EXPECT_EQ(chart.text(ChartText::MaxTorqueLabel), "Max Tq: 200 Nm (148 lbft) @ 5000 RPM");
    EXPECT_EQ(chart.text(ChartText::MaxPowerLabel), "Max HP: 105 kW (140 bhp) @ 5000 RPM");
    EXPECT_DOUBLE_EQ(f.fields.veMaxTq.value(), 200.0);
    EXPECT_NEAR(f.fields.veMaxHP.value(), 104.725, 0.0005);

    // A lower point leaves the peaks alone.
    f.setTorque(150.0f);
    f.setRpm(5100.0f);
    f.tick();
    EXPECT_EQ(chart.text(ChartText::MaxTorqueLabel), "Max Tq: 200 Nm (148 lbft) @ 5000 RPM");
    EXPECT_DOUBLE_EQ(f.fields.veMaxTq.value(), 200.0);
}

TEST(GraphSampler, ImperialDynoDrawsLbftAndBhpButKeepsPeaksInNmAndKw) {
    GraphFixture f(builtInRelease("7D"), 7000);
    f.graph->startUp();
    // Unchecking cSi before the sample makes the chart draw 147.51 lbft and 140.44 bhp, while
    // veMaxTq and the peak label keep Nm and kW.
    f.fields.cSi.setChecked(false);
    f.setRpm(5000.0f);
    f.setTorque(200.0f);
    f.setThrottle(1);
    f.tick();
    const ChartModel& chart = f.graph->chart();
    EXPECT_EQ(chart.text(ChartText::LeftAxisTitle), "Torque (lbft), Power (BHP)");
    EXPECT_NEAR(chart.series1().points()[0].y, 147.5124, 0.001);
    EXPECT_NEAR(chart.series2().points()[0].y, 140.437, 0.01);
    EXPECT_DOUBLE_EQ(f.fields.veMaxTq.value(), 200.0);
    EXPECT_EQ(chart.text(ChartText::MaxPowerLabel), "Max HP: 105 kW (140 bhp) @ 5000 RPM");
}

// Halves go to the even neighbour: 2.5 to 2, 3.5 to 4, 148.5 to 148. NaN and -0.3 print 0 with no
// sign.
TEST(DynoUnits, PeakNumbersRoundHalvesToEven) {
    EXPECT_EQ(roundedText(2.5f), "2");
    EXPECT_EQ(roundedText(3.5f), "4");
    EXPECT_EQ(roundedText(-2.5f), "-2");
    EXPECT_EQ(roundedText(147.5f), "148");
    EXPECT_EQ(roundedText(148.5f), "148");
    EXPECT_EQ(roundedText(-0.3f), "0");
    EXPECT_EQ(roundedText(std::numeric_limits<float>::quiet_NaN()), "0");
    EXPECT_EQ(roundedText(12345678.0f), "12345678");
}

TEST(GraphSampler, TwoStopConditionsInOneTickSendTwoMessagesAndThePeaksOnce) {
    GraphFixture f(builtInRelease("7D"), 7000);
    f.graph->startUp();
    f.fields.cGraphReading.setChecked(true);
    f.setThrottle(1);
    f.setTorque(180.0f);
    f.setRpm(4000.0f);
    f.clock.advance(milliseconds(10));
    f.setTorque(200.0f);
    f.setRpm(6950.0f);  // past redline - 100
    // The brake is held in the same tick as the RPM stop. Both stop messages are sent, RPM first,
    // and stopReason holds the last.
    f.setBrake(2);
    f.clock.advance(milliseconds(10));

    EXPECT_FALSE(f.fields.cGraphReading.checked());
    EXPECT_FALSE(f.graph->sampler().stopwatch().running());
    const std::vector<std::string> stopped = {"Charting started (gas pedal)!", "Charting stopped (RPMs).",
                                              "Charting stopped (brakes)."};
    EXPECT_EQ(f.messages, stopped);
    EXPECT_EQ(f.graph->sampler().stopReason(), "brakes");

    // The power peak is sent 1000 ms after the stop and the torque peak 500 ms later, each once.
    // 200 Nm at 6950 rpm is 145.6 kW, rounded to 146, which is 195 bhp.
    f.clock.advance(milliseconds(999));
    EXPECT_EQ(f.messages.size(), 3u);
    f.clock.advance(milliseconds(1));
    ASSERT_EQ(f.messages.size(), 4u);
    EXPECT_EQ(f.messages[3], "Max HP: 146 kW (195 bhp) @ 6950 RPM");
    f.clock.advance(milliseconds(500));
    ASSERT_EQ(f.messages.size(), 5u);
    EXPECT_EQ(f.messages[4], "Max Tq: 200 Nm (148 lbft) @ 6950 RPM");
    f.clock.advance(milliseconds(5000));
    EXPECT_EQ(f.messages.size(), 5u);
}

TEST(GraphSampler, PeakMessagesSendTheLabelAsItIsWhenTheDelayEnds) {
    GraphFixture f(builtInRelease("7D"), 7000);
    f.graph->startUp();
    f.setThrottle(1);
    f.setTorque(200.0f);
    f.setRpm(5000.0f);
    f.tick();
    f.graph->sampler().stopCharting("brakes");
    // Resetting before the delay ends empties the peak labels, so no peak text is added when the
    // delay ends.
    f.graph->sbResetClick();
    f.clock.advance(milliseconds(2000));
    EXPECT_EQ(f.messages.back(), "Charting stopped (brakes).");

    // A graph that is gone sends nothing.
    f.graph->sampler().stopCharting("brakes");
    // Destroying the graph while a peak message is pending means nothing more is sent into
    // messages.
    f.graph.reset();
    f.clock.advance(milliseconds(2000));
    EXPECT_EQ(f.messages.back(), "Charting stopped (brakes).");
}

TEST(GraphSampler, OtherPresetsSendNoPeakMessages) {
    GraphFixture f;
    f.fields.rgGraphType.setIndex(static_cast<int>(GraphPreset::Acceleration));
    f.graph->startUp();
    // Under the acceleration preset, a stop schedules nothing on the clock.
    f.graph->sampler().stopCharting("brakes");
    EXPECT_EQ(f.clock.pendingCount(), 0u);
}

TEST(GraphSampler, FirstSampleOfAChartResetsDeltasMaximumAndStopwatch) {
    GraphFixture f;
    f.clearConditions();
    f.fields.cGraphStartGas.setChecked(true);
    f.fields.cbGraphX.setIndex(static_cast<int>(GraphQuantity::Time));
    f.fields.cbGraphY.setIndex(static_cast<int>(GraphQuantity::SpeedDelta));
    // setIndex picks the quantities and preset without the preset's own set-up, so Y stays
    // SpeedDelta and only the gas box is checked.
    f.fields.rgGraphType.setIndex(static_cast<int>(GraphPreset::Acceleration));
    f.setThrottle(1);
    const GraphSampler& sampler = f.graph->sampler();
    const ChartSeries& series = f.graph->chart().series1();

    f.setSpeedKmh(20.0f);
    f.tick();
    f.setSpeedKmh(30.0f);
    f.tick(milliseconds(250));
    f.setSpeedKmh(25.0f);
    f.tick(milliseconds(250));
    ASSERT_EQ(series.size(), 3u);
    // The first point is at time 0 however long the tick was. 20→30→25 km/h gives deltas of 10 and
    // -5, and a top speed of 30.
    EXPECT_DOUBLE_EQ(series.points()[0].x, 0.0);
    EXPECT_DOUBLE_EQ(series.points()[1].x, 0.25);
    EXPECT_DOUBLE_EQ(series.points()[2].x, 0.5);
    EXPECT_FLOAT_EQ(static_cast<float>(series.points()[1].y), 10.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(series.points()[2].y), -5.0f);
    EXPECT_FLOAT_EQ(sampler.maximumSpeed(), 30.0f);

    // After the reset, the next sample 700 ms later is again at time 0 with delta 0 and a top
    // speed of 0, and a second start message is sent.
    f.graph->sbResetClick();
    EXPECT_EQ(sampler.maximumSpeed(), 0.0f);
    f.setSpeedKmh(40.0f);
    f.tick(milliseconds(700));
    ASSERT_EQ(series.size(), 1u);
    EXPECT_DOUBLE_EQ(series.points()[0].x, 0.0);
    EXPECT_DOUBLE_EQ(series.points()[0].y, 0.0);
    EXPECT_EQ(sampler.maximumSpeed(), 0.0f);
    EXPECT_EQ(f.messages, (std::vector<std::string>{"Charting started (gas pedal)!", "Charting started (gas pedal)!"}));
}

TEST(GraphSampler, PausedChartContinuesWithoutMessageAndAStoppedOneIsKeptAsARun) {
    GraphFixture f;
    f.clearConditions();
    f.fields.cGraphStartGas.setChecked(true);
    f.fields.cbGraphX.setIndex(static_cast<int>(GraphQuantity::Time));
    f.fields.cbGraphY.setIndex(static_cast<int>(GraphQuantity::Rpm));
    f.fields.rgGraphType.setIndex(static_cast<int>(GraphPreset::Rpm));
    f.setThrottle(1);
    f.tick();
    // Letting go of the gas for one tick pauses: no point and no message. Time keeps running, so
    // the next point is at 0.2 s.
    f.setThrottle(0);
    f.tick(milliseconds(100));
    f.setThrottle(1);
    f.tick(milliseconds(100));
    EXPECT_EQ(f.messages.size(), 1u);
    ASSERT_EQ(f.graph->chart().series1().size(), 2u);
    EXPECT_FLOAT_EQ(static_cast<float>(f.graph->chart().series1().points()[1].x), 0.2f);
    // Fills the chart up to kRunMinPoints, the size kept as a run below.
    for (std::size_t i = f.graph->chart().series1().size(); i < kRunMinPoints; ++i) f.tick();

    // A stop finishes the run: it is kept, and the next sample starts a new chart at time 0.
    f.graph->sampler().stopCharting("brakes");
    // The first tick after the stop starts a new chart at time 0 and the next lands at 0.1 s, with
    // a fresh start message.
    f.tick(milliseconds(1000));
    f.tick(milliseconds(100));
    ASSERT_EQ(f.graph->runs().runs().size(), 1u);
    EXPECT_EQ(f.graph->runs().runs().front().series1.size(), kRunMinPoints);
    ASSERT_EQ(f.graph->chart().series1().size(), 2u);
    EXPECT_EQ(f.graph->chart().series1().points()[0].x, 0.0);
    EXPECT_NEAR(f.graph->chart().series1().points()[1].x, 0.1, 1e-6);
    EXPECT_EQ(f.messages.back(), "Charting started (gas pedal)!");
}

TEST(GraphSampler, DecelerationStopsOnlyAfterATopSpeedAboveTen) {
    struct Case {
        float top;
        float then;
        bool stops;
    };
    // A top of 10 never arms the deceleration stop. After a top of 100, 87.6 km/h keeps running
    // and 87.4 stops.
    for (const Case c : {Case{10.0f, 1.0f, false}, Case{100.0f, 87.6f, false}, Case{100.0f, 87.4f, true}}) {
        GraphFixture f;
        f.clearConditions();
        f.fields.cGraphStartGas.setChecked(true);
        f.fields.cGraphStopDecel.setChecked(true);
        f.fields.cGraphReading.setChecked(true);
        f.setThrottle(1);
        f.setSpeedKmh(5.0f);
        f.clock.advance(milliseconds(10));
        f.setSpeedKmh(c.top);
        f.clock.advance(milliseconds(10));
        f.setSpeedKmh(c.then);
        f.clock.advance(milliseconds(10));
        EXPECT_EQ(!f.fields.cGraphReading.checked(), c.stops) << c.top << " " << c.then;
        EXPECT_EQ(f.graph->sampler().stopReason(), c.stops ? "decelerated" : "") << c.top << " " << c.then;
    }
}

TEST(GraphSampler, StopOnRpmMeasuresAgainstTheRedlineAndNeedsOne) {
    struct Case {
        int redline;
        float rpm;
        bool stops;
    };
    // A stop value of 100 against a redline of 7000 puts the line at 6900. With no redline, the
    // rule never stops.
    for (const Case c : {Case{7000, 6899.5f, false}, Case{7000, 6901.0f, true}, Case{0, 6000.0f, false}}) {
        GraphFixture f(builtInRelease("7D"), c.redline);
        f.clearConditions();
        f.fields.cGraphStopRPM.setChecked(true);
        f.fields.veGraphStopRPM.setValue(100);
        f.fields.cGraphStartGas.setChecked(true);
        f.setThrottle(1);
        f.fields.cGraphReading.setChecked(true);
        f.setRpm(c.rpm);
        f.clock.advance(milliseconds(10));
        EXPECT_EQ(!f.fields.cGraphReading.checked(), c.stops) << c.redline << " " << c.rpm;
    }
}

TEST(GraphSampler, RaceFinishedStopsOnlyOnExactlyOne) {
    // Only a race-finished byte of exactly 1 stops the run with that reason.
    for (const std::uint8_t byte : {std::uint8_t{1}, std::uint8_t{2}}) {
        GraphFixture f;
        f.clearConditions();
        f.fields.cGraphStopFinished.setChecked(true);
        f.fields.cGraphStartGas.setChecked(true);
        f.setThrottle(1);
        f.setRaceFinished(byte);
        f.tick();
        EXPECT_EQ(f.graph->sampler().stopReason(), byte == 1 ? "race finished" : "");
    }
}

TEST(GraphSampler, LeavingTheTrackStopsTheTimerWithAMessage) {
    GraphFixture f;
    f.graph->startUp();
    f.fields.cGraphReading.setChecked(true);
    f.setThrottle(1);
    f.clock.advance(milliseconds(10));
    ASSERT_TRUE(f.graph->sampler().stopwatch().running());
    // Leaving the track ends the run at the next timer sample with a message. After that no more
    // messages come and nothing stays scheduled on the clock.
    f.session.setOnTrack(false);
    f.clock.advance(milliseconds(10));
    EXPECT_FALSE(f.fields.cGraphReading.checked());
    EXPECT_FALSE(f.graph->timer().running());
    EXPECT_FALSE(f.graph->sampler().stopwatch().running());
    EXPECT_EQ(f.messages.back(), "Charting stopped (not on track).");
    const auto count = f.messages.size();
    f.clock.advance(milliseconds(100));
    EXPECT_EQ(f.messages.size(), count);
    EXPECT_EQ(f.clock.pendingCount(), 0u);
}

TEST(GraphSampler, OldReleasesShowNoGearAndColourPointsAsAnyOtherGear) {
    // Release 6V reads no gear: the gear field is disabled, and the start-on-gear rule never
    // holds, even for gear -1. Points are black and carry no gear.
    GraphFixture f(builtInRelease("6V"));
    f.clearConditions();
    f.fields.cGraphStartGear.setChecked(true);
    f.fields.veStartGear.setValue(-1);
    f.tick();
    EXPECT_FALSE(f.fields.veGear.enabled());
    EXPECT_FALSE(f.graph->sampler().liveValues().gear.has_value());
    EXPECT_FALSE(f.graph->sampler().doGraphing());

    f.fields.cGraphStartGas.setChecked(true);
    f.fields.rgGraphType.setIndex(static_cast<int>(GraphPreset::Acceleration));
    f.setThrottle(1);
    f.tick();
    ASSERT_EQ(f.graph->chart().series1().size(), 1u);
    EXPECT_EQ(f.graph->chart().series1().points()[0].colour, chart_colour::Black);
    EXPECT_FALSE(f.graph->chart().series1().points()[0].gear.has_value());
}

TEST(GraphSampler, PointColourFollowsTheGear) {
    // Gear bytes 2 to 6 each get their own colour, and any other byte is black. Each point stores
    // the byte minus one as its gear, so byte 0 stores -1.
    const std::pair<std::uint8_t, ChartColour> cases[] = {
        {2, chart_colour::Red},  {3, chart_colour::Purple}, {4, chart_colour::Green},
        {5, chart_colour::Aqua}, {6, chart_colour::Blue},   {7, chart_colour::Black},
        {1, chart_colour::Black}, {0, chart_colour::Black},
    };
    GraphFixture f;
    f.clearConditions();
    f.fields.cGraphStartGas.setChecked(true);
    f.fields.rgGraphType.setIndex(static_cast<int>(GraphPreset::Rpm));
    f.fields.cbGraphX.setIndex(static_cast<int>(GraphQuantity::Time));
    f.setThrottle(1);
    for (const auto& [byte, colour] : cases) {
        f.setGearByte(byte);
        f.tick();
        const ChartPoint& last = f.graph->chart().series1().points().back();
        EXPECT_EQ(last.colour, colour) << int(byte);
        EXPECT_EQ(last.gear, byte - 1);
    }
}

}  // namespace
}  // namespace gw::testing
