// The nine teleport slots: a position block of the player's car saved into a slot and put back later,
// with a lamp per slot that shows which slots hold a position, and the positions file for all nine.
#pragma once

#include "fields/lamp_field.h"
#include "files/positions_file.h"
#include "files/value_files.h"
#include "game/game_session.h"
#include "hotkeys/game_messenger.h"

#include <array>
#include <memory>
#include <string_view>

namespace gw {

class TeleportSlots {
public:
    TeleportSlots(GameSession& session, GameMessenger& messages);

    // On track only: copies the car's position block into slot `n` (1 to 9) and lights its lamp. A block
    // that cannot be read (the player has just left the track) changes nothing.
    void savePositionSlot(int n);
    // On track only, and only when lamp `n` is lit: puts slot `n` back into the car.
    void loadPositionSlot(int n);
    // The dialogs open on the car-position type with the track name as file name.
    void savePositionsFile(ValueFiles& files, std::string_view trackName);
    void loadPositionsFile(ValueFiles& files, std::string_view trackName);

    // Takes all nine slots (from a file): every lamp goes off, then each lamp whose slot passes the lamp
    // rule comes on.
    void loadSlots(const PositionSlots& slots);
    const PositionSlots& slots() const { return slots_; }
    // `n` 1 to 9: the lamps `JvLED1` to `JvLED9`.
    LampField& lamp(int n) { return *lamps_.at(static_cast<std::size_t>(n - 1)); }
    bool lit(int n) const { return lamps_.at(static_cast<std::size_t>(n - 1))->lit(); }

    // A slot from a file counts as filled when none of its first four bytes is zero.
    static bool looksFilled(const PositionBlock& block);

private:
    static bool validSlot(int n) { return n >= 1 && n <= static_cast<int>(kPositionSlotCount); }

    GameSession& session_;
    GameMessenger& messages_;
    PositionSlots slots_{};
    std::array<std::unique_ptr<LampField>, kPositionSlotCount> lamps_;
};

}  // namespace gw
