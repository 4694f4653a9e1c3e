// The "Tweaks" toggles that patch the game's code or set flag bytes of the car: all tyres on all cars,
// ABS, traction control, the layout-editor object limit, never-off ignition, pit speed, the automatic
// pit limiter and the 0.7 drivetrain override. Code patches go in whole or not at all (a box whose
// patch failed goes back to what the game still has); the car's flag bytes are plain writes.
#pragma once

#include "fields/tweak_fields.h"
#include "game/game_session.h"
#include "tweaks/syncing_from_game.h"

#include <cstdint>
#include <optional>

namespace gw {

inline constexpr int kLayoutObjectLimitRaised = 49998;
inline constexpr int kLayoutObjectLimitNormal = 2400;
inline constexpr std::uint8_t kAbsOn = 0x01;
inline constexpr std::uint8_t kTractionControlOn = 0x07;
inline constexpr std::uint8_t kIgnitionNeverOff = 0x01;
inline constexpr std::uint8_t kPitSpeedJumpOverride = 0xEB;
inline constexpr std::uint8_t kPitSpeedJumpNormal = 0x7E;
inline constexpr std::uint8_t kDrivetrainOverrideByte = 0x90;
inline constexpr std::size_t kDrivetrainPatchLength = 6;

// The patch states a game shows at its code sites, as the mirror reads them.
struct PatchStates {
    bool slickMod = false;
    bool ignitionNeverOff = false;
    bool layoutObjectsRaised = false;
};

class PatchToggles {
public:
    // Attaches the click, select and change actions of the toggles to `fields`; the destructor removes
    // them again. The fields and the session must outlive this object.
    PatchToggles(GameSession& session, TweakFields& fields, const SyncingFromGame& syncing);
    ~PatchToggles();
    PatchToggles(const PatchToggles&) = delete;
    PatchToggles& operator=(const PatchToggles&) = delete;

    // The code patches: true when the game holds the patch afterwards, false when it kept its old bytes.
    bool setSlickMod(bool on);
    void setAbs(bool on);
    void setTractionControl(bool on);
    // Writes the low 16 bits at both layout-object sites.
    bool setLayoutObjectLimit(int limit);
    bool setIgnitionNeverOff(bool on);
    // Writes the low 8 bits at the pit-speed site, then at the player's car pit-limiter byte.
    void setPitSpeed(int kmh);
    // On: the pit-speed site and its jump as one patch, then the car's pit-limiter byte.
    bool setPitSpeedOverride(bool on);
    // On track: the pit limiter follows the pit-lane flag of the player's car.
    void applyAutoPitLimiter();
    bool setDrivetrainOverride(bool on);
    // `index` 0 to 3: no drive, rear, front, all four.
    void setDrivetrain(int index);

    // Reads the three mirrored patches from the game.
    PatchStates readPatchStates() const;
    // Brings cSlickmod, cIgnition and cLayoutEditorMaxObjects in line with the game. The mirror is not a
    // sync: a box whose state changes runs its click action, which writes what the game already has.
    void mirrorPatchStates();
    // The supervisor's assists, every tick: traction control, then ABS, as their boxes say.
    void applyAssists();

    // The window keeps its boxes applied: the assists are written as their boxes show them, off too,
    // and the mirror's box changes run their clicks. A program without boxes anyone sees (the command
    // line) writes only what it was asked to: the assists only while their box is checked, and the
    // mirror only sets the boxes.
    void setKeepBoxesApplied(bool keep) { keepBoxesApplied_ = keep; }
    bool keepsBoxesApplied() const { return keepBoxesApplied_; }

    // Shows the drivetrain override only while a 0.7 release is attached.
    static void showReleaseControls(TweakFields& fields, std::optional<Release> release);

private:
    GameSession& session_;
    TweakFields& fields_;
    const SyncingFromGame& syncing_;
    // A box whose patch did not go in is set back to its old state, without running its action again.
    void settle(CheckField& box, bool applied);

    ObserverId pitLimitObserver_ = 0;
    bool settling_ = false;
    bool mirroring_ = false;
    bool keepBoxesApplied_ = true;
    // The mirror is setting boxes that must not write (see setKeepBoxesApplied).
    bool quietMirror() const { return mirroring_ && !keepBoxesApplied_; }
};

}  // namespace gw
