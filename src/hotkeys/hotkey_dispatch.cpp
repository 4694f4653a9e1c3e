#include "hotkeys/hotkey_dispatch.h"

#include <vector>

namespace gw {
namespace {

std::string keyName(const HotkeyRow& row) {
    std::string name;
    if (row.modifier == HotkeyModifier::Control) name = "Ctrl+";
    if (row.modifier == HotkeyModifier::Alt) name = "Alt+";
    return name + std::string(hotkeyKeyName(row.key));
}

}  // namespace

HotkeyDispatcher::HotkeyDispatcher(GameSession& session, GameMessenger& messages, MaintenanceActions& maintenance,
                                   CheckField& cFreezeTyres, TeleportSlots& teleport)
    : session_(session), messages_(messages), maintenance_(maintenance), cFreezeTyres_(cFreezeTyres),
      teleport_(teleport) {
    for (std::size_t i = 0; i < ids_.size(); ++i) ids_[i] = static_cast<int>(i) + 1;
}

std::string HotkeyDispatcher::registerGlobalHotkeys(GlobalHotkeys& hotkeys) {
    std::vector<HotkeyBinding> bindings;
    for (std::size_t i = 0; i < kHotkeys.size(); ++i) bindings.push_back({ids_[i], kHotkeys[i].modifier, kHotkeys[i].key});
    const HotkeyRegistration result = hotkeys.registerHotkeys(bindings, [this](int id) { onHotkey(id); });
    if (!result.unavailable.empty()) return result.unavailable;
    if (result.failedIds.empty()) return {};
    std::string names;
    for (std::size_t i = 0; i < kHotkeys.size(); ++i) {
        for (int failed : result.failedIds) {
            if (failed != ids_[i]) continue;
            if (!names.empty()) names += ", ";
            names += keyName(kHotkeys[i]);
        }
    }
    return "Hotkeys held by another program, not available here: " + names + ".";
}

void HotkeyDispatcher::releaseGlobalHotkeys(GlobalHotkeys& hotkeys) { hotkeys.unregisterAll(); }

void HotkeyDispatcher::onHotkey(int id) {
    if (!session_.isOnTrack()) {
        messages_.showGameMessage("Use only on track.");
        return;
    }
    for (HotkeyAction action : kHotkeyDispatchOrder) {
        for (std::size_t i = 0; i < kHotkeys.size(); ++i) {
            if (kHotkeys[i].action == action && ids_[i] == id) {
                run(kHotkeys[i]);
                return;
            }
        }
    }
}

void HotkeyDispatcher::run(const HotkeyRow& row) {
    switch (row.action) {
        case HotkeyAction::WarmTyres:
            maintenance_.changeTyreTemperature(kHotkeyTyreWarming);
            messages_.showGameMessage("Warming tyres...");
            break;
        case HotkeyAction::CoolTyres:
            maintenance_.changeTyreTemperature(-kHotkeyTyreWarming);
            messages_.showGameMessage("Cooling tyres...");
            break;
        case HotkeyAction::ToggleTyreFreeze:
            // The box's click action takes the snapshot and tells the driver.
            cFreezeTyres_.toggle();
            break;
        case HotkeyAction::Repair:
            maintenance_.repairClutch();
            maintenance_.repairStrutBars();
            maintenance_.repairDampers();
            messages_.showGameMessage("Repaired clutch, struts and dampers.");
            break;
        case HotkeyAction::SaveSlot: teleport_.savePositionSlot(row.slot); break;
        case HotkeyAction::LoadSlot: teleport_.loadPositionSlot(row.slot); break;
    }
}

}  // namespace gw
