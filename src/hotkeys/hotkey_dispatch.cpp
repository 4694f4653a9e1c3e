/*
 * Builds the status-bar sentence about hotkeys that could not be taken, and routes presses to the
 * game actions. The dispatcher gives each table row an id, registers every row with the system's
 * hotkeys, and on a press maps the id back to its row and runs it, but only while the session is
 * on track. It remembers the system it registered with, so the sentence can be built again later,
 * until release forgets it.
 */
#include "hotkeys/hotkey_dispatch.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace gw {
namespace {

std::string_view modifierPrefix(HotkeyModifier modifier) {
    switch (modifier) {
        case HotkeyModifier::Control: return "Ctrl+";
        case HotkeyModifier::Alt: return "Alt+";
        case HotkeyModifier::NoModifier: return "";
    }
    return "";
}

std::string_view problemText(HotkeyProblem problem) {
    switch (problem) {
        case HotkeyProblem::HeldElsewhere: return "held by another program";
        case HotkeyProblem::NotOnKeyboard: return "not on this keyboard";
    }
    return "";
}

// "Ctrl+Num 1 to 9, Num +": the rows in `failing`, which is in table order.
std::string keyList(const std::vector<std::size_t>& failing) {
    std::string names;
    for (std::size_t i = 0; i < failing.size();) {
        const HotkeyRow& first = kHotkeys[failing[i]];
        std::size_t end = i + 1;
        // A run goes on while the next failing row has the same modifier and a slot one higher per
        // step; slot-0 rows (tyres, repair) never start one. Failing Ctrl slots 1, 2, 3 and 5 stop
        // at end 3 for the first: "Ctrl+Num 1 to 3, Ctrl+Num 5".
        while (first.slot != 0 && end < failing.size() && kHotkeys[failing[end]].modifier == first.modifier &&
               kHotkeys[failing[end]].slot == first.slot + static_cast<int>(end - i)) {
            ++end;
        }
        if (!names.empty()) names += ", ";
        names += modifierPrefix(first.modifier);
        // Two in a row are named one by one: for Alt 4 and 5 only the first is taken here, and the
        // second starts its own pass, giving "Alt+Num 4, Alt+Num 5".
        if (end - i >= 3) {
            names += "Num " + std::to_string(first.slot) + " to " + std::to_string(kHotkeys[failing[end - 1]].slot);
            i = end;
        } else {
            names += hotkeyKeyName(first.key);
            ++i;
        }
    }
    return names;
}

}  // namespace

std::string hotkeysUnavailableText(const HotkeyRegistration& registration, const std::array<int, kHotkeyCount>& ids) {
    constexpr std::string_view kLead = "Hotkeys not available: ";
    // A reason given for the whole registration replaces the list of keys.
    if (!registration.unavailable.empty()) return std::string(kLead) + registration.unavailable + ".";
    std::string groups;
    // Keys held elsewhere are grouped first, then those missing from the keyboard; each group is
    // in table order, and groups are separated by "; ".
    for (HotkeyProblem problem : {HotkeyProblem::HeldElsewhere, HotkeyProblem::NotOnKeyboard}) {
        std::vector<std::size_t> failing;
        for (std::size_t i = 0; i < kHotkeys.size(); ++i) {
            // A row fails when the registration lists its id with this problem; a row listed with
            // both problems appears in both groups.
            const FailedHotkey wanted{ids[i], problem};
            if (std::find(registration.failed.begin(), registration.failed.end(), wanted) != registration.failed.end()) {
                failing.push_back(i);
            }
        }
        if (failing.empty()) continue;
        if (!groups.empty()) groups += "; ";
        groups += keyList(failing) + " (" + std::string(problemText(problem)) + ")";
    }
    // Nothing failed, so the status bar shows no hint.
    if (groups.empty()) return {};
    return std::string(kLead) + groups + ".";
}

HotkeyDispatcher::HotkeyDispatcher(GameSession& session, GameMessenger& messages, MaintenanceActions& maintenance,
                                   CheckField& cFreezeTyres, TeleportSlots& teleport)
    : session_(session), messages_(messages), maintenance_(maintenance), cFreezeTyres_(cFreezeTyres),
      teleport_(teleport) {
    // Ids default to the row index plus one, 1 to 22 in table order, until `setIds` replaces them.
    for (std::size_t i = 0; i < ids_.size(); ++i) ids_[i] = static_cast<int>(i) + 1;
}

std::string HotkeyDispatcher::registerGlobalHotkeys(GlobalHotkeys& hotkeys) {
    std::vector<HotkeyBinding> bindings;
    // The bindings carry the ids as they are now, so ids set later are not the ones the system
    // knows.
    for (std::size_t i = 0; i < kHotkeys.size(); ++i) bindings.push_back({ids_[i], kHotkeys[i].modifier, kHotkeys[i].key});
    system_ = &hotkeys;
    // The callback captures `this`, so the dispatcher must outlive the registration.
    return hotkeysUnavailableText(hotkeys.registerHotkeys(bindings, [this](int id) { onHotkey(id); }), ids_);
}

void HotkeyDispatcher::releaseGlobalHotkeys(GlobalHotkeys& hotkeys) {
    hotkeys.unregisterAll();
    // Only the system registered with is forgotten; releasing another one leaves `unavailableText`
    // asking the first.
    if (system_ == &hotkeys) system_ = nullptr;
}

std::string HotkeyDispatcher::unavailableText() const {
    if (system_ == nullptr) return {};
    return hotkeysUnavailableText(system_->registration(), ids_);
}

void HotkeyDispatcher::onHotkey(int id) {
    // Off track every press is refused before any lookup, so even an id that matches no key shows
    // this message.
    if (!session_.isOnTrack()) {
        messages_.showGameMessage("Use only on track.");
        return;
    }
    // Matching goes action by action in dispatch order; if `setIds` gave two rows the same id, the
    // row whose action comes first in that order wins.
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
            // Warming and cooling use the same step, 1000, with opposite signs.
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
            // The message is shown after the three calls without looking at any result.
            messages_.showGameMessage("Repaired clutch, struts and dampers.");
            break;
        // The row's slot, 1 to 9, picks the position; no message is shown here for slots.
        case HotkeyAction::SaveSlot: teleport_.savePositionSlot(row.slot); break;
        case HotkeyAction::LoadSlot: teleport_.loadPositionSlot(row.slot); break;
    }
}

}  // namespace gw
