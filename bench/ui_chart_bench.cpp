// The engine page's chart drawing a 2,000-point dyno run offscreen: the cost of a frame while charting
// (the points of one frame appended, drawn and put on screen) and of a frame that draws the whole
// chart again (a new scale or size) with four 2,000-point runs behind it.
#include <QApplication>

#include <benchmark/benchmark.h>

#include <memory>

#include "fields/graph_fields.h"
#include "graph/chart_model.h"
#include "graph/run_history.h"
#include "ui/chart_panel.h"
#include "ui/chart_view.h"

namespace gw {
namespace {

constexpr int kRunPoints = 2000;
// At the default 10 ms interval a 60 Hz frame takes up about two samples.
constexpr int kPointsPerFrame = 2;

double torqueAt(double rpm) { return 200.0 - (rpm - 5000.0) * (rpm - 5000.0) / 90000.0; }
double rpmOf(int i) { return 2000.0 + 5000.0 * i / (kRunPoints - 1); }

struct Rig {
    Rig() {
        fields.rgGraphType.setIndex(static_cast<int>(GraphPreset::Dyno));
        fields.cbGraphX.setIndex(static_cast<int>(GraphQuantity::Rpm));
        fields.cbGraphY.setIndex(static_cast<int>(GraphQuantity::Torque));
        chart.setText(ChartText::Title, "Driver, XR GT");
        chart.setText(ChartText::LeftAxisTitle, "Torque (Nm), Power (kW)");
        chart.setText(ChartText::BottomAxisTitle, "RPM");
        panel = std::make_unique<ChartPanel>(chart, runs, fields, nullptr);
        // The engine page's chart size.
        panel->resize(610, 470);
        panel->show();
    }
    void add(int i, double scale = 1.0) {
        const double rpm = rpmOf(i);
        const double nm = scale * torqueAt(rpm);
        chart.addPoint(ChartSeriesId::Series1, {rpm, nm, chart_colour::Blue, 4});
        chart.addPoint(ChartSeriesId::Series2, {rpm, nm * rpm / 9548.8, chart_colour::Red, 4});
    }
    void frame() {
        panel->view()->flush();
        panel->view()->repaint();
    }

    GraphFields fields;
    ChartModel chart;
    RunHistory runs;
    std::unique_ptr<ChartPanel> panel;
};

void BM_ChartFrameWhileCharting(benchmark::State& state) {
    Rig rig;
    int next = 0;
    for (auto _ : state) {
        if (next >= kRunPoints) {
            state.PauseTiming();
            rig.chart.clear(ChartSeriesId::Series1);
            rig.chart.clear(ChartSeriesId::Series2);
            rig.frame();
            next = 0;
            state.ResumeTiming();
        }
        for (int k = 0; k < kPointsPerFrame; ++k) rig.add(next++);
        rig.frame();
    }
    state.counters["whole_frames_per_run"] = benchmark::Counter(
        static_cast<double>(rig.panel->view()->fullFrames()) * kRunPoints / kPointsPerFrame /
        static_cast<double>(rig.panel->view()->frames()));
}
BENCHMARK(BM_ChartFrameWhileCharting)->Unit(benchmark::kMicrosecond);

void BM_ChartWholeFrameWithFourRunsBehind(benchmark::State& state) {
    Rig rig;
    for (int run = 0; run < 4; ++run) {
        Run kept;
        kept.layout = {true, true, static_cast<int>(GraphQuantity::Rpm), static_cast<int>(GraphQuantity::Torque)};
        for (int i = 0; i < kRunPoints; ++i) {
            const double rpm = rpmOf(i);
            const double nm = (0.9 + 0.03 * run) * torqueAt(rpm);
            kept.series1.push_back({rpm, nm, {}, {}});
            kept.series2.push_back({rpm, nm * rpm / 9548.8, {}, {}});
        }
        rig.runs.keep(kept);
    }
    for (int i = 0; i < kRunPoints; ++i) rig.add(i, 1.05);
    rig.frame();
    int width = 610;
    for (auto _ : state) {
        // A new size draws everything again, as a new scale does.
        width = width == 610 ? 611 : 610;
        rig.panel->resize(width, 470);
        rig.frame();
    }
}
BENCHMARK(BM_ChartWholeFrameWithFourRunsBehind)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace gw

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
