#include "sim/stand_in_game.h"

#include "game/ansi_text.h"
#include "sim/address_space.h"

#include <algorithm>

namespace gw::sim {

void StandInGame::setState(PlayerState state) {
    storeByte(*layout_.map.InGarageFlagAddress, inGarageFlag(state));
    storeByte(*layout_.map.OnTrackFlagAddress, onTrackFlag(state));
}

void StandInGame::setDrive(DriveMode mode, Clock::time_point now) {
    mode_ = mode;
    modeStart_ = now;
    writeLive(driveSample(mode_, 0.0));
}

void StandInGame::tick(Clock::time_point now) {
    if (mode_ == DriveMode::Idle) return;
    writeLive(driveSample(mode_, std::chrono::duration<double>(now - modeStart_).count()));
}

std::string StandInGame::chatShortcutText() const {
    constexpr std::size_t kSlotSize = 63;
    const auto bytes = loadBytes(*layout_.map.ChatShortcutSlot, kSlotSize);
    const auto end = std::find(bytes.begin(), bytes.end(), std::uint8_t{0});
    return ansiToUtf8(std::string(bytes.begin(), end));
}

void StandInGame::writeLive(const LiveSample& s) {
    const MemoryMap& map = layout_.map;
    const GameAddress car = layout_.playerCar;
    storeFloat(car + *map.EngineSpeedOffset, s.engineSpeed);
    storeFloat(car + *map.SpeedOffset, s.speed);
    storeFloat(car + *map.TorqueOffset, s.torque);
    storeFloat(car + *map.GearRatioOffset, s.gearRatio);
    // Only the 0.7 releases keep the engaged gear (as gear + 1).
    if (map.GearOffset) storeByte(car + *map.GearOffset, static_cast<std::uint8_t>(s.gear + 1));
    storeByte(car + *map.ThrottleOffset, s.throttle);
    storeByte(car + *map.BrakeOffset, s.brake);
    storeByte(car + *map.RaceStartOffset, s.raceStart);
    storeByte(car + *map.RaceFinishedOffset, s.raceFinished);
}

}  // namespace gw::sim
