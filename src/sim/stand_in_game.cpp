#include "sim/stand_in_game.h"

#include "game/ansi_text.h"
#include "sim/address_space.h"
#include "sim/car_position.h"
#include "sim/code_sites.h"
#include "sim/stand_in_car.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace gw::sim {

// The initial state comes from the flags already in memory; the on-track flag wins if both are
// set.
StandInGame::StandInGame(GameLayout layout) : layout_(std::move(layout)) {
    const MemoryMap& map = layout_->map;
    state_ = loadBytes(*map.OnTrackFlagAddress, 1).front() != 0     ? PlayerState::Track
             : loadBytes(*map.InGarageFlagAddress, 1).front() != 0 ? PlayerState::Garage
                                                                   : PlayerState::Idle;
}

StandInGame::StandInGame(PlayerState state, int slot) : state_(state), pose_(gridPose(slot)) {}

// Writes both flags, so at most one of them is 1; onTrack reads the memory flag, not state_.
void StandInGame::setState(PlayerState state) {
    state_ = state;
    if (!layout_) return;
    storeByte(*layout_->map.InGarageFlagAddress, inGarageFlag(state));
    storeByte(*layout_->map.OnTrackFlagAddress, onTrackFlag(state));
}

void StandInGame::setDrive(DriveMode mode, Clock::time_point now) {
    mode_ = mode;
    modeStart_ = now;
    lastTick_ = now;
    // Time 0 of the new mode; lastSpeed_ seeds the speed average of the next tick.
    const LiveSample first = driveSample(mode_, 0.0);
    lastSpeed_ = first.speed;
    writeLive(first);
}

void StandInGame::tick(Clock::time_point now) {
    if (mode_ == DriveMode::Idle) return;
    const LiveSample sample = driveSample(mode_, std::chrono::duration<double>(now - modeStart_).count());
    const double seconds = std::chrono::duration<double>(now - lastTick_).count();
    // The mean of the two speeds, so a car that stops does not overshoot.
    const double metres = seconds * (static_cast<double>(lastSpeed_) + static_cast<double>(sample.speed)) / 2.0;
    lastTick_ = now;
    lastSpeed_ = sample.speed;
    writeLive(sample);
    // Distance is applied only on track and with the position stores intact; for example, going
    // from 10 to 20 m/s over 0.1 s moves the car 0.1 × 15 = 1.5 m.
    if (metres > 0.0 && onTrack() && !positionStoresPatched()) drive(metres);
}

LiveSample StandInGame::sampleAt(Clock::time_point now) const {
    return driveSample(mode_, std::chrono::duration<double>(now - modeStart_).count());
}

float StandInGame::fullThrottleTorque(const LiveSample& sample) const {
    // engineSpeed is in rad/s, so multiplying by kRpmFactor gives rpm for the torque curve;
    // negative torque is clamped to 0 before the capacity scaling.
    return std::max(0.0F, torqueAtRpm(sample.engineSpeed * kRpmFactor)) * capacityFactor();
}

float StandInGame::capacityFactor() const {
    if (!layout_ || !layout_->map.DisplacementOffset) return 1.0F;
    const auto bytes = loadBytes(layout_->playerCar + *layout_->map.DisplacementOffset, sizeof(float));
    float capacity = 0.0F;
    std::memcpy(&capacity, bytes.data(), sizeof capacity);
    // Capacity over the curve's 1800 cc: 3600 cc doubles the torque and 900 cc halves it; a
    // missing offset or a non-finite or non-positive value gives 1.
    return std::isfinite(capacity) && capacity > 0.0F ? capacity / kStandInDisplacement : 1.0F;
}

// Callers check for a layout first, since this dereferences both layout_ and CarPositionOffset.
GameAddress StandInGame::positionPlace() const { return layout_->playerCar + *layout_->map.CarPositionOffset; }

CarPose StandInGame::pose() const {
    if (!layout_) return pose_;
    CarPositionBytes block{};
    // Decodes the block from memory on every call, so the car drives on from a position written
    // from outside.
    const auto bytes = loadBytes(positionPlace(), block.size());
    std::copy(bytes.begin(), bytes.end(), block.begin());
    return decodeCarPosition(block);
}

std::string StandInGame::positionText() const { return poseText(pose()); }

void StandInGame::drive(double metres) {
    if (!layout_) {
        pose_ = driven(pose_, metres);
        return;
    }
    storeBytes(positionPlace(), encodeCarPosition(driven(pose(), metres)));
}

bool StandInGame::onTrack() const {
    if (!layout_) return state_ == PlayerState::Track;
    return loadBytes(*layout_->map.OnTrackFlagAddress, 1).front() != 0;
}

bool StandInGame::positionStoresPatched() const {
    if (!layout_) return false;
    const MemoryMap& map = layout_->map;
    // Each present freeze site is compared with its kFreezeSiteBytes; any difference counts as
    // patched, and absent sites are skipped.
    const std::array<MapEntry, 3> sites = {map.FreezeCarSite1, map.FreezeCarSite2, map.FreezeCarSite3};
    for (std::size_t i = 0; i < sites.size(); ++i) {
        if (!sites[i]) continue;
        const auto bytes = loadBytes(*sites[i], kFreezeSiteBytes[i].size());
        if (!std::equal(bytes.begin(), bytes.end(), kFreezeSiteBytes[i].begin())) return true;
    }
    return false;
}

std::string StandInGame::chatShortcutText() const {
    constexpr std::size_t kSlotSize = 63;
    if (!layout_) return {};
    // Reads all 63 bytes and keeps those before the first zero; with no zero, all 63 are converted
    // from ANSI.
    const auto bytes = loadBytes(*layout_->map.ChatShortcutSlot, kSlotSize);
    const auto end = std::find(bytes.begin(), bytes.end(), std::uint8_t{0});
    return ansiToUtf8(std::string(bytes.begin(), end));
}

void StandInGame::writeLive(const LiveSample& s) {
    if (!layout_) return;
    const MemoryMap& map = layout_->map;
    const GameAddress car = layout_->playerCar;
    storeFloat(car + *map.EngineSpeedOffset, s.engineSpeed);
    storeFloat(car + *map.SpeedOffset, s.speed);
    // The stand-in engine pulls in proportion to its capacity, so a capacity written from the engine
    // page shows on the next dyno run.
    const float torque = s.torque > 0.0F ? s.torque * capacityFactor() : s.torque;
    // Only positive torque is scaled; zero or negative torque is written as the model gives it.
    storeFloat(car + *map.TorqueOffset, torque);
    storeFloat(car + *map.GearRatioOffset, s.gearRatio);
    // Only the 0.7 releases keep the engaged gear (as gear + 1).
    if (map.GearOffset) storeByte(car + *map.GearOffset, static_cast<std::uint8_t>(s.gear + 1));
    storeByte(car + *map.ThrottleOffset, s.throttle);
    storeByte(car + *map.BrakeOffset, s.brake);
    storeByte(car + *map.RaceStartOffset, s.raceStart);
    storeByte(car + *map.RaceFinishedOffset, s.raceFinished);
}

}  // namespace gw::sim
