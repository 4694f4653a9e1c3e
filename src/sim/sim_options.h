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
};

// Empty `error` on success.
struct ParsedOptions {
    SimOptions options;
    std::string error;
};

ParsedOptions parseOptions(const std::vector<std::string>& arguments);
// The help: the Windows simulator has no hostile mode, so its help does not offer one.
enum class UsageSystem : std::uint8_t { Linux, Windows };
std::string usageText(UsageSystem system);

}  // namespace gw::sim
