// The engine page's chart drawn on its own: one scale for both dyno curves, axes of short runs that
// start at zero, frames that draw only what is new, and the dyno sheet drawn without a window.
#include <QHeaderView>
#include <QScrollBar>
#include <QImage>
#include <QProcess>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "graph/dyno_units.h"
#include "ui/chart_export.h"
#include "ui/chart_panel.h"
#include "ui/chart_view.h"
#include "ui/runs_table.h"
#include "ui/ui_test_support.h"

namespace gw::test {
namespace {

namespace fs = std::filesystem;

// Builds a ChartPanel over its own chart, run history and graph fields. The preset and the
// matching axis quantities are set before the panel is made: Dyno plots torque against RPM, and
// any other preset plots speed against time. application() runs first, so widgets can be created.
struct ChartRig {
    explicit ChartRig(GraphPreset preset = GraphPreset::Dyno) {
        application();
        fields.rgGraphType.setIndex(static_cast<int>(preset));
        fields.cbGraphX.setIndex(static_cast<int>(preset == GraphPreset::Dyno ? GraphQuantity::Rpm : GraphQuantity::Time));
        fields.cbGraphY.setIndex(static_cast<int>(preset == GraphPreset::Dyno ? GraphQuantity::Torque : GraphQuantity::Speed));
        panel = std::make_unique<ChartPanel>(chart, runs, fields, nullptr);
        // A fixed 620 by 480 size makes pixel positions repeatable.
        panel->resize(620, 480);
        panel->show();
    }
    // The demo car's dyno curve: 200 Nm at 5000 RPM, about 120 kW at 6300.
    void dynoPoint(double rpm) {
        // A parabola with its 200 Nm peak at 5000 RPM. At 4000 RPM it gives 200 - 1,000,000 /
        // 90000 = 188.89, a value checked below.
        const double nm = 200.0 - (rpm - 5000.0) * (rpm - 5000.0) / 90000.0;
        chart.addPoint(ChartSeriesId::Series1, {rpm, nm, chart_colour::Blue, std::nullopt});
        // Power in kW is torque times RPM divided by 9548.8. At 6300 RPM the torque is 200 -
        // 1,690,000 / 90000 = 181.22 Nm, which gives 119.56 kW.
        chart.addPoint(ChartSeriesId::Series2, {rpm, nm * rpm / 9548.8, chart_colour::Red, std::nullopt});
    }
    ChartView& view() { return *panel->view(); }

