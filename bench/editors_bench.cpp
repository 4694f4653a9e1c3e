// The pages' Read and Write and the supervisor tick against a running gearwick-sim. A page Read takes
// one read per page of game memory it touches, a Write as much and one call per run of bytes that
// differ; compare with BM_FourRawPreads of the same run. "accesses" counts the calls the game's memory
// served per iteration.
#include "app/app_model.h"
#include "app/application.h"
#include "editors/editor_pages.h"
#include "editors/on_track_editor.h"
#include "fields/check_field.h"
#include "fields/choice_field.h"
#include "fields/colour_field.h"
#include "fields/field_sets.h"
#include "fields/float_field.h"
#include "fields/int_field.h"
#include "fields/on_track_fields.h"
#include "platform/fake/recording_prompter.h"
#include "platform/linux/proc_mem_file.h"
#include "platform/linux/procfs_process_list.h"
#include "bench_sim.h"
#include "platform/clock.h"
#include "platform/game_window.h"

#include <benchmark/benchmark.h>

namespace gw {
namespace {

const std::vector<std::string> kOnTrackSim = {"--release", "6U", "--state", "track"};

// Attaches the app to the simulator with its player on track; tells the benchmark why not otherwise.
template <typename App>
bool attachOnTrack(App& application, AppModel& app, benchmark::State& state,
                   const std::vector<std::string>& simArgs = kOnTrackSim) {
    if (!bench::restrictToSimulator(app.gameLink(), bench::simulator(simArgs), state)) {
        return false;
    }
    application.supervisorTick();
    if (!app.mapSelected() || !app.isOnTrack()) {
        state.SkipWithError("the simulator's player is not on track");
        return false;
    }
    return true;
}

// The pread and pwrite calls the game's memory has served so far.
std::uint64_t gameCalls(const AppModel& app) {
    const auto* file = dynamic_cast<const ProcMemFile*>(app.gameLink().memory().memory());
    return file != nullptr ? file->calls() : 0;
}

void countAccesses(benchmark::State& state, std::uint64_t calls) {
    state.counters["accesses"] =
        benchmark::Counter(static_cast<double>(calls), benchmark::Counter::kAvgIterations);
}

// Every value of the page changed from what the last Write put in, each within its field's limits:
// floats and integers moved by one, boxes flipped, choices moved on, colours inverted.
void changeEveryValue(OnTrackFields& fields) {
    for (Field* field : fields.fields()) {
        if (auto* value = field->as<FloatField>()) {
            const double moved = value->value() + 1.0;
            value->setValue(value->maximum() && moved > *value->maximum() ? value->value() - 1.0 : moved);
        } else if (auto* box = field->as<CheckField>()) {
            box->toggle();
        } else if (auto* choice = field->as<ChoiceField>()) {
            if (choice->count() > 0) choice->setIndex((choice->index() + 1) % choice->count());
        } else if (auto* number = field->as<IntField>()) {
            const int moved = number->value() + 1;
            number->setValue(number->maximum() && moved > *number->maximum() ? number->value() - 1 : moved);
        } else if (auto* colour = field->as<ColourField>()) {
            colour->setColour(colour->colour() ^ 0xFFFFFF);
        }
    }
}

struct OnTrackPage {
    ProcfsProcessList processes;
    AppModel app{processes};
    OnTrackFields fields;
    RecordingPrompter prompter;
    OnTrackEditor editor{app, fields, prompter};

    bool attach(benchmark::State& state, const std::vector<std::string>& simArgs = kOnTrackSim) {
        return attachOnTrack(app, app, state, simArgs);
    }
};

void BM_OnTrackRead(benchmark::State& state) {
    OnTrackPage page;
    if (!page.attach(state)) return;
    for (auto _ : state) page.editor.readOnTrackValues();
    state.counters["values"] = static_cast<double>(page.fields.fields().size());
}
BENCHMARK(BM_OnTrackRead)->Unit(benchmark::kMillisecond);

// A page the game holds already: the Write only looks.
void BM_OnTrackWrite(benchmark::State& state) {
    OnTrackPage page;
    if (!page.attach(state)) return;
    page.editor.readOnTrackValues();  // writes back what the game holds
    const std::uint64_t calls = gameCalls(page.app);
    for (auto _ : state) page.editor.writeOnTrackValues();
    countAccesses(state, gameCalls(page.app) - calls);
}
BENCHMARK(BM_OnTrackWrite)->Unit(benchmark::kMillisecond);

// A page where every value differs from the game's. The simulator runs for this benchmark alone (its
// car ends up far from any real one).
void BM_OnTrackWriteEveryValueDiffers(benchmark::State& state) {
    OnTrackPage page;
    if (!page.attach(state, {"--release", "6U", "--state", "track", "--name", "Changed"})) return;
    const std::uint64_t calls = gameCalls(page.app);
    for (auto _ : state) {
        state.PauseTiming();
        changeEveryValue(page.fields);
        state.ResumeTiming();
        page.editor.writeOnTrackValues();
    }
    countAccesses(state, gameCalls(page.app) - calls);
}
BENCHMARK(BM_OnTrackWriteEveryValueDiffers)->Unit(benchmark::kMillisecond);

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
    // The first tick puts the tweaks' values in; from then on the game holds them.
    application.supervisorTick();
    application.vtecTick();
    const std::uint64_t calls = gameCalls(application.app());
    for (auto _ : state) {
        application.supervisorTick();
        application.vtecTick();
    }
    countAccesses(state, gameCalls(application.app()) - calls);
    state.counters["prompts"] = static_cast<double>(prompter.calls().size());
}
BENCHMARK(BM_SupervisorTick)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace gw
