// The commands the stand-in game takes on standard input, one per line.
#pragma once

#include "sim/chaos_kinds.h"
#include "sim/drive_model.h"
#include "sim/player_state.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace gw::sim {

struct Command {
    enum class Kind : std::uint8_t { None, Quit, State, Drive, Chaos, Invalid };
    Kind kind = Kind::None;
    PlayerState state = PlayerState::Track;
    DriveMode drive = DriveMode::Idle;
    ChaosChoice chaos;
    std::string text;  // the command in its plain form ("state idle"); as given when Invalid
};

// A blank line is no command; anything unrecognised is Invalid.
Command parseCommand(std::string_view line);

}  // namespace gw::sim
