// A GameSession over a MemoryImage for page and tweak tests: the test sets the release, the player's
// place and the player state, and lays out whatever memory the case needs.
#pragma once

#include "game/game_session.h"
#include "game/release.h"
#include "platform/fake/memory_image.h"

#include <string>

namespace gw::testing {

class FakeSession : public GameSession {
public:
    explicit FakeSession(const Release& release = builtInRelease("7D")) { select(release); }

    void select(const Release& release) {
        release_ = release;
        map_ = memoryMapFor(release);
        code_ = release.code;
        place_.wheelCarSlotOffset = static_cast<std::int32_t>(*map_.WheelCarSlotOffset);
        place_.playerSlotOffset = static_cast<std::int32_t>(*map_.CarListStart);
    }

    bool running() const override { return running_; }
    const GameMemory& memory() const override { return memory_; }
    const MemoryMap& map() const override { return map_; }
    const PlayerPlace& place() const override { return place_; }
    std::string_view releaseCode() const override { return code_; }
    bool family06() const override { return release_ && release_->family06; }
    std::optional<Release> mapRelease() const override { return mapSelected_ ? release_ : std::nullopt; }
    bool isInGarage() override { return running_ && inGarage_; }
    bool isOnTrack() override {
        ++onTrackQueries;
        return running_ && onTrack_;
    }

    MemoryImage image;
    int onTrackQueries = 0;

    void setRunning(bool running) { running_ = running; }
    // A running game whose release no map knows.
    void setMapSelected(bool selected) { mapSelected_ = selected; }
    void setOnTrack(bool onTrack) { onTrack_ = onTrack; }
    void setInGarage(bool inGarage) { inGarage_ = inGarage; }
    void setPlayerSlot(int slot) {
        place_.playerSlotOffset = static_cast<std::int32_t>(*map_.CarListStart) + 4 * slot;
    }
    MemoryMap& mutableMap() { return map_; }

private:
    GameMemory memory_{&image};
    MemoryMap map_;
    PlayerPlace place_;
    std::string code_;
    std::optional<Release> release_;
    bool running_ = true;
    bool mapSelected_ = true;
    bool onTrack_ = true;
    bool inGarage_ = false;
};

}  // namespace gw::testing
