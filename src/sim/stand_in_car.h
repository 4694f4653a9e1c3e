// The one car the stand-in game drives: its engine and gearbox figures, shared by the laid-out car
// objects and by the live values, so a redline read from the car matches the engine speed it reaches.
#pragma once

#include <array>

namespace gw::sim {

// The game's own conversion between engine speed in rad/s and revolutions per minute.
inline constexpr float kRpmFactor = 9.5493F;

inline constexpr float kRedlineRpm = 7000.0F;
// The engine capacity (cc) the torque curve of drive_model.h is for.
inline constexpr float kStandInDisplacement = 1800.0F;
inline constexpr float kIdleRpm = 1000.0F;

inline constexpr int kGearCount = 5;
inline constexpr float kReverseRatio = 3.25F;
// First to eighth gear; the gears past kGearCount do not exist and hold 0.
inline constexpr std::array<float, 8> kGearRatios = {3.25F, 2.05F, 1.45F, 1.10F, 0.90F, 0.0F, 0.0F, 0.0F};
inline constexpr float kFinalDrive = 4.0F;
inline constexpr float kWheelDiameter = 0.58F;

inline constexpr float radPerSecondOfRpm(float rpm) { return rpm / kRpmFactor; }

}  // namespace gw::sim
