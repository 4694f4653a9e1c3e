// What a page or tweak needs of the attached game: the memory, the memory map of this attachment, where
// the player's car is, and the running and player-state tests. The app model provides it; tests provide
// a scripted one over a MemoryImage.
#pragma once

#include "game/game_memory.h"
#include "game/locations.h"
#include "game/memory_map.h"
#include "game/release.h"

#include <optional>
#include <string_view>

namespace gw {

class GameSession {
public:
    virtual ~GameSession() = default;

    // The running flag of the last discovery.
    virtual bool running() const = 0;
    virtual const GameMemory& memory() const = 0;
    // The map selected for this attachment (all entries undefined before the first selection).
    virtual const MemoryMap& map() const = 0;
    virtual const PlayerPlace& place() const = 0;
    // The code of the release the last detection found ("7D"), or empty when none was recognised.
    virtual std::string_view releaseCode() const = 0;
    // Whether that release is of family 0.6; false (family 0.7) when none was recognised.
    virtual bool family06() const = 0;
    // The release whose map is selected; empty before the first selection.
    virtual std::optional<Release> mapRelease() const = 0;
    // True when the in-garage byte is exactly 1.
    virtual bool isInGarage() = 0;
    // Runs discovery first; false when the game is not running, else true when the on-track byte is 1.
    virtual bool isOnTrack() = 0;
};

}  // namespace gw
