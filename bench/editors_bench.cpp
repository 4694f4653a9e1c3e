// The pages' Read and Write and the supervisor tick against a running gearwick-sim. A page Read takes
// one read per page of game memory it touches; compare with BM_FourRawPreads of the same run.
#include "app/app_model.h"
#include "app/application.h"
#include "editors/editor_pages.h"
#include "editors/on_track_editor.h"
#include "fields/field_sets.h"
#include "fields/on_track_fields.h"
#include "platform/fake/recording_prompter.h"
#include "platform/linux/procfs_process_list.h"
#include "bench_sim.h"
#include "platform/clock.h"
#include "platform/game_window.h"

#include <benchmark/benchmark.h>

namespace gw {
namespace {

// Attaches the app to the simulator with its player on track; tells the benchmark why not otherwise.
template <typename App>
bool attachOnTrack(App& application, AppModel& app, benchmark::State& state) {
    if (!bench::restrictToSimulator(app.gameLink(), bench::simulator({"--release", "6U", "--state", "track"}),
                                    state)) {
        return false;
    }
    application.supervisorTick();
    if (!app.mapSelected() || !app.isOnTrack()) {
        state.SkipWithError("the simulator's player is not on track");
        return false;
    }
    return true;
}

struct OnTrackPage {
    ProcfsProcessList processes;
    AppModel app{processes};
    OnTrackFields fields;
    RecordingPrompter prompter;
    OnTrackEditor editor{app, fields, prompter};

    bool attach(benchmark::State& state) { return attachOnTrack(app, app, state); }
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

// The other pages, over one set of fields as the window has them.
struct AllPages {
    ProcfsProcessList processes;
    AppModel app{processes};
    FieldSets fields;
    RecordingPrompter prompter;
    bool syncing = false;
    SeededRandom random{1};
    EditorPages pages{app, fields, prompter, syncing, random};

    bool attach(benchmark::State& state) { return attachOnTrack(app, app, state); }
};

void BM_EngineRead(benchmark::State& state) {
    AllPages all;
    if (!all.attach(state)) return;
    for (auto _ : state) all.pages.engine.readEngineValues();
}
BENCHMARK(BM_EngineRead)->Unit(benchmark::kMicrosecond);

void BM_CarTypesRead(benchmark::State& state) {
    AllPages all;
    if (!all.attach(state)) return;
    for (auto _ : state) all.pages.carTypes.readCarTypes();
}
BENCHMARK(BM_CarTypesRead)->Unit(benchmark::kMicrosecond);

void BM_DemoEnginesRead(benchmark::State& state) {
    AllPages all;
    if (!all.attach(state)) return;
    for (auto _ : state) all.pages.demoEngines.readDemoEngines();
}
BENCHMARK(BM_DemoEnginesRead)->Unit(benchmark::kMicrosecond);

void BM_DemoWheelsRead(benchmark::State& state) {
    AllPages all;
    if (!all.attach(state)) return;
    for (auto _ : state) all.pages.demoWheels.readDemoWheels();
}
BENCHMARK(BM_DemoWheelsRead)->Unit(benchmark::kMicrosecond);

// A whole supervisor tick with every continuous tweak on, as the window runs it.
void BM_SupervisorTick(benchmark::State& state) {
    RecordingPrompter prompter;
    ManualClock scheduler;
    Application application(std::make_unique<ProcfsProcessList>(), prompter, scheduler, QuickSaveFolders{},
                            std::make_unique<NoGameWindows>());
    if (!attachOnTrack(application, application.app(), state)) return;
    FieldSets& fields = application.fields();
    application.engine().readEngineValues();  // the engine freeze writes back what the game holds
    for (CheckField* box : {&fields.tweaks.cEnableABS, &fields.tweaks.cEnableTC, &fields.tweaks.cFreezeTyres,
                            &fields.tweaks.cAutoPit, &fields.tweaks.cCleanTyres, &fields.tweaks.cRepairClutch,
                            &fields.tweaks.cRepairStrutBars, &fields.tweaks.cRepairDampers,
                            &fields.tweaks.cSteeringLock, &fields.tweaks.cVTEC, &fields.engine.cEngineFreeze,
                            &fields.engine.cOverwritePower}) {
        box->setChecked(true);
    }
    for (auto _ : state) {
        application.supervisorTick();
        application.vtecTick();
    }
    state.counters["prompts"] = static_cast<double>(prompter.calls().size());
}
BENCHMARK(BM_SupervisorTick)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace gw
