// The on-track page's Read and Write against a running gearwick-sim: some 190 values, each through its
// own pointer chain, plus the skid-mark protection change. The target is under 5 ms each.
#include "app/app_model.h"
#include "editors/on_track_editor.h"
#include "fields/on_track_fields.h"
#include "platform/fake/recording_prompter.h"
#include "platform/linux/procfs_process_list.h"
#include "support/sim_process.h"

#include <benchmark/benchmark.h>

namespace gw {
namespace {

testing::SimProcess& onTrackSim() {
    static testing::SimProcess process({"--release", "6U", "--state", "track"});
    return process;
}

struct OnTrackPage {
    ProcfsProcessList processes;
    AppModel app{processes};
    OnTrackFields fields;
    RecordingPrompter prompter;
    OnTrackEditor editor{app, fields, prompter};

    bool attach(benchmark::State& state) {
        if (!onTrackSim().ready()) {
            state.SkipWithError("gearwick-sim did not start");
            return false;
        }
        app.gameLink().restrictTo(static_cast<ProcessId>(onTrackSim().pid()));
        app.supervisorTick();
        if (!app.mapSelected() || !app.isOnTrack()) {
            state.SkipWithError("the simulator's player is not on track");
            return false;
        }
        return true;
    }
};

void BM_OnTrackRead(benchmark::State& state) {
    OnTrackPage page;
    if (!page.attach(state)) return;
    for (auto _ : state) page.editor.readOnTrackValues();
    state.counters["values"] = static_cast<double>(page.fields.fields().size());
}
BENCHMARK(BM_OnTrackRead)->Unit(benchmark::kMillisecond);

void BM_OnTrackWrite(benchmark::State& state) {
    OnTrackPage page;
    if (!page.attach(state)) return;
    page.editor.readOnTrackValues();  // writes back what the game holds
    for (auto _ : state) page.editor.writeOnTrackValues();
}
BENCHMARK(BM_OnTrackWrite)->Unit(benchmark::kMillisecond);

// What the window's Write button costs: the running and on-track checks (a discovery) come on top.
void BM_OnTrackWriteClick(benchmark::State& state) {
    OnTrackPage page;
    if (!page.attach(state)) return;
    page.editor.readOnTrackValues();
    for (auto _ : state) page.editor.sbWriteOTClick();
}
BENCHMARK(BM_OnTrackWriteClick)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace gw
