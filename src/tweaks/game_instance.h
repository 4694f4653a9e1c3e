// Which game process a remembered value came from. Values taken from one game (saved code bytes, a tyre
// snapshot, a halved muffler) mean nothing to a game of another release or to a later game process.
#pragma once

#include "game/game_session.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace gw {

// Gives a number that differs for every attachment (the process id of the attached game will do); 0 when
// the caller cannot tell processes apart.
using AttachmentIdSource = std::function<std::uint64_t()>;

struct GameInstance {
    Release release;
    std::uint64_t attachment = 0;
    bool operator==(const GameInstance&) const = default;
};

// The game attached now; nothing before a memory map has been selected.
inline std::optional<GameInstance> currentGameInstance(const GameSession& session,
                                                       const AttachmentIdSource& attachmentId) {
    const std::optional<Release> release = session.mapRelease();
    if (!release) return std::nullopt;
    return GameInstance{*release, attachmentId ? attachmentId() : 0};
}

}  // namespace gw
