// The running stand-in game once its memory is laid out: switches the player between track, garage and
// menus, and moves the player's car's live values and its position for the current drive mode.
#pragma once

#include "sim/car_position.h"
#include "sim/drive_model.h"
#include "sim/game_layout.h"

#include <chrono>
#include <string>
#include <utility>

namespace gw::sim {

class StandInGame {
public:
    using Clock = std::chrono::steady_clock;

    // `layout` must have been realised in this process.
    explicit StandInGame(GameLayout layout) : layout_(std::move(layout)) {}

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

private:
    void writeLive(const LiveSample& sample);
    GameAddress positionPlace() const;
    CarPose pose() const;
    void drive(double metres);
    bool onTrack() const;
    // Freezing the car replaces the game's position stores by no-ops; then the car stays put.
    bool positionStoresPatched() const;

    GameLayout layout_;
    DriveMode mode_ = DriveMode::Idle;
    Clock::time_point modeStart_{};
    Clock::time_point lastTick_{};
    float lastSpeed_ = 0.0F;
};

}  // namespace gw::sim