    GraphFields fields;
    ChartModel chart;
    RunHistory runs;
    std::unique_ptr<ChartPanel> panel;
};

// The colour drawn near a point, found within a few pixels (the pen is 2 px wide).
bool drawnNear(const QImage& image, QPointF at, bool (*wanted)(QColor)) {
    // Searches a 7 by 7 block around the rounded point and skips pixels outside the image, so
    // points near an edge are never read out of range.
    for (int dy = -3; dy <= 3; ++dy) {
        for (int dx = -3; dx <= 3; ++dx) {
            const QPoint p(qRound(at.x()) + dx, qRound(at.y()) + dy);
            if (image.rect().contains(p) && wanted(image.pixelColor(p))) return true;
        }
    }
    return false;
}
// Loose thresholds let a shaded pixel still count as the series colour.
bool reddish(QColor c) { return c.red() > 180 && c.green() < 90 && c.blue() < 90; }
bool bluish(QColor c) { return c.blue() > 180 && c.red() < 90 && c.green() < 90; }

TEST(ChartView, TorqueAndPowerAreDrawnOnTheOneLeftScale) {
    ChartRig rig;
    for (double rpm = 2000.0; rpm <= 7000.0; rpm += 50.0) rig.dynoPoint(rpm);
    rig.view().flush();
    const AxisScale& left = rig.view().leftScale();
    // At 2000 RPM the torque is 100 Nm and the power about 21 kW, so one scale covering both
    // curves must span at least 60 to 200.
    EXPECT_LE(left.low, 60.0);
    EXPECT_GE(left.high, 200.0);
    const QImage image = rig.view().grab().toImage();
    // 120 kW is drawn where the left axis reads 120, not where another scale would put it.
    EXPECT_TRUE(drawnNear(image, rig.view().pixelOf(6300.0, 119.56), reddish));
    // 239 is about twice 119.56, so no red there shows that power is not drawn on a scale of its
    // own.
    EXPECT_FALSE(drawnNear(image, rig.view().pixelOf(6300.0, 239.0), reddish));
    EXPECT_TRUE(drawnNear(image, rig.view().pixelOf(4000.0, 188.89), bluish));
}

TEST(ChartView, AShortRunOfTimeAndSpeedStartsItsAxesAtZeroWithDistinctLabels) {
    ChartRig rig(GraphPreset::Acceleration);
    // Four points from 0 to 0.03 s and from 146 down to 145.1 km/h give tiny ranges that test the
    // zero start and label rounding.
    for (int i = 0; i <= 3; ++i) rig.chart.addPoint(ChartSeriesId::Series1, {i * 0.01, 146.0 - i * 0.3, chart_colour::Red, 1});
    rig.view().flush();
    for (const AxisScale* scale : {&rig.view().bottomScale(), &rig.view().leftScale()}) {
        EXPECT_GE(scale->low, 0.0);
        std::vector<std::string> labels;
        for (const double tick : scale->ticks()) labels.push_back(scale->label(tick));
        // The set of labels is as large as the list only if no two tick labels are the same.
        EXPECT_EQ(std::set<std::string>(labels.begin(), labels.end()).size(), labels.size());
    }
}

TEST(ChartView, FramesAppendNewSegmentsAndDrawTheWholeChartOnlyWhenTheScaleChanges) {
    ChartRig rig;
    // A run behind sets the scale the new run stays inside.
    gw::Run behind;
    behind.layout = {true, true, 2, 5};
    // The kept run spans 2000 to 7000 RPM and 10 to 200 Nm, so the new points at 150 Nm from 2010
    // to 6980 RPM fall within its scale.
    behind.series1 = {{2000.0, 10.0, {}, {}}, {7000.0, 200.0, {}, {}}};
    rig.runs.keep(behind);
    rig.view().flush();
    const std::size_t whole = rig.view().fullFrames();
    // About 498 points, each followed by a flush, so each frame adds one segment.
    for (double rpm = 2010.0; rpm < 6990.0; rpm += 10.0) {
        rig.chart.addPoint(ChartSeriesId::Series1, {rpm, 150.0, chart_colour::Blue, std::nullopt});
        rig.view().flush();
    }
    EXPECT_GT(rig.view().frames(), 400u);
    // fullFrames counts whole redraws; it is unchanged, so every one of those frames only
    // appended.
    EXPECT_EQ(rig.view().fullFrames(), whole);
    // A point beyond the scale widens it: one whole frame.
    rig.dynoPoint(9000.0);
    rig.view().flush();
    EXPECT_EQ(rig.view().fullFrames(), whole + 1);
}

class ChartExport : public ::testing::Test {
protected:
    void SetUp() override {
        application();
        // The process id keeps this folder apart from the folders of other test processes running
        // at the same time.
        folder_ = fs::temp_directory_path() / ("gw_chart_export_" + std::to_string(QCoreApplication::applicationPid()));
        fs::create_directories(folder_);
        // "before" and "after" hold the same curve in 100 RPM steps from 2000 to 7000, with
        // "after" scaled by 1.08.
        for (const auto& [name, scale] : {std::pair{"before", 1.0}, std::pair{"after", 1.08}}) {
            std::ofstream file(folder_ / (std::string(name) + ".csv"));
            file << "rpm,torque_nm,power_kw\n";
            for (double rpm = 2000.0; rpm <= 7000.0; rpm += 100.0) {
                const double nm = scale * (200.0 - (rpm - 5000.0) * (rpm - 5000.0) / 90000.0);
                file << rpm << ',' << nm << ',' << nm * rpm / 9548.8 << '\n';
            }
        }
        // notes.csv has a header other than the run header, for the refusal checks.
        std::ofstream(folder_ / "notes.csv") << "name,value\nbaseline,1\n";
    }
    void TearDown() override { fs::remove_all(folder_); }
    QString file(const char* name) const { return QString::fromStdString((folder_ / name).string()); }
    fs::path folder_;
};

TEST_F(ChartExport, TwoRunsMakeAPictureOfTheChartsSizeAndANonRunIsRefused) {
    // An empty string from exportChart means success; otherwise the string holds the reason.
    EXPECT_EQ(exportChart(file("sheet.png"), {file("before.csv"), file("after.csv")}), "");
    const QImage sheet(file("sheet.png"), "PNG");
    EXPECT_EQ(sheet.size(), kExportChartSize);
    // A single run is enough, and the file is read back as BMP.
    EXPECT_EQ(exportChart(file("sheet.bmp"), {file("before.csv")}), "");
    EXPECT_EQ(QImage(file("sheet.bmp"), "BMP").size(), kExportChartSize);

    const std::string refused = exportChart(file("bad.png"), {file("before.csv"), file("notes.csv")});
    EXPECT_NE(refused.find("notes.csv is not a run: its first line is not the header of a chart"), std::string::npos)
        << refused;
    // A refused export leaves no output file.
    EXPECT_FALSE(fs::exists(folder_ / "bad.png"));
}

TEST_F(ChartExport, TheProgramDrawsTheSheetAndExitsOneWithTheReasonForABadRun) {
    QProcess program;
    // The built program runs with --export-chart, then the output path, then the run files.
    program.start(QStringLiteral(GW_GEARWICK_PATH),
                  {QStringLiteral("--export-chart"), file("sheet.png"), file("before.csv"), file("after.csv")});
    // Allows up to 60 s for the program to finish.
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    EXPECT_EQ(QImage(file("sheet.png")).size(), kExportChartSize);

    program.start(QStringLiteral(GW_GEARWICK_PATH), {QStringLiteral("--export-chart"), file("bad.png"), file("notes.csv")});
    ASSERT_TRUE(program.waitForFinished(60000));
    // A bad run gives exit code 1 and the reason on standard error.
    EXPECT_EQ(program.exitCode(), 1);
    EXPECT_TRUE(program.readAllStandardError().contains("is not a run"));
}

TEST(ChartPanel, KeptRunsAreListedWithPeaksAndTheirChangeAndShowInTheImage) {
    ChartRig rig;
    // The second run is 6% higher, so its peak torque is 200 * 1.06 = 212 Nm at 5000 RPM.
    for (const double scale : {1.0, 1.06}) {
        gw::Run run;
        run.layout = {true, true, 2, 5};
        for (double rpm = 2000.0; rpm <= 7000.0; rpm += 100.0) {
            const double nm = scale * (200.0 - (rpm - 5000.0) * (rpm - 5000.0) / 90000.0);
            run.series1.push_back({rpm, nm, chart_colour::Blue, std::nullopt});
            run.series2.push_back({rpm, nm * rpm / 9548.8, chart_colour::Red, std::nullopt});
        }
        rig.runs.keep(run);
    }
    QTableWidget& table = *rig.panel->table();
    ASSERT_EQ(table.rowCount(), 2);
    EXPECT_EQ(table.item(1, 1)->text(), "Run 2");
    EXPECT_EQ(table.item(1, 2)->text(), "2000-7000");
    EXPECT_EQ(table.item(1, 3)->text(), "212 Nm @ 5000 RPM");
    // The change is measured from the first run: 212 - 200 = +12 Nm, and 6% of the 119.56 kW peak
    // at 6300 RPM is 7.2, shown as +7 kW.
    EXPECT_EQ(table.item(1, 5)->text(), "+12 Nm, +7 kW");
    table.item(0, 1)->setText("baseline");
    // Row 0 is the kept run with id 1. Editing its name cell renames the run, and unchecking its
    // column 0 hides it.
    EXPECT_EQ(rig.runs.find(1)->name, "baseline");
    table.item(0, 0)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(rig.runs.find(1)->visible);
    // The exported image has the panel's size.
    EXPECT_EQ(rig.panel->image().size(), rig.panel->size());
}

TEST(ChartPanel, ANewRunIsScrolledToAndTheSheetHoldsTheWholeTable) {
    ChartRig rig;
    rig.panel->show();
    gw::Run loaded;
    loaded.layout = {true, true, 2, 5};
    loaded.name = "baseline";
    loaded.series1 = {{2000.0, 150.0, chart_colour::Blue, std::nullopt}, {6000.0, 160.0, chart_colour::Blue, std::nullopt}};
    loaded.series2 = {{2000.0, 31.0, chart_colour::Red, std::nullopt}, {6000.0, 100.0, chart_colour::Red, std::nullopt}};
    rig.runs.keep(loaded);
    QTableWidget& table = *rig.panel->table();
    table.selectRow(0);
    for (int i = 0; i < 9; ++i) {
        gw::Run recorded = loaded;
        // With the name cleared, each copy counts as a recorded run and gets a number.
        recorded.name.clear();
        rig.runs.keep(recorded);
    }
    ASSERT_EQ(table.rowCount(), 10);
    EXPECT_EQ(table.item(1, 1)->text(), "Run 1") << "a loaded run uses up no number";
    EXPECT_EQ(table.item(9, 1)->text(), "Run 9");
    // Lets the table handle pending events before the scroll bar is read.
    QApplication::processEvents();
    ASSERT_GT(table.verticalScrollBar()->maximum(), 0) << "more runs than rows";
    EXPECT_EQ(table.verticalScrollBar()->value(), table.verticalScrollBar()->maximum()) << "scrolled to the new run";
    EXPECT_EQ(table.horizontalHeaderItem(4)->text(), "Max kW");

    const QImage sheet = rig.panel->image();
    EXPECT_EQ(sheet.width(), rig.panel->width());
    // Header height plus the full length of all rows, so the sheet must be tall enough to hold
    // every row without scrolling.
    const int rows = table.horizontalHeader()->height() + table.verticalHeader()->length();
    EXPECT_GE(sheet.height(), rig.panel->view()->height() + rows) << "every row is on the sheet, not a scroll bar";
}

}  // namespace
}  // namespace gw::test
