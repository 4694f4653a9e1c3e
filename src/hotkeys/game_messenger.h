// Where short confirmations for the driver go: a text shown inside the game when its window is in front,
// dropped otherwise. Never fails and never reports.
#pragma once

#include <string_view>

namespace gw {

class GameMessenger {
public:
    virtual ~GameMessenger() = default;
    virtual void showGameMessage(std::string_view text) = 0;
};

}  // namespace gw
