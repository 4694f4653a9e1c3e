// The VTEC sound: above a chosen engine speed in a forward gear the engine-muffler value of the player's
// car is halved, below it doubled back. The window runs `tick` every 10 ms while `cVTEC` is checked.
#pragma once

#include "fields/tweak_fields.h"
#include "game/game_session.h"
#include "tweaks/game_instance.h"

#include <optional>
#include <string_view>

namespace gw {

inline constexpr std::string_view kVtecHint = "Simulate VTEC sound";
// 0.6 releases keep no gear the program could read, so the sound could not tell neutral from a gear.
inline constexpr std::string_view kVtecUnavailableHint = "VTEC needs LFS 0.7: LFS 0.6 does not show the gear.";

class Vtec {
public:
    Vtec(GameSession& session, TweakFields& fields, AttachmentIdSource attachmentId = {});

    // Halves (on) or doubles back (off) the muffler value once per change of state. A halved value
    // belongs to the game it was halved in: another release or process starts from "not halved".
    void setVtecActive(bool on);
    bool vtecActive() const;
    void tick();
    // Whether the window's 10 ms timer should run.
    bool timerWanted() const { return fields_.cVTEC.checked() && fields_.cVTEC.enabled(); }

    // Offers VTEC only where the gear can be read; a checked box is cleared on a 0.6 release.
    static void showReleaseControls(TweakFields& fields, std::optional<Release> release);

private:
    GameSession& session_;
    TweakFields& fields_;
    AttachmentIdSource attachmentId_;
    bool active_ = false;
    std::optional<GameInstance> activeIn_;
};

}  // namespace gw
