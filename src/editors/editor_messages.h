// The texts the editor pages show when they cannot reach the game, and the one information text.
#pragma once

#include <string_view>

namespace gw::editor_text {

inline constexpr std::string_view kNotRunning = "LFS is not running.";
inline constexpr std::string_view kMustBeOnTrack = "You must be on track.";
// Said by the command line, where the engine page's silence would leave a script guessing.
inline constexpr std::string_view kMustBeOnTrackOrInGarage = "You must be on track or in the garage.";

inline constexpr std::string_view kPowerInfo =
    "Power values will reset everytime when you enter / leave garage.\r\n"
    "If you overwrite power values, then they wont reset and you can change them in garage - but they "
    "overwrite ALL cars!\r\n"
    "This is useful to let LFS calculate max power and torque values and RPMs - while in garage, Info tab,\r\n"
    "click your current car setup to recalculate engine info.\r\n"
    "\r\n"
    "You can freeze engine values so you dont have to write them everytime you enter/exit garage.";

}  // namespace gw::editor_text
