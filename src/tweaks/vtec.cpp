/*
 * Switches the VTEC sound by halving the player's car's muffler value when engine speed reaches
 * the chosen threshold in a gear byte above 1, and doubling it back below. The "on" state is
 * stored with the game instance it was set in. Another instance therefore reads as off, and the
 * muffler value is never halved twice.
 */
#include "tweaks/vtec.h"

#include "fields/rpm.h"
#include "game/block_snapshot.h"
#include "game/release.h"

#include <string>

namespace gw {

Vtec::Vtec(GameSession& session, TweakFields& fields, AttachmentIdSource attachmentId)
    : session_(session), fields_(fields), attachmentId_(std::move(attachmentId)) {}

bool Vtec::vtecActive() const {
    // A true active_ from another game instance counts as off.
    return active_ && activeIn_ == currentGameInstance(session_, attachmentId_);
}

void Vtec::setVtecActive(bool on) {
    const bool active = vtecActive();
    // With no change of state, active_ is still refreshed so that a flag left over from another
    // instance is dropped without touching the muffler.
    if (on == active) {
        active_ = active;
        return;
    }
    const MemoryMap& map = session_.map();
    const GameLocation muffler = playerCarField(map, session_.place(), map.EngineMufflerOffset);
    const float value = session_.memory().readFloat(muffler);
    session_.memory().writeFloat(muffler, on ? value / 2.0F : value * 2.0F);
    active_ = on;
    activeIn_ = currentGameInstance(session_, attachmentId_);
}

void Vtec::tick() {
    if (!session_.isOnTrack()) return;
    const SnapshotScope snapshot(session_.memory());
    const MemoryMap& map = session_.map();
    const std::uint8_t gear = session_.memory().readByte(playerCarField(map, session_.place(), map.GearOffset));
    // Gear bytes 0 and 1 return early and leave the muffler in whatever state it already has.
    if (gear <= 1) return;
    const float engineSpeed = session_.memory().readFloat(playerCarField(map, session_.place(), map.EngineSpeedOffset));
    // The speed as the game has it, not as the page would show it: 5999.6 is still below 6000.
    const float rpm = engineSpeed * kRpmFactor;
    setVtecActive(static_cast<double>(rpm) >= static_cast<double>(fields_.seVTEC.value()));
}

void Vtec::showReleaseControls(TweakFields& fields, std::optional<Release> release) {
    // With no release known yet the box is still offered; only a 0.6-family release disables and
    // clears it.
    const bool offered = !release || !release->family06;
    if (!offered) fields.cVTEC.setChecked(false);
    fields.cVTEC.setEnabled(offered);
    fields.cVTEC.setHint(std::string(offered ? kVtecHint : kVtecUnavailableHint));
}

}  // namespace gw
