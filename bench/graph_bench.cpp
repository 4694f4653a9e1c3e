// The graph sampler against gearwick-sim: the cost of one tick (reading the live values through the
// game link, the start and stop tests and a dyno point), and how closely a 10 ms graph timer keeps
// its interval on a real clock over ten seconds.
#include "app/app_model.h"
#include "fields/engine_fields.h"
#include "fields/graph_fields.h"
#include "fields/tweak_fields.h"
#include "graph/graph.h"
#include "graph/run_loop.h"
#include "graph/stopwatch.h"
#include "platform/process_list.h"
#include "bench_sim.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <vector>

namespace gw {
namespace {

// A simulator in a dyno pull, attached like the window attaches, with the dyno preset applied and
// no stop condition, so every tick samples.
struct GraphRig {
    GraphRig() : processes(makeSystemProcessList()), app(*processes) {
        app.gameLink().restrictTo(static_cast<ProcessId>(sim.pid()));
        app.supervisorTick();
        redline.seRedline.setValue(7000);
        graph = std::make_unique<Graph>(app, fields, redline.seRedline, tweaks.cFreezeCar, loop, loop,
                                        [](const std::string&) {});
        graph->startUp();
        for (CheckField* box : {&fields.cGraphStopRPM, &fields.cGraphStopDecel, &fields.cGraphStopBrake,
                                &fields.cGraphStartGas}) {
            box->setChecked(false);
        }
        // Samples whatever the pedals do.
        fields.cGraphStartRPM.setChecked(true);
        fields.veGraphStartRPM.setValue(0);
    }
    bool ready() const { return app.running() && app.release().has_value(); }

    testing::SimProcess& sim = bench::simulator({"--release", "7D", "--drive", "dyno"});
    std::unique_ptr<ProcessList> processes;
    AppModel app;
    RunLoop loop;
    GraphFields fields;
    EngineFields redline;
    TweakFields tweaks;
    std::unique_ptr<Graph> graph;
};

void BM_SamplerTick(benchmark::State& state) {
    GraphRig rig;
    if (!rig.ready()) {
        state.SkipWithError("gearwick-sim did not start");
        return;
    }
    for (auto _ : state) {
        rig.graph->sampler().tick();
        if (rig.graph->chart().series1().size() >= 4000) {
            state.PauseTiming();
            rig.graph->sbResetClick();
            state.ResumeTiming();
        }
    }
    state.counters["points"] = static_cast<double>(rig.graph->chart().series1().size());
}
BENCHMARK(BM_SamplerTick)->Unit(benchmark::kMicrosecond);

void BM_GraphTimerInterval10ms(benchmark::State& state) {
    GraphRig rig;
    if (!rig.ready()) {
        state.SkipWithError("gearwick-sim did not start");
        return;
    }
    std::vector<double> intervals;
    for (auto _ : state) {
        Stopwatch stopwatch(rig.loop);
        std::vector<std::chrono::nanoseconds> at;
        at.reserve(1100);
        GraphFields fields;
        fields.seGraphReadInterval.setValue(10);
        GraphTimer timer(fields, rig.loop, rig.loop, [&] {
            at.push_back(stopwatch.elapsed());
            rig.graph->sampler().tick();
        });
        stopwatch.restart();
        fields.cGraphReading.setChecked(true);
        rig.loop.runUntil({}, rig.loop.now() + std::chrono::seconds(10));
        fields.cGraphReading.setChecked(false);
        for (std::size_t i = 1; i < at.size(); ++i) {
            intervals.push_back(std::chrono::duration<double, std::milli>(at[i] - at[i - 1]).count());
        }
    }
    if (intervals.empty()) return;
    std::sort(intervals.begin(), intervals.end());
    const double mean = std::accumulate(intervals.begin(), intervals.end(), 0.0) / static_cast<double>(intervals.size());
    const std::size_t p99 = std::min(intervals.size() - 1, intervals.size() * 99 / 100);
    state.counters["ticks"] = static_cast<double>(intervals.size() + 1);
    state.counters["mean_ms"] = mean;
    state.counters["p99_ms"] = intervals[p99];
    state.counters["max_ms"] = intervals.back();
}
BENCHMARK(BM_GraphTimerInterval10ms)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace gw
