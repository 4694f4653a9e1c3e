// The supervisor tick of the Windows build against gearwick-sim.exe with its player on track and every
// continuous tweak on, as the window runs it. Under Wine each ReadProcessMemory is a round trip through
// the Wine server, so what a tick costs there is how many calls it makes. Measured, not asserted: the
// figures go to the test's output.
#include <winsock2.h>

#include "app/application.h"
#include "fields/check_field.h"
#include "fields/field_sets.h"
#include "platform/clock.h"
#include "platform/fake/recording_prompter.h"
#include "platform/game_window.h"
#include "platform/windows/handle_memory.h"
#include "platform/windows/toolhelp_process_list.h"
#include "windows/win_process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace gw {
namespace {

using testing::SimProcess;

std::uint64_t gameCalls(const AppModel& app) {
    const auto* memory = dynamic_cast<const win::HandleMemory*>(app.gameLink().memory().memory());
    return memory != nullptr ? memory->calls() : 0;
}

TEST(SupervisorTickUnderWine, SteadyTickWithEveryContinuousTweakOn) {
    SimProcess sim({"--release", "6U", "--state", "track"});
    ASSERT_TRUE(sim.ready());
    RecordingPrompter prompter;
    ManualClock scheduler;
    Application application(std::make_unique<win::ToolhelpProcessList>(), prompter, scheduler, QuickSaveFolders{},
                            std::make_unique<NoGameWindows>());
    application.app().gameLink().restrictTo(static_cast<ProcessId>(sim.pid()));
    application.supervisorTick();
    ASSERT_TRUE(application.app().mapSelected());
    ASSERT_TRUE(application.app().isOnTrack());

    FieldSets& fields = application.fields();
    application.engine().readEngineValues();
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

    using Clock = std::chrono::steady_clock;
    constexpr int kTicks = 40;
    std::vector<double> millis;
    const std::uint64_t callsBefore = gameCalls(application.app());
    for (int i = 0; i < kTicks; ++i) {
        const auto start = Clock::now();
        application.supervisorTick();
        application.vtecTick();
        millis.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    const double calls = static_cast<double>(gameCalls(application.app()) - callsBefore) / kTicks;
    std::sort(millis.begin(), millis.end());
    const double median = millis[millis.size() / 2];
    std::printf("[ figures  ] steady supervisor tick under Wine: median %.2f ms, slowest %.2f ms, %.1f game calls\n",
                median, millis.back(), calls);
    RecordProperty("tick_median_ms", std::to_string(median));
    RecordProperty("tick_game_calls", std::to_string(calls));
    EXPECT_TRUE(prompter.calls().empty());
    EXPECT_GT(calls, 0.0);
}

}  // namespace
}  // namespace gw
