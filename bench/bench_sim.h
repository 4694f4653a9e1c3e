// The simulator the benchmarks run against: one process per set of arguments, started on first use and
// kept for the whole run, and the one way a benchmark attaches to it or says why it cannot.
#pragma once

#include "game/game_link.h"
#include "support/sim_process.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace gw::bench {

inline testing::SimProcess& simulator(const std::vector<std::string>& args) {
    static std::map<std::vector<std::string>, std::unique_ptr<testing::SimProcess>> running;
    auto& process = running[args];
    if (!process) process = std::make_unique<testing::SimProcess>(args);
    return *process;
}

// Makes `link` take only the simulator as the game; false (the benchmark skipped with the reason) when
// the simulator did not start.
inline bool restrictToSimulator(GameLink& link, testing::SimProcess& sim, benchmark::State& state) {
    if (!sim.ready()) {
        state.SkipWithError("gearwick-sim did not start");
        return false;
    }
    link.restrictTo(static_cast<ProcessId>(sim.pid()));
    return true;
}

}  // namespace gw::bench
