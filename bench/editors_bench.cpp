// The pages' Read and Write and the supervisor tick against a running gearwick-sim. A page Read takes
// one read per page of game memory it touches; compare with BM_FourRawPreads of the same run.
#include "app/app_model.h"
#include "editors/editor_pages.h"
#include "editors/on_track_editor.h"
#include "fields/field_sets.h"
#include "fields/on_track_fields.h"
#include "hotkeys/game_messenger.h"
#include "platform/fake/recording_prompter.h"
#include "tweaks/car_maintenance.h"
#include "tweaks/freeze_car_code.h"
#include "tweaks/patch_toggles.h"
#include "tweaks/syncing_from_game.h"
#include "tweaks/upkeep_tick.h"
#include "tweaks/vtec.h"
#include "platform/linux/procfs_process_list.h"
#include "support/sim_process.h"

#include <benchmark/benchmark.h>

namespace gw {
namespace {

testing::SimProcess& onTrackSim() {
    static testing::SimProcess process({"--release", "6U", "--state", "track"});
    return process;
}

// Attaches the app to the simulator with its player on track; tells the benchmark why not otherwise.
bool attachOnTrack(AppModel& app, benchmark::State& state) {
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

struct OnTrackPage {
    ProcfsProcessList processes;
    AppModel app{processes};
    OnTrackFields fields;
    RecordingPrompter prompter;
    OnTrackEditor editor{app, fields, prompter};

    bool attach(benchmark::State& state) { return attachOnTrack(app, state); }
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

    bool attach(benchmark::State& state) { return attachOnTrack(app, state); }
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

struct DroppedMessages final : GameMessenger {
    void showGameMessage(std::string_view) override {}
};

// A whole supervisor tick with every continuous tweak on, wired as the window wires its steps.
void BM_SupervisorTick(benchmark::State& state) {
    AllPages all;
    SyncingFromGame syncing;
    DroppedMessages messages;
    FreezeCarCode freezeCode;
    TweakFields& tweaks = all.fields.tweaks;
    PatchToggles toggles{all.app, tweaks, syncing};
    CarMaintenance maintenance{all.app, tweaks, syncing, messages, all.prompter, freezeCode};
    Vtec vtec{all.app, tweaks, {}};
    all.app.addTickStep(TickPhase::EveryTick, [&] {
        toggles.applyAssists();
        all.pages.engine.freezeTick();
    });
    all.app.addTickStep(TickPhase::OnTrack, [&] {
        if (runOnTrackUpkeep(all.app, tweaks, toggles, maintenance)) all.pages.engine.powerTick();
    });
    if (!all.attach(state)) return;
    all.pages.engine.readEngineValues();  // the engine freeze writes back what the game holds
    for (CheckField* box : {&tweaks.cEnableABS, &tweaks.cEnableTC, &tweaks.cFreezeTyres, &tweaks.cAutoPit,
                            &tweaks.cCleanTyres, &tweaks.cRepairClutch, &tweaks.cRepairStrutBars,
                            &tweaks.cRepairDampers, &tweaks.cSteeringLock, &tweaks.cVTEC,
                            &all.fields.engine.cEngineFreeze, &all.fields.engine.cOverwritePower}) {
        box->setChecked(true);
    }
    for (auto _ : state) {
        all.app.supervisorTick();
        vtec.tick();
    }
    state.counters["prompts"] = static_cast<double>(all.prompter.calls().size());
}
BENCHMARK(BM_SupervisorTick)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace gw
