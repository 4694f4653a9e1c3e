/*
 * Builds the status bar texts from the game's release, driver, car and slot values. Each function
 * joins its arguments into fixed wording. inSimPlaceText instead returns one of the header's
 * constant texts.
 */
#include "app/status_texts.h"

namespace gw {

std::string runningText(std::string_view releaseCode) {
    return "LFS " + std::string(releaseCode) + " is running.";
}

std::string driverText(std::string_view name, std::string_view plate) {
    return std::string(name) + " (" + std::string(plate) + ")";
}

std::string carText(std::string_view carCode, std::string_view car) {
    return std::string(carCode) + " (" + std::string(car) + ")";
}

std::string onTrackText(std::int32_t slotOffset) { return "On track, " + std::to_string(slotOffset); }

std::string_view inSimPlaceText(const std::optional<InSimPlayer>& player, const std::optional<insim::State>& state) {
    if (!player) return kIdleText;
    if (player->pitted) return kInGarageText;
    // A player who has not pitted counts as on track only while the InSim state carries its
    // in-game flag. A missing state gives Idle.
    return state && (state->flags & insim::kStateInGame) != 0 ? kOnTrackText : kIdleText;
}

std::string noMapText(std::string_view release) {
    return "LFS " + std::string(release) +
           " has no memory map, and editing needs one: see \"A new game release\" in the guide.";
}

}  // namespace gw
