// The texts of the status bar panels that show the game link's state and where the player is.
#pragma once

#include "game/insim_client.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace gw {

inline constexpr std::string_view kNotRunningText = "LFS is NOT running!";
inline constexpr std::string_view kUnknownReleaseText = "Unknown LFS version!";
// The usual first run on Linux: the game is not the program's child and the kernel's ptrace rule forbids
// opening it. The status hint and the CLI say why and how to allow it.
inline constexpr std::string_view kMemoryClosedText = "LFS found, but its memory cannot be opened.";
inline constexpr std::string_view kInGarageText = "In garage";
inline constexpr std::string_view kIdleText = "Idle";

inline constexpr std::string_view kOnTrackText = "On track";

// "LFS 7D is running." from a map's code, "LFS 0.8C is running." from InSim's version text.
std::string runningText(std::string_view releaseCode);
// Name (CarPlate)
std::string driverText(std::string_view name, std::string_view plate);
// CarCode (Car)
std::string carText(std::string_view carCode, std::string_view car);
// "On track, 12": the slot's byte offset, without CarListStart.
std::string onTrackText(std::int32_t slotOffset);

// Where the player is as InSim tells it: "On track" in a race, "In garage" after pitting, else "Idle".
std::string_view inSimPlaceText(const std::optional<InSimPlayer>& player, const std::optional<insim::State>& state);

// The hint beside a release InSim names and no map knows: "LFS 0.8C has no memory map, and editing
// needs one: see "A new game release" in the guide."
std::string noMapText(std::string_view release);

}  // namespace gw
