#include "sim/drive_model.h"

#include "sim/stand_in_car.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace gw::sim {
namespace {

constexpr std::uint8_t kPedalDown = 255;
constexpr float kEngineBrakingNm = -30.0F;

constexpr double kStandSeconds = 1.0;
constexpr double kClutchSeconds = 0.8;
constexpr float kLaunchRpm = 3500.0F;
constexpr float kShiftRpm = 6800.0F;
constexpr std::array<double, kGearCount> kGearSeconds = {1.2, 1.8, 2.4, 3.0, 4.0};
constexpr double kStopSeconds = 4.0;

float ratioOf(int gear) { return kGearRatios[static_cast<std::size_t>(gear - 1)]; }

// Road speed of a car whose engine turns at `rpm` with `gear` engaged and the clutch closed.
float speedAt(float rpm, int gear) {
    // Turns rpm into rad/s (times 2π/60) and divides by the whole reduction to the wheel;
    // multiplying by the wheel radius then gives m/s.
    const double wheelRadPerSecond =
        static_cast<double>(rpm) * 2.0 * std::numbers::pi / 60.0 / (ratioOf(gear) * kFinalDrive);
    return static_cast<float>(wheelRadPerSecond * kWheelDiameter / 2.0);
}

float rpmAt(float speed, int gear) {
    // Reverses speedAt for the same gear.
    const double wheelRadPerSecond = speed / (kWheelDiameter / 2.0);
    return static_cast<float>(wheelRadPerSecond * ratioOf(gear) * kFinalDrive * 60.0 / (2.0 * std::numbers::pi));
}

float lerp(float from, float to, double fraction) {
    // The fraction is clamped to 0..1, so the result never leaves the range between its two ends.
    return from + (to - from) * static_cast<float>(std::clamp(fraction, 0.0, 1.0));
}

LiveSample engineAt(float rpm, int gear) {
    LiveSample s;
    s.engineSpeed = radPerSecondOfRpm(rpm);
    s.gear = gear;
    // Neutral has no ratio, so it reports a zero ratio and a zero speed instead of reading gear
    // index -1.
    s.gearRatio = gear > 0 ? ratioOf(gear) : 0.0F;
    s.speed = gear > 0 ? speedAt(rpm, gear) : 0.0F;
    return s;
}

LiveSample idleSample() { return engineAt(kIdleRpm, 0); }

LiveSample dynoSample(double t) {
    constexpr int kGear = 4;
    // The cycle is 1 + 4 + 1 = 6 s. For example, t = 8.5 gives a cycle time of 2.5, which is 1.5 s
    // into the pull, and lerp from 2000 to 7000 at 1.5/4 gives 3875 rpm.
    double cycle = std::fmod(t, kDynoRestSeconds + kDynoPullSeconds + kDynoBrakeSeconds);
    if (cycle < kDynoRestSeconds) return engineAt(kDynoStartRpm, kGear);
    cycle -= kDynoRestSeconds;
    if (cycle < kDynoPullSeconds) {
        LiveSample s = engineAt(lerp(kDynoStartRpm, kRedlineRpm, cycle / kDynoPullSeconds), kGear);
        s.torque = torqueAtRpm(s.engineSpeed * kRpmFactor);
        s.throttle = kPedalDown;
        return s;
    }
    LiveSample s = engineAt(lerp(kRedlineRpm, kDynoStartRpm, (cycle - kDynoPullSeconds) / kDynoBrakeSeconds), kGear);
    s.torque = kEngineBrakingNm;
    s.brake = kPedalDown;
    return s;
}

double accelerateCycleSeconds() {
    // The phases add up to 1 + 0.8 + 4 for the stand, clutch and stop, plus 12.4 across the gears,
    // which makes 18.2 s.
    double total = kStandSeconds + kClutchSeconds + kStopSeconds;
    for (const double d : kGearSeconds) total += d;
    return total;
}

LiveSample accelerateSample(double t) {
    double cycle = std::fmod(t, accelerateCycleSeconds());
    if (cycle < kStandSeconds) {
        LiveSample s = engineAt(kIdleRpm, 1);
        // The car idles with 1st gear engaged, so its speed is forced to zero instead of the road
        // speed engineAt derives from idle rpm.
        s.speed = 0.0F;
        return s;
    }
    cycle -= kStandSeconds;
    if (cycle < kClutchSeconds) {
        LiveSample s = engineAt(kLaunchRpm, 1);
        // While the clutch slips, the engine is held at launch rpm and the road speed ramps from 0
        // up to the 1st-gear speed at that rpm, where the clutch closes.
        s.speed = lerp(0.0F, speedAt(kLaunchRpm, 1), cycle / kClutchSeconds);
        s.torque = torqueAtRpm(kLaunchRpm);
        s.throttle = kPedalDown;
        s.raceStart = 2;
        return s;
    }
    cycle -= kClutchSeconds;
    float fromRpm = kLaunchRpm;
    for (int gear = 1; gear <= kGearCount; ++gear) {
        const double seconds = kGearSeconds[static_cast<std::size_t>(gear - 1)];
        if (cycle < seconds) {
            LiveSample s = engineAt(lerp(fromRpm, kShiftRpm, cycle / seconds), gear);
            s.torque = torqueAtRpm(s.engineSpeed * kRpmFactor);
            s.throttle = kPedalDown;
            s.raceStart = 2;
            return s;
        }
        cycle -= seconds;
        // The next gear engages at the same road speed, so the engine drops by the ratio step.
        if (gear < kGearCount) fromRpm = kShiftRpm * ratioOf(gear + 1) / ratioOf(gear);
    }
    // The car brakes from its top speed in 5th down to rest. The engine follows the road speed but
    // never drops below idle, so the car stops with the engine still running.
    const float speed = lerp(speedAt(kShiftRpm, kGearCount), 0.0F, cycle / kStopSeconds);
    LiveSample s = engineAt(std::max(kIdleRpm, rpmAt(speed, kGearCount)), kGearCount);
    s.speed = speed;
    s.torque = kEngineBrakingNm;
    s.brake = kPedalDown;
    s.raceStart = 2;
    s.raceFinished = 1;
    return s;
}

struct ModeName {
    DriveMode mode;
    std::string_view name;
};
constexpr std::array<ModeName, 3> kModeNames = {{
    {DriveMode::Idle, "idle"},
    {DriveMode::Dyno, "dyno"},
    {DriveMode::Accelerate, "accelerate"},
}};

}  // namespace

std::optional<DriveMode> driveModeFromName(std::string_view name) {
    // Names must match exactly, including case; an unknown name gives nothing.
    for (const auto& entry : kModeNames)
        if (entry.name == name) return entry.mode;
    return std::nullopt;
}

std::string_view driveModeName(DriveMode mode) {
    for (const auto& entry : kModeNames)
        if (entry.mode == mode) return entry.name;
    return {};
}

float torqueAtRpm(float rpm) {
    const float off = rpm - kPeakTorqueRpm;
    // At 3500 rpm, the offset is -1500 and 2250000 / 90000 = 25, so the torque is 175 Nm; at 7000
    // rpm it is about 155.6 Nm.
    return kPeakTorqueNm - off * off / 90000.0F;
}

LiveSample driveSample(DriveMode mode, double secondsSinceStart) {
    // Negative times count as 0, so fmod never gives a negative phase.
    const double t = std::max(0.0, secondsSinceStart);
    switch (mode) {
        case DriveMode::Dyno: return dynoSample(t);
        case DriveMode::Accelerate: return accelerateSample(t);
        case DriveMode::Idle: break;
    }
    return idleSample();
}

}  // namespace gw::sim
