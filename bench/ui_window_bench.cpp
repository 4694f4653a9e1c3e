// The window on the engine page while the demo's dyno pull charts, offscreen: what one second of it
// costs the process (the 10 ms sampler, the live data, the chart's frames, the supervisor) as the
// share of one core, and how closely the graph timer keeps its interval meanwhile.
#include <QApplication>
#include <QElapsedTimer>
#include <QTabWidget>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <memory>
#include <vector>

#include "app/application.h"
#include "platform/fake/recording_prompter.h"
#include "platform/process_list.h"
#include "support/sim_process.h"
#include "ui/main_window.h"
#include "ui/qt_scheduler.h"

namespace gw {
namespace {

// Process CPU time of all its threads, in seconds; the benchmark subtracts two readings to get the
// CPU spent over one wall-clock second.
double processSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// This benchmark starts its own simulator with the dyno drive rather than sharing one through
// bench::simulator, so it lives only for this benchmark.
void BM_WindowChartingSecond(benchmark::State& state) {
    testing::SimProcess sim({"--release", "7D", "--state", "track", "--drive", "dyno"});
    if (!sim.ready()) {
        state.SkipWithError("gearwick-sim did not start");
        return;
    }
    RecordingPrompter prompter;
    QtScheduler scheduler;
    Application model(makeSystemProcessList(), prompter, scheduler, QuickSaveFolders{});
    model.app().gameLink().restrictTo(static_cast<ProcessId>(sim.pid()));
    MainWindow window(model, std::filesystem::path());
    window.show();
    window.findChild<QTabWidget*>(QStringLiteral("JvPageControl"))->setCurrentIndex(1);
    window.supervisorTick();
    GraphFields& graph = model.fields().graph;
    // Every sample charts, whatever the pull does, and nothing stops it.
    for (CheckField* box : {&graph.cGraphStopRPM, &graph.cGraphStopDecel, &graph.cGraphStopBrake,
                            &graph.cGraphStartGas}) {
        box->setChecked(false);
    }
    graph.cGraphStartRPM.setChecked(true);
    graph.veGraphStartRPM.setValue(0);
    graph.seGraphReadInterval.setValue(10);
    graph.cGraphReading.setChecked(true);

    std::vector<double> intervals;
    QElapsedTimer clock;
    double last = -1.0;
    double cpu = 0.0;
    double wall = 0.0;
    for (auto _ : state) {
        // Reading is turned back on if it went off during the last second, so every timed second
        // samples.
        if (!graph.cGraphReading.checked()) graph.cGraphReading.setChecked(true);
        const std::size_t pointsBefore = model.graph().chart().series1().size();
        clock.start();
        const double cpuStart = processSeconds();
        std::size_t seen = pointsBefore;
        while (clock.elapsed() < 1000) {
            // Waits at most 5 ms for events, so the chart's point count is polled at least that
            // often.
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
            const std::size_t now = model.graph().chart().series1().size();
            // A shorter series means a reset emptied the chart, so new points are counted from
            // zero.
            if (now < seen) seen = 0;
            if (now != seen) {
                const double at = static_cast<double>(clock.nsecsElapsed()) * 1e-6;
                // Points that arrived between two polls share the gap evenly: three new points 24
                // ms after the last change count as three 8 ms intervals.
                if (last >= 0.0 && at > last) intervals.push_back((at - last) / static_cast<double>(now - seen));
                last = at;
                seen = now;
            }
        }
        cpu += processSeconds() - cpuStart;
        wall += static_cast<double>(clock.nsecsElapsed()) * 1e-9;
        // The gap across the reset and the next iteration's start is not counted.
        last = -1.0;
        // The reset happens outside the one-second window, so its cost does not land in the
        // measured time.
        if (model.graph().chart().series1().size() > 3000) model.run(UiAction::ResetGraph);
    }
    graph.cGraphReading.setChecked(false);
    // Five iterations that spend 0.5 s of CPU over 5.0 s of wall time give 10; with several
    // threads busy this can pass 100.
    state.counters["cpu_percent"] = wall > 0.0 ? 100.0 * cpu / wall : 0.0;
    if (!intervals.empty()) {
        std::sort(intervals.begin(), intervals.end());
        // With 450 intervals this picks index 445; the min keeps one interval at index 0.
        state.counters["sample_p99_ms"] = intervals[std::min(intervals.size() - 1, intervals.size() * 99 / 100)];
        state.counters["samples"] = static_cast<double>(intervals.size());
    }
}
BENCHMARK(BM_WindowChartingSecond)->Iterations(5)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace gw
