// The running stand-in game once its memory is laid out: switches the player between track, garage and
// menus, and moves the player's car's live values for the current drive mode.
#pragma once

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
    // Writes the live values for `now`; the idle mode holds still and writes nothing.
    void tick(Clock::time_point now);
    // The chat shortcut's text as the game would send it (UTF-8, up to the first zero, at most 63 bytes).
    std::string chatShortcutText() const;

private:
    void writeLive(const LiveSample& sample);

    GameLayout layout_;
    DriveMode mode_ = DriveMode::Idle;
    Clock::time_point modeStart_{};
};

}  // namespace gw::sim
