// The command line of gearwick-sim.
#pragma once

#include "sim/chaos_kinds.h"
#include "sim/drive_model.h"
#include "sim/game_layout.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace gw::sim {

struct SimOptions {
    GameSetup game;
    DriveMode drive = DriveMode::Idle;
    ChaosChoice chaos;
    // Makes the chaos repeatable; none means one from the clock.
    std::optional<std::uint64_t> seed;
    bool window = false;
    bool help = false;
    bool version = false;
};

// Empty `error` on success.
struct ParsedOptions {
    SimOptions options;
    std::string error;
};

ParsedOptions parseOptions(const std::vector<std::string>& arguments);
extern const char* const kUsage;

}  // namespace gw::sim
