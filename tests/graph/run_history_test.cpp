/*
 * Exercises RunHistory and the run files through a GraphFixture. Dyno pulls on the simulated car
 * are charted and kept as numbered runs when they are long enough. Kept runs are drawn behind
 * later charts of the same quantities and compared peak to peak with the dyno run before them.
 * Runs are also written to and read from CSV. Run numbers keep counting after removals, and the
 * file reader returns either a whole run or one error naming the file and a single reason.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "graph/dyno_units.h"
#include "graph/run_history.h"
#include "graph_fixture.h"

namespace gw::testing {
namespace {

namespace fs = std::filesystem;

// A dyno pull on the fixture's car: torque 200 - (rpm - 5000)^2 / 90000 from `fromRpm` to 6900 RPM,
// `scale` times that, then the stop at the redline.
void dynoPull(GraphFixture& f, float scale = 1.0f, float fromRpm = 2000.0f) {
    f.setThrottle(1);
    // Steps of 50 RPM give 100 points from 2000 RPM, but only 10 from 6500 RPM.
    for (float rpm = fromRpm; rpm <= 6950.0f; rpm += 50.0f) {
        f.setRpm(rpm);
        // The curve gives 100 N·m at 2000 RPM, its 200 N·m peak at 5000 and 157.75 N·m at 6950.
        // Because scale multiplies every torque value, power scales by the same factor.
        f.setTorque(scale * (200.0f - (rpm - 5000.0f) * (rpm - 5000.0f) / 90000.0f));
        f.tick();
    }
}

// Keeps only x and y of each point, so charts and runs are compared on coordinates alone.
std::vector<std::pair<double, double>> xy(const std::vector<ChartPoint>& points) {
    std::vector<std::pair<double, double>> out;
    for (const ChartPoint& p : points) out.emplace_back(p.x, p.y);
    return out;
}

TEST(Runs, AFinishedRunIsKeptAndDrawnBehindTheNextOne) {
    GraphFixture f;
    f.graph->startUp();
    RunHistory& runs = f.graph->runs();
    dynoPull(f);
    ASSERT_EQ(f.graph->sampler().stopReason(), "RPMs");
    ASSERT_EQ(runs.runs().size(), 1u);
    const gw::Run& first = runs.runs().front();
    EXPECT_EQ(first.name, "Run 1");
    EXPECT_EQ(xy(first.series1), xy(f.graph->chart().series1().points()));
    ASSERT_TRUE(maxTorque(first));
    EXPECT_NEAR(maxTorque(first)->value, 200.0, 1e-3);
    EXPECT_NEAR(maxTorque(first)->x, 5000.0, 1.0);
    // Still the chart's own run: not drawn a second time behind itself.
    EXPECT_EQ(runs.onChart(), 1);
    EXPECT_TRUE(runs.behind(chartCsvLayout(f.fields)).empty());

    // The next pull starts a new chart; the first run moves behind it.
    f.setRpm(2000.0f);
    dynoPull(f, 1.06f);
    EXPECT_EQ(std::count_if(f.messages.begin(), f.messages.end(),
                            [](const std::string& m) { return m.starts_with("Charting started"); }),
              2);
    ASSERT_EQ(runs.runs().size(), 2u);
    EXPECT_EQ(f.graph->chart().series1().size(), runs.runs()[1].series1.size());
    EXPECT_EQ(runs.onChart(), 2);
    const auto behind = runs.behind(chartCsvLayout(f.fields));
    ASSERT_EQ(behind.size(), 1u);
    EXPECT_EQ(behind.front()->number, 1);
    const auto delta = runs.deltaToPrevious(2);
    ASSERT_TRUE(delta);
    // The +12 Nm is 6% of the 200 N·m peak. The first run's power peak is about 119.6 kW near 6300
    // RPM, and 6% of it is about 7.2 kW.
    EXPECT_EQ(deltaText(*delta, true), "+12 Nm, +7 kW");
    EXPECT_EQ(torquePeakText(*maxTorque(runs.runs()[1]), true), "212 Nm @ 5000 RPM");

    // "Reset graph" empties the current run only.
    f.graph->sbResetClick();
    EXPECT_TRUE(f.graph->chart().series1().empty());
    EXPECT_EQ(runs.runs().size(), 2u);
    // After the reset the chart holds no run, so both kept runs are drawn behind it.
    EXPECT_EQ(runs.behind(chartCsvLayout(f.fields)).size(), 2u);
    f.graph->clearRuns();
    EXPECT_TRUE(runs.runs().empty());
}

TEST(Runs, ClearingGraphingEnabledFinishesTheRunAndAnImperialRunIsKeptInNmAndKw) {
    GraphFixture f;
    f.graph->startUp();
    f.fields.cSi.setChecked(false);
    f.clearConditions();
    f.fields.cGraphStartGas.setChecked(true);
    f.setThrottle(1);
    // The gas pedal is the start condition and the throttle is already full, so checking the box
    // starts charting.
    f.fields.cGraphReading.setChecked(true);
    f.setTorque(200.0f);
    // This covers exactly 1,000 RPM in 21 points, which meets the dyno-run minimum quoted further
    // down, so the run is kept.
    for (float rpm = 5000.0f; rpm <= 6000.0f; rpm += 50.0f) {
        f.setRpm(rpm);
        f.tick();
    }
    f.fields.cGraphReading.setChecked(false);
    ASSERT_EQ(f.graph->runs().runs().size(), 1u);
    const gw::Run& run = f.graph->runs().runs().front();
    EXPECT_NEAR(run.series1.front().y, 200.0, 1e-3);
    // 200 N·m × 5000 / 9548.8 = 104.725 kW. It is stored in kW although the SI box is cleared.
    EXPECT_NEAR(run.series2.front().y, 104.725, 1e-3);
    // At 6000 RPM, 200 N·m is about 125.7 kW. At 745.7 W per horsepower that is about 168.5 bhp,
    // shown rounded as 169.
    EXPECT_EQ(powerPeakText(*maxPower(run), false), "169 bhp @ 6000 RPM");
}

TEST(Runs, AFragmentIsNoRunAndChangeComparesWithTheDynoRunBefore) {
    GraphFixture f;
    f.graph->startUp();
    RunHistory& runs = f.graph->runs();
    // Graphing ticked late in a pull: 450 RPM in 10 points, stopped at the redline.
    dynoPull(f, 1.0f, 6500.0f);
    ASSERT_EQ(f.graph->sampler().stopReason(), "RPMs");
    EXPECT_EQ(f.graph->chart().series1().size(), 10u) << "the fragment stays on the chart";
    EXPECT_TRUE(runs.runs().empty());
    EXPECT_EQ(shortRunReason(runFromChart(f.graph->chart(), chartCsvLayout(f.fields))),
              "it covers 450 RPM in 10 points; a dyno run needs at least 1,000 RPM and 20 points");

    f.setRpm(2000.0f);
    dynoPull(f);
    ASSERT_EQ(runs.runs().size(), 1u);
    // The fragment took no number, so the first kept run is still "Run 1".
    EXPECT_EQ(runs.runs()[0].name, "Run 1");
    EXPECT_EQ(rpmRangeText(*rpmRange(runs.runs()[0])), "2000-6950 RPM");
    // Run 1 has no earlier dyno run to be compared with.
    EXPECT_FALSE(runs.deltaToPrevious(1));

    // A speed trace in between is passed over: the next pull is compared with the dyno run before it.
    gw::Run trace;
    // This layout is not a dyno layout: time runs across and RPM up. Its 30 points run from 1000
    // to 3900 RPM in y, and that is the range rpmRange reports.
    trace.layout = {false, true, static_cast<int>(GraphQuantity::Time), static_cast<int>(GraphQuantity::Rpm)};
    for (int i = 0; i < 30; ++i) trace.series1.push_back({i * 0.1, 1000.0 + 100.0 * i, {}, {}});
    runs.keep(trace);
    EXPECT_EQ(rpmRangeText(*rpmRange(runs.runs()[1])), "1000-3900 RPM");
    f.setRpm(2000.0f);
    dynoPull(f, 1.06f);
    ASSERT_EQ(runs.runs().size(), 3u);
    const auto delta = runs.deltaToPrevious(3);
    ASSERT_TRUE(delta);
    EXPECT_EQ(deltaText(*delta, true), "+12 Nm, +7 kW");
    // Run 2 is the trace, and it gets no delta of its own.
    EXPECT_FALSE(runs.deltaToPrevious(2));

    // Only the runs never saved count for "Clear runs"'s question.
    EXPECT_EQ(runs.unsavedCount(), 3u);
    runs.markSaved(1);
    EXPECT_EQ(runs.unsavedCount(), 2u);
}

TEST(Runs, BehindTheChartAreTheLatestFourVisibleRunsOfTheSameQuantities) {
    RunHistory runs;
    gw::Run dyno;
    dyno.layout = {true, true, 2, 5};
    dyno.series1 = {{1000.0, 100.0, {}, {}}};
    dyno.series2 = {{1000.0, 10.0, {}, {}}};
    gw::Run speed;
    speed.layout = {false, true, 0, 1};
    speed.series1 = {{1.0, 10.0, {}, {}}};
    for (int i = 0; i < 6; ++i) runs.keep(dyno);  // 1..6
    runs.keep(speed);                             // 7
    runs.setVisible(5, false);
    runs.setOnChart(6);
    std::vector<int> numbers;
    for (const gw::Run* run : runs.behind(dyno.layout)) numbers.push_back(run->number);
    // Of runs 1 to 7, run 5 is hidden, 6 is the chart's own run and 7 has another layout. That
    // leaves runs 1 to 4.
    EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3, 4}));
    numbers.clear();
    for (const gw::Run* run : runs.behind(speed.layout)) numbers.push_back(run->number);
    // The speed trace is not the chart's run, so it shows behind a chart of its own layout.
    EXPECT_EQ(numbers, std::vector<int>{7});

    runs.rename(7, "baseline");
    runs.remove(6);
    // Removing the run on the chart leaves no run on the chart.
    EXPECT_FALSE(runs.onChart());
    EXPECT_EQ(runs.find(7)->name, "baseline");
    // The run before a speed trace has no peaks to compare with.
    EXPECT_FALSE(runs.deltaToPrevious(7));
    // Numbers keep counting after a removal: the next run is 8 rather than 7 reused. Its default
    // name follows its number.
    EXPECT_EQ(runs.keep(dyno), 8);
    EXPECT_EQ(runs.find(8)->name, "Run 8");
}

class RunFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test gets its own folder under the temp directory, named after the run's random
        // seed and the test name. The folder is emptied before and after the test, so files from
        // an earlier run are gone.
        folder_ = fs::temp_directory_path() /
                  ("gw_runs_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }
    fs::path write(const std::string& name, const std::string& text) {
        const fs::path path = folder_ / name;
        // Binary mode keeps the "\r\n" line ends of the given texts as they are.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    fs::path folder_;
};

TEST_F(RunFiles, ASavedRunLoadsBackWithTheSamePointsAndPeaks) {
    GraphFixture f;
    f.graph->startUp();
    dynoPull(f);
    const gw::Run& kept = f.graph->runs().runs().front();
    for (const bool si : {true, false}) {
        SCOPED_TRACE(si ? "SI" : "imperial");
        const fs::path path = folder_ / (si ? "baseline.csv" : "imperial.csv");
        // writeRunFile gives a false value when it succeeds.
        ASSERT_FALSE(writeRunFile(path, kept, si));
        const RunFileResult loaded = readRunFile(path);
        ASSERT_TRUE(loaded.run) << loaded.error;
        // The loaded run is named after the file name without its extension.
        EXPECT_EQ(loaded.run->name, path.stem().string());
        ASSERT_EQ(loaded.run->series1.size(), kept.series1.size());
        ASSERT_EQ(loaded.run->series2.size(), kept.series2.size());
        // Exact in SI; through lbft and bhp within the Single the file holds.
        const double tolerance = si ? 0.0 : 1e-4;
        for (std::size_t i = 0; i < kept.series1.size(); ++i) {
            // The RPM values on x come back exactly in both unit systems.
            EXPECT_EQ(loaded.run->series1[i].x, kept.series1[i].x);
            EXPECT_NEAR(loaded.run->series1[i].y, kept.series1[i].y, tolerance);
            EXPECT_NEAR(loaded.run->series2[i].y, kept.series2[i].y, tolerance);
        }
        EXPECT_NEAR(maxTorque(*loaded.run)->value, maxTorque(kept)->value, tolerance);
        EXPECT_EQ(maxTorque(*loaded.run)->x, maxTorque(kept)->x);
        EXPECT_NEAR(maxPower(*loaded.run)->value, maxPower(kept)->value, tolerance);
        EXPECT_EQ(maxPower(*loaded.run)->x, maxPower(kept)->x);
    }
}

TEST_F(RunFiles, ATraceWithGearsLoadsBackAsATraceOfTheSameQuantities) {
    // The rows are out of time order, end in CRLF, and one has an empty gear cell.
    const RunFileResult loaded = readRunFile(write("trace.csv", "time_s,speed_kmh,gear\r\n0.5,40,\r\n0.25,36.5,1\r\n"));
    ASSERT_TRUE(loaded.run) << loaded.error;
    EXPECT_FALSE(loaded.run->layout.dyno);
    EXPECT_EQ(loaded.run->layout.xQuantity, 0);
    EXPECT_EQ(loaded.run->layout.yQuantity, 1);
    // Points come back sorted by x.
    EXPECT_EQ(xy(loaded.run->series1), (std::vector<std::pair<double, double>>{{0.25, 36.5}, {0.5, 40.0}}));
    EXPECT_EQ(loaded.run->series1[0].colour, chart_colour::Red);
    // The run is written back with LF line ends, in x order, with the empty gear cell kept and
    // 40.0 printed as 40.
    EXPECT_EQ(runCsv(*loaded.run, true), "time_s,speed_kmh,gear\n0.25,36.5,1\n0.5,40,\n");
}

TEST_F(RunFiles, AFileThatIsNotARunIsRefusedWholeWithOneReason) {
    struct Case {
        const char* text;
        const char* reason;
    };
    const Case cases[] = {
        {"", "it is empty"},
        {"name,value\n1,2\n", "its first line is not the header of a chart"},
        {"rpm,torque_nm,power_kw\n", "it holds no points"},
        {"rpm,torque_nm,power_kw\n2000,100,20\n2100,101\n", "line 3 has 2 cells, not 3"},
        {"rpm,torque_nm,power_kw\n2000,100,20\n2100,abc,21\n", "line 3: \"abc\" is not a number"},
        {"rpm,torque_nm,power_kw\n2000,nan,20\n", "line 2: \"nan\" is not a number"},
        {"rpm,torque_nm,power_kw\n2000,100,20\n\n2100,100,21\n", "line 3 has 1 cells, not 3"},
        {"time_s,speed_kmh,gear\n0.5,40,second\n", "line 2: \"second\" is not a gear"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const fs::path path = write("bad.csv", c.text);
        const RunFileResult loaded = readRunFile(path);
        EXPECT_FALSE(loaded.run);
        // rfind at position 0 matches only at the start. The message must begin with the path, "
        // is not a run: " and the reason, and anything after that is allowed.
        EXPECT_EQ(loaded.error.rfind(path.string() + " is not a run: " + c.reason, 0), 0u) << loaded.error;
    }
    EXPECT_EQ(readRunFile(folder_ / "missing.csv").error.rfind("Could not read ", 0), 0u);
    // A directory cannot be read as a file, so it gets the same prefix as a missing file.
    EXPECT_EQ(readRunFile(folder_).error.rfind("Could not read ", 0), 0u);
}

}  // namespace
}  // namespace gw::testing
