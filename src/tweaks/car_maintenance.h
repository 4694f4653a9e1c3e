// Upkeep of the player's car: repairs, clean or frozen tyres, warming and cooling, the steering lock and
// the "Freeze car!" code patch. The supervisor runs the checked steps while the player is on track; the
// hotkeys call some of them one by one.
#pragma once

#include "fields/tweak_fields.h"
#include "game/game_session.h"
#include "hotkeys/game_messenger.h"
#include "platform/prompter.h"
#include "tweaks/freeze_car_code.h"
#include "tweaks/game_instance.h"
#include "tweaks/maintenance_actions.h"
#include "tweaks/syncing_from_game.h"
#include "tweaks/tyre_snapshot.h"

#include <optional>

namespace gw {

class CarMaintenance final : public MaintenanceActions {
public:
    // Attaches the click actions of cFreezeTyres and cFreezeCar; the destructor removes them. Everything
    // passed in must outlive this object.
    CarMaintenance(GameSession& session, TweakFields& fields, SyncingFromGame& syncing,
                   GameMessenger& messages, Prompter& prompter, FreezeCarCode& freezeCode,
                   AttachmentIdSource attachmentId = {});
    ~CarMaintenance() override;
    CarMaintenance(const CarMaintenance&) = delete;
    CarMaintenance& operator=(const CarMaintenance&) = delete;

    void repairClutch() override;
    void repairStrutBars() override;
    void repairDampers() override;
    void cleanTyres();
    void snapshotTyres();
    // Writes each wheel's snapshot back. A snapshot of another game (release or process) is never
    // written: the tyres are snapshotted afresh and so freeze where they are.
    void restoreTyres();
    // On track only: snapshot, add `delta` to every temperature, restore.
    void changeTyreTemperature(float delta) override;
    // On track only.
    void setMaxSteeringLock(int lock);
    // The action of `sbSetMaxLock`.
    void setMaxLockClick() { setMaxSteeringLock(fields_.veSteeringLock.value()); }
    // Freezing first learns the game's own code at the sites. Unfreezing writes back only code learned
    // from this very game process, or kept for this release and build; otherwise it writes nothing and
    // tells the user that the car stays frozen.
    void setCarFrozen(bool on);
    // A program that ends right after freezing (the command line) must not leave a car that no later
    // run can unfreeze: with this set, freezing is refused, with an error, when the game's own code at
    // the freeze sites cannot be kept in the data folder. Otherwise the freeze goes ahead with a warning.
    void setFreezeNeedsKeptCode(bool needs) { freezeNeedsKeptCode_ = needs; }
    bool isCarFrozen() const;
    // The engine page's mirror: cFreezeCar follows the game without running its click action.
    void mirrorFreezeCar();

    const TyreSnapshot& snapshot() const { return snapshot_; }

private:
    // The game's own code at the freeze sites and the process it was read from.
    struct LearnedCode {
        GameInstance source;
        FreezeSiteBytes bytes;
    };

    // The sites' bytes when all three hold the game's code, not the patch.
    std::optional<FreezeSiteBytes> readOwnCode() const;
    std::optional<FreezeSiteBytes> trustedOwnCode() const;
    // The game attached now, when processes can be told apart.
    std::optional<GameInstance> identifiedInstance() const;

    GameSession& session_;
    TweakFields& fields_;
    SyncingFromGame& syncing_;
    GameMessenger& messages_;
    Prompter& prompter_;
    FreezeCarCode& freezeCode_;
    AttachmentIdSource attachmentId_;
    TyreSnapshot snapshot_{};
    std::optional<GameInstance> snapshotSource_;
    std::optional<LearnedCode> learnedHere_;
    bool freezeNeedsKeptCode_ = false;
};

}  // namespace gw
