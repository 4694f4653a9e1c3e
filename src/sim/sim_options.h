// The command line of gearwick-sim.
#pragma once

#include "sim/chaos_kinds.h"
#include "sim/drive_model.h"
#include "sim/game_layout.h"
#include "sim/live_streams.h"

#include <chrono>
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
    // Standing in for a release no map knows ("0.8C"): no memory layout, only InSim and the UDP streams.
    std::optional<std::string> unmappedVersion;
    // InSim as after `/insim PORT`; none: no InSim.
    std::optional<std::uint16_t> insimPort;
    std::chrono::milliseconds insimKeepAlive{30000};
    // Where each received InSim packet is logged (UTF-8 path); empty: nowhere.
    std::string insimLog;
    LiveStreamSettings streams;
    // The game's own command-line argument /insim=PORT, as "Start LFS" and gearwick-cli launch add it.
    std::optional<std::uint16_t> inSimArgument;
    bool version = false;
};

// The version text the game reports over InSim: the unmapped release's, the one put at the probe, or
// the release's own.
std::string insimVersionText(const SimOptions& options);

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
