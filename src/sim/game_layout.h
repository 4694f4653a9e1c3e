// The whole memory of one release as the stand-in game lays it out: status texts, the car list with the
// player's car, the garage car, wheels, globals, flags, static tables and code sites.
#pragma once

#include "game/image_fingerprint.h"
#include "game/memory_map.h"
#include "game/release.h"
#include "sim/image_plan.h"
#include "sim/player_state.h"

#include <optional>
#include <string>
#include <vector>

namespace gw::sim {

inline constexpr GameAddress kStaticBase = 0x400000;
// Game objects live below 4 GiB because the game's pointers are 32 bits wide.
inline constexpr GameAddress kHeapBase = 0x10000000;
inline constexpr int kCarSlots = 32;
// Slots 0 to kOtherCars - 1 hold cars besides the player's.
inline constexpr int kOtherCars = 8;
inline constexpr std::uint8_t kSteeringLock = 30;
inline constexpr float kGravity = -9.81F;
inline constexpr float kSkidmarkFactor = 1.2F;
// The stand-in's own build, in the image header at the base: never the real game's, so that code the
// program learns from the stand-in is never taken for the game's.
inline constexpr ImageFingerprint kStandInBuild = {0x66A1B2C3, 0x00470000};

struct GameSetup {
    // The newest built-in release unless chosen.
    Release release = builtInReleases().releases().back();
    // Replaces the release's version text at its probe, so that no probe matches.
    std::optional<std::string> versionText;
    PlayerState state = PlayerState::Track;
    int slot = 3;
    std::string name = "Driver";
    std::string plate = "GW-01";
    std::string car = "XR GT";
    std::string code = "XRG";
    std::string track = "BL1";
};

struct GameLayout {
    MemoryMap map;
    ImagePlan plan{kStaticBase, kHeapBase};
    GameAddress playerCar = 0;
    // Where the version text lies.
    GameAddress versionProbe = 0;
};

// The plate another car in `slot` carries: never the player's.
std::string otherCarPlate(int slot, const std::string& playerPlate);

// The entries the stand-in needs to lay out a release that the release's map leaves out; empty when
// it has them all.
std::vector<std::string> missingLayoutEntries(const Release& release);

GameLayout layOutGame(const GameSetup& setup);
// A description of the first fault in the layout (two values on the same bytes, a value sharing the
// read-only skid-mark page, a flag the game changes inside a read-only range); empty when sound.
std::optional<std::string> checkLayout(const GameLayout& layout);

}  // namespace gw::sim
