/*
 * Keeps nine saved copies of the player's car position block, each mirrored by a lamp that doubles
 * as the slot's filled flag. Saving reads the block through the session's memory at the
 * car-position address for the current map and place, stores it and lights the lamp; loading
 * writes it back only when that lamp is lit, inside a recorded action so it can be undone. Loading
 * from a file replaces every slot and recomputes each lamp from the slot's first bytes.
 */
#include "hotkeys/teleport_slots.h"

#include <algorithm>
#include <string>

namespace gw {

TeleportSlots::TeleportSlots(GameSession& session, GameMessenger& messages) : session_(session), messages_(messages) {
    for (std::size_t i = 0; i < lamps_.size(); ++i) {
        // Lamps are numbered from 1, so index 0 gets JvLED1 and index 8 gets JvLED9.
        lamps_[i] = std::make_unique<LampField>("JvLED" + std::to_string(i + 1));
    }
}

void TeleportSlots::savePositionSlot(int n) {
    if (!validSlot(n) || !session_.isOnTrack()) return;
    PositionBlock block{};
    // A failed read returns before anything changes, so the slot keeps its old bytes and its lamp
    // stays as it was.
    if (!session_.memory().readInto(carPosition(session_.map(), session_.place()), block)) return;
    slots_[static_cast<std::size_t>(n - 1)] = block;
    lamp(n).setLit(true);
    messages_.showGameMessage("Saved position " + std::to_string(n));
}

void TeleportSlots::loadPositionSlot(int n) {
    // The lamp is the only mark of a filled slot: a slot never saved or loaded has its lamp off
    // and is skipped.
    if (!validSlot(n) || !session_.isOnTrack() || !lit(n)) return;
    const RecordedAction action(session_.memory(), "Position " + std::to_string(n) + " loaded");
    // The car moves on from where it was put: undo puts it back whatever its position is by then.
    action.markLiveValues();
    session_.memory().writeBytes(carPosition(session_.map(), session_.place()),
                                 slots_[static_cast<std::size_t>(n - 1)]);
    messages_.showGameMessage("Loaded position " + std::to_string(n));
}

void TeleportSlots::savePositionsFile(ValueFiles& files, std::string_view trackName) {
    files.savePositionsFile(trackName, slots_);
}

void TeleportSlots::loadPositionsFile(ValueFiles& files, std::string_view trackName) {
    if (const std::optional<PositionSlots> loaded = files.loadPositionsFile(trackName)) loadSlots(*loaded);
}

void TeleportSlots::loadSlots(const PositionSlots& slots) {
    for (auto& lampField : lamps_) lampField->setLit(false);
    slots_ = slots;
    for (std::size_t i = 0; i < slots_.size(); ++i) lamps_[i]->setLit(looksFilled(slots_[i]));
}

bool TeleportSlots::looksFilled(const PositionBlock& block) {
    // A block with bytes 7, 0, 3, 9 first stays dark even if every later byte is nonzero.
    return std::all_of(block.begin(), block.begin() + 4, [](std::uint8_t byte) { return byte != 0; });
}

}  // namespace gw
