// What a global hotkey does: on track only, warm or cool the tyres, toggle tyre freezing, repair the car,
// or save or load a position slot, each with its message in the game.
#pragma once

#include "fields/check_field.h"
#include "game/game_session.h"
#include "hotkeys/game_messenger.h"
#include "hotkeys/hotkey_table.h"
#include "hotkeys/teleport_slots.h"
#include "platform/global_hotkeys.h"
#include "tweaks/maintenance_actions.h"

#include <array>
#include <string>

namespace gw {

inline constexpr float kHotkeyTyreWarming = 1000.0F;

class HotkeyDispatcher {
public:
    HotkeyDispatcher(GameSession& session, GameMessenger& messages, MaintenanceActions& maintenance,
                     CheckField& cFreezeTyres, TeleportSlots& teleport);

    // Registers the table in its order, ids 1 to 22, and routes presses to `onHotkey`. Gives what
    // `unavailableText` then says. `hotkeys` is asked again by `unavailableText` until it is released, so
    // it must live until then.
    std::string registerGlobalHotkeys(GlobalHotkeys& hotkeys);
    void releaseGlobalHotkeys(GlobalHotkeys& hotkeys);
    // For the status bar's hint: the keys that are not the program's now and why, "Hotkeys not available:
    // Alt+Num 5, Num + (held by another program)."; empty when all are, or when none are registered.
    std::string unavailableText() const;

    // The ids the keys are known by, row by row in table order (systems that hand out their own ids).
    void setIds(const std::array<int, kHotkeyCount>& ids) { ids_ = ids; }
    const std::array<int, kHotkeyCount>& ids() const { return ids_; }

    // An id that matches no key is ignored.
    void onHotkey(int id);

private:
    void run(const HotkeyRow& row);

    GameSession& session_;
    GameMessenger& messages_;
    MaintenanceActions& maintenance_;
    CheckField& cFreezeTyres_;
    TeleportSlots& teleport_;
    std::array<int, kHotkeyCount> ids_{};
    const GlobalHotkeys* system_ = nullptr;
};

// The sentence of `unavailableText` for a registration, keys named as in `hotkeyKeyName` and given in
// table order; a run of three or more keypad digits with one modifier reads "Ctrl+Num 1 to 9".
std::string hotkeysUnavailableText(const HotkeyRegistration& registration, const std::array<int, kHotkeyCount>& ids);

}  // namespace gw
