/*
 * Checks the chart model and its CSV export. The first test drives ChartModel directly and records
 * every observer callback, to show where each point lands and which calls notify. The ChartCsv
 * fixture gives each test its own fresh folder under the system temp directory. Its tests build
 * rows from a graph run or a hand-filled chart and write them to targets that exist, are folders,
 * are missing or are read-only.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "files/temp_folder.h"
#include "graph/chart_csv.h"
#include "graph_fixture.h"

namespace gw::testing {
namespace {

namespace fs = std::filesystem;

TEST(ChartSeries, KeepsAscendingXAndTellsObserversWhereEachPointWent) {
    // Turns each callback into a short text so the whole sequence can be compared at once; series
    // ids print as their integer value.
    struct Recorder : ChartObserver {
        std::vector<std::string> events;
        void pointInserted(ChartSeriesId id, std::size_t position, const ChartPoint& point) override {
            events.push_back(std::to_string(static_cast<int>(id)) + "@" + std::to_string(position) + "=" +
                             std::to_string(static_cast<int>(point.y)));
        }
        void seriesCleared(ChartSeriesId id) override { events.push_back("clear" + std::to_string(static_cast<int>(id))); }
        void textChanged(ChartText, const std::string& text) override { events.push_back("text " + text); }
    } recorder;
    ChartModel chart;
    chart.addObserver(&recorder);
    // Trace: (3,1) goes in at 0, then (1,2) at 0, then the second x of 3 at 2 after the first one,
    // then (2,4) at 1. Equal x therefore goes after the points already there, and the ys read 2,
    // 4, 1, 3.
    for (const auto& [x, y] : {std::pair{3.0, 1.0}, {1.0, 2.0}, {3.0, 3.0}, {2.0, 4.0}}) {
        chart.addPoint(ChartSeriesId::Series1, {x, y, chart_colour::Black, std::nullopt});
    }
    // A NaN x or an infinite y is refused with an empty result and sends no event.
    EXPECT_FALSE(chart.addPoint(ChartSeriesId::Series1, {std::nan(""), 1.0, {}, {}}).has_value());
    EXPECT_FALSE(chart.addPoint(ChartSeriesId::Series1, {1.0, HUGE_VAL, {}, {}}).has_value());
    std::vector<double> ys;
    for (const ChartPoint& p : chart.series1().points()) ys.push_back(p.y);
    EXPECT_EQ(ys, (std::vector<double>{2, 4, 1, 3}));
    // Clearing the second series reports id 1. Setting the same text twice notifies only once.
    chart.clear(ChartSeriesId::Series2);
    chart.setText(ChartText::LeftAxisTitle, "Speed");
    chart.setText(ChartText::LeftAxisTitle, "Speed");
    EXPECT_EQ(recorder.events,
              (std::vector<std::string>{"0@0=1", "0@0=2", "0@2=3", "0@1=4", "clear1", "text Speed"}));
    // Removed before the recorder leaves scope, so the chart keeps no pointer to it.
    chart.removeObserver(&recorder);
}

class ChartCsv : public ::testing::Test {
protected:
    void SetUp() override {
        // Named by the random seed and the test's name so runs and tests don't share a folder.
        // Anything left from an earlier run is removed first.
        folder_ = fs::temp_directory_path() / ("gw_chart_csv_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                               "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    static std::string read(const fs::path& path) { return test::readText(path); }

    fs::path folder_;
};

TEST_F(ChartCsv, DynoRowsPairTorqueAndPowerInTheChosenUnits) {
    GraphFixture f(builtInRelease("7D"), 9000);
    f.graph->startUp();
    f.setThrottle(1);
    f.setTorque(200.0f);
    f.setRpm(5000.0f);
    f.tick();
    f.setTorque(210.0f);
    f.setRpm(4000.0f);
    f.tick();
    // Rows come out by ascending rpm even though 5000 was sampled first. 4000.0002 is the rpm
    // after its float round trip through the car's engine-speed field. Power is torque × rpm ×
    // 2π/60 in kW: 200 × 5000 gives 104.725.
    EXPECT_EQ(chartCsv(f.graph->chart(), chartCsvLayout(f.fields)),
              "rpm,torque_nm,power_kw\n"
              "4000.0002,210,87.96918\n"
              "5000,200,104.725204\n");

    // Switching units empties the chart, so the tick after it leaves one row. The CSV then holds
    // the header plus that row: two newlines.
    f.fields.cSi.setChecked(false);
    f.tick();
    const std::string imperial = chartCsv(f.graph->chart(), chartCsvLayout(f.fields));
    EXPECT_EQ(imperial.substr(0, imperial.find('\n')), "rpm,torque_lbft,power_bhp");
    EXPECT_EQ(std::count(imperial.begin(), imperial.end(), '\n'), 2);
}

TEST_F(ChartCsv, OtherChartsNameTheirAxesAndGiveTheGear) {
    ChartModel chart;
    chart.addPoint(ChartSeriesId::Series1, {0.25, 36.5, chart_colour::Red, 1});
    chart.addPoint(ChartSeriesId::Series1, {0.5, 40.0, chart_colour::Black, std::nullopt});
    ChartCsvLayout layout;
    layout.xQuantity = static_cast<int>(GraphQuantity::Time);
    layout.yQuantity = static_cast<int>(GraphQuantity::Speed);
    // Numbers print without trailing zeros, and a point without a gear leaves the last column
    // empty.
    EXPECT_EQ(chartCsv(chart, layout), "time_s,speed_kmh,gear\n0.25,36.5,1\n0.5,40,\n");
    // An x quantity of -1 has no name, so its column is headed plain x.
    layout.xQuantity = -1;
    layout.yQuantity = static_cast<int>(GraphQuantity::RpmDelta);
    EXPECT_EQ(chartCsv(chart, layout).substr(0, 16), "x,rpm_delta,gear");
}

TEST_F(ChartCsv, WritesTheFileWholeAndReportsWhatStopsIt) {
    ChartModel chart;
    chart.addPoint(ChartSeriesId::Series1, {1.0, 2.0, chart_colour::Black, 3});
    ChartCsvLayout layout;
    const fs::path target = folder_ / "run.csv";
    {
        std::ofstream old(target);
        old << "old content that is longer than the new one\n";
    }
    // An empty result means success. The old, longer content is fully replaced and no other file
    // is left in the folder.
    EXPECT_FALSE(writeChartCsv(target, chart, layout).has_value());
    EXPECT_EQ(read(target), "x,y,gear\n1,2,3\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);

    // Writing into a folder that doesn't exist fails, reporting the target path and a non-empty
    // reason.
    const auto missingFolder = writeChartCsv(folder_ / "missing" / "run.csv", chart, layout);
    ASSERT_TRUE(missingFolder.has_value());
    EXPECT_EQ(missingFolder->path, folder_ / "missing" / "run.csv");
    EXPECT_FALSE(missingFolder->reason.empty());

    // A target that is itself a folder fails and leaves no extra file behind.
    const auto isFolder = writeChartCsv(folder_, chart, layout);
    ASSERT_TRUE(isFolder.has_value());
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);

    // `record -o` over a file the user made read-only: refused as a value file is, protection kept.
    fs::permissions(target, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
                    fs::perm_options::replace);
    const auto readOnly = writeChartCsv(target, chart, layout);
    ASSERT_TRUE(readOnly.has_value());
    // The reason is the system's message text, and the file keeps its read-only bits.
    EXPECT_EQ(readOnly->reason, "Permission denied");
    EXPECT_EQ(fs::status(target).permissions(),
              fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
}

}  // namespace
}  // namespace gw::testing
