// The running stand-in game: switches the player between track, garage and menus, and moves the player's
// car's live values and its position for the current drive mode. With a memory layout it keeps them in
// the game's memory; standing in for a release no map knows, it keeps them to itself.
#pragma once

#include "sim/car_position.h"
#include "sim/drive_model.h"
#include "sim/game_layout.h"

#include <chrono>
#include <optional>
#include <string>
#include <utility>

namespace gw::sim {

class StandInGame {
public:
    using Clock = std::chrono::steady_clock;

    // `layout` must have been realised in this process.
    explicit StandInGame(GameLayout layout);
    // A game without a laid-out memory: the player starts in `state` at the grid place of `slot`.
    StandInGame(PlayerState state, int slot);

    void setState(PlayerState state);
    // Starts the mode's cycle from its beginning and writes its first values.
    void setDrive(DriveMode mode, Clock::time_point now);
    // Writes the live values for `now` and, on track, drives the player's car on from wherever its
    // position block says it is (a teleport included); the idle mode holds still and writes nothing.
    void tick(Clock::time_point now);
    // The chat shortcut's text as the game would send it (UTF-8, up to the first zero, at most 63 bytes).
    std::string chatShortcutText() const;
    // The player's car's position in metres, for the game window.
    std::string positionText() const;

    PlayerState state() const { return state_; }
    // The drive model's values at `now`, what the engine gives at full throttle at that speed (the
    // engine capacity in memory scales it, as it scales the torque written there) and the car's pose.
    LiveSample sampleAt(Clock::time_point now) const;
    float fullThrottleTorque(const LiveSample& sample) const;
    CarPose pose() const;

private:
    void writeLive(const LiveSample& sample);
    GameAddress positionPlace() const;
    float capacityFactor() const;
    void drive(double metres);
    bool onTrack() const;
    // Freezing the car replaces the game's position stores by no-ops; then the car stays put.
    bool positionStoresPatched() const;

    std::optional<GameLayout> layout_;
    PlayerState state_ = PlayerState::Track;
    CarPose pose_;
    DriveMode mode_ = DriveMode::Idle;
    Clock::time_point modeStart_{};
    Clock::time_point lastTick_{};
    float lastSpeed_ = 0.0F;
};

}  // namespace gw::sim
