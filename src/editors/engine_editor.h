// The engine tweaker: the engine of the car on track or of the garage car between the game and the
// page, the "Overwrite Power Values" code patch and the three power places it reads.
#pragma once

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "editors/field_codec.h"
#include "fields/engine_fields.h"
#include "game/game_session.h"
#include "platform/prompter.h"

namespace gw {

class EngineEditor {
public:
    // `syncingFromGame` is the program-wide `SyncingFromGame` flag the app model owns. The editor
    // attaches the click action of `cOverwritePower` (and detaches it when destroyed).
    EngineEditor(GameSession& session, EngineFields& fields, Prompter& prompter, bool& syncingFromGame);
    ~EngineEditor();
    EngineEditor(const EngineEditor&) = delete;
    EngineEditor& operator=(const EngineEditor&) = delete;

    // Runs in `readEngine` before the engine values: the app model mirrors the other pages' state there
    // (`cFreezeCar` from the freeze-car patch, `seGraphReadInterval` from the graph timer).
    void setBeforeReadEngine(std::function<void()> action) { beforeReadEngine_ = std::move(action); }

    // `ReadEngine`: nothing while the game is not attached; otherwise the mirror step, then
    // `readEngineValues` when the player is in the garage or on track.
    void readEngine();
    // `ReadEngineValues`: the car on track (asked first) or the garage car into the page. Health,
    // inertia and resistance come only from a car on track.
    void readEngineValues();
    // `WriteEngine`: "LFS is not running." when the game is not attached; nothing when the player is
    // neither on track nor in the garage; else the page into the car, health, inertia and resistance only
    // on track.
    void writeEngine();
    // Sets `cOverwritePower` from the last byte of the patch region, without running its click action.
    void syncPowerOverwriteBox();
    // Patch on, seed the three power fields from the car, fill the three places. Nothing when the
    // player is neither on track nor in the garage.
    void enablePowerOverwrite();
    // The game's own bytes back at the patch site, whatever the player's state.
    void disablePowerOverwrite();
    // The three power fields into the three places the patched game reads.
    void fillPowerValues();
    // The cylinder limit of the selected engine type.
    void cbEngineTypeSelect() { fields_.applyEngineTypeLimit(); }
    // The information box of `sbPowerInfo`.
    void sbPowerInfoClick();

    void sbReadEngineClick() { readEngine(); }
    void sbWriteEngineClick() { writeEngine(); }
    // Showing the page mirrors the patch state and reads the engine.
    void tabEngineShow();
    // Supervisor tick: re-writes the engine while `cEngineFreeze` is checked and the game is attached.
    void freezeTick();
    // The supervisor's on-track step (it has asked `IsOnTrack` already): keeps the three places filled
    // while `cOverwritePower` is checked.
    void powerTick();

    // Why the page would do nothing now (for the command line), or nothing when it can act.
    std::optional<std::string_view> unavailableReason();
    // True when the patch bytes at the site end as the patched code does.
    bool powerOverwriteApplied() const;

private:
    enum class Car { OnTrack, Garage };
    struct EngineValue {
        Field* field;
        const MapEntry MemoryMap::* offset;
        FieldCodec codec;
        bool onTrackOnly;
    };
    std::optional<Car> targetCar();
    GameLocation carField(Car car, const MapEntry& offset) const;
    GameLocation patchEndByte() const;
    void readPower(Car car);
    void writePower(Car car);

    GameSession& session_;
    EngineFields& fields_;
    Prompter& prompter_;
    bool& syncingFromGame_;
    std::vector<EngineValue> values_;
    std::function<void()> beforeReadEngine_;
};

}  // namespace gw
