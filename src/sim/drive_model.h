// The live values of the stand-in game's car as a function of the time since a drive mode started, so
// the graph has something real-looking to chart.
//
// Torque curve (all modes, throttle pressed): torque(rpm) = 200 - (rpm - 5000)^2 / 90000 Nm, one peak of
// 200 Nm at 5000 rpm. Power (torque x rpm / 9548.8) peaks at about 119.6 kW (160 bhp) near 6296 rpm,
// where the torque is about 181.3 Nm. The redline is 7000 rpm (stand_in_car.h).
//
// `dyno` repeats a 6 s cycle that begins when the mode starts: 1 s rolling in 4th gear at 2000 rpm with
// no pedal pressed; 4 s of pull with the throttle pressed, engine speed rising linearly from 2000 to
// 7000 rpm; then 1 s on the brake, throttle released, engine speed falling back to 2000 rpm. A recorder
// started within the first second after `drive dyno` sees a whole pull.
// `accelerate` repeats a standing start: 1 s standing at idle in 1st gear, 0.8 s of clutch slip at
// 3500 rpm with the race started, then 1st to 5th gear, each from its shift speed up to 6800 rpm; then
// 4 s of braking to a stop with the race finished.
// `idle` holds the car still in neutral at idle speed.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace gw::sim {

enum class DriveMode : std::uint8_t { Idle, Dyno, Accelerate };

std::optional<DriveMode> driveModeFromName(std::string_view name);
std::string_view driveModeName(DriveMode mode);

inline constexpr float kPeakTorqueNm = 200.0F;
inline constexpr float kPeakTorqueRpm = 5000.0F;
inline constexpr float kDynoStartRpm = 2000.0F;
inline constexpr double kDynoRestSeconds = 1.0;
inline constexpr double kDynoPullSeconds = 4.0;
inline constexpr double kDynoBrakeSeconds = 1.0;

// What the game shows of a moving car, in the game's own units.
struct LiveSample {
    float engineSpeed = 0.0F;  // rad/s
    float speed = 0.0F;        // m/s
    float torque = 0.0F;       // Nm
    int gear = 0;              // -1 reverse, 0 neutral, 1.. forward
    float gearRatio = 0.0F;
    std::uint8_t throttle = 0;      // non-zero while pressed
    std::uint8_t brake = 0;         // 2 or more while braking
    std::uint8_t raceStart = 0;     // 2 or more once the race has started
    std::uint8_t raceFinished = 0;  // 1 once the race is finished
};

float torqueAtRpm(float rpm);
LiveSample driveSample(DriveMode mode, double secondsSinceStart);

}  // namespace gw::sim
