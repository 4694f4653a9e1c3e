// The texts of the status bar panels that show the game link's state and where the player is.
#pragma once

#include <cstdint>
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

// "LFS 7D is running."
std::string runningText(std::string_view releaseCode);
// Name (CarPlate)
std::string driverText(std::string_view name, std::string_view plate);
// CarCode (Car)
std::string carText(std::string_view carCode, std::string_view car);
// "On track, 12": the slot's byte offset, without CarListStart.
std::string onTrackText(std::int32_t slotOffset);

}  // namespace gw
