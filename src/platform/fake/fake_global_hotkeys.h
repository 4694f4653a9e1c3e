// GlobalHotkeys for tests: records what was registered, refuses the ids it is told to, follows pausing,
// and lets the test press a key. Header-only so that any test target can use it.
#pragma once

#include "platform/global_hotkeys.h"

#include <algorithm>
#include <set>

namespace gw {

class FakeGlobalHotkeys : public GlobalHotkeys {
public:
    std::vector<HotkeyBinding> registered;
    std::set<int> refuse;  // ids that "another program holds"
    std::set<int> absent;  // ids whose key the keyboard lacks
    std::string unavailable;
    int unregisterCalls = 0;
    bool singleKeysPaused = false;

    HotkeyRegistration registerHotkeys(std::span<const HotkeyBinding> bindings, PressHandler onPress) override {
        registered.clear();
        failed_.clear();
        bindings_.assign(bindings.begin(), bindings.end());
        if (!unavailable.empty()) return registration();
        handler_ = std::move(onPress);
        for (const HotkeyBinding& binding : bindings_) take(binding);
        return registration();
    }
    void unregisterAll() override {
        ++unregisterCalls;
        registered.clear();
        bindings_.clear();
        failed_.clear();
        handler_ = nullptr;
    }
    HotkeyRegistration registration() const override {
        HotkeyRegistration result;
        if (!bindings_.empty()) result.unavailable = unavailable;
        if (result.unavailable.empty()) result.failed = failed_;
        return result;
    }
    // Like a real system: paused keys are given back, and resuming takes them again, which may now fail.
    void pauseSingleKeys(bool paused) override {
        if (paused == singleKeysPaused) return;
        singleKeysPaused = paused;
        if (paused) {
            std::erase_if(registered, [](const HotkeyBinding& b) { return b.modifier == HotkeyModifier::NoModifier; });
            std::erase_if(failed_, [this](const FailedHotkey& f) { return single(f.id); });
        } else {
            for (const HotkeyBinding& binding : bindings_) {
                if (binding.modifier == HotkeyModifier::NoModifier) take(binding);
            }
        }
    }
    std::optional<int> eventDescriptor() const override { return std::nullopt; }
    void deliverPending() override {}

    // Presses a registered key combination; unregistered ones go nowhere, as on a real system.
    void press(HotkeyModifier modifier, KeypadKey key) {
        const auto found = std::find_if(registered.begin(), registered.end(), [&](const HotkeyBinding& b) {
            return b.modifier == modifier && b.key == key;
        });
        if (found != registered.end() && handler_) handler_(found->id);
    }

private:
    void take(const HotkeyBinding& binding) {
        if (singleKeysPaused && binding.modifier == HotkeyModifier::NoModifier) return;
        if (refuse.count(binding.id) != 0) {
            failed_.push_back({binding.id, HotkeyProblem::HeldElsewhere});
        } else if (absent.count(binding.id) != 0) {
            failed_.push_back({binding.id, HotkeyProblem::NotOnKeyboard});
        } else {
            registered.push_back(binding);
        }
    }
    bool single(int id) const {
        return std::any_of(bindings_.begin(), bindings_.end(), [id](const HotkeyBinding& b) {
            return b.id == id && b.modifier == HotkeyModifier::NoModifier;
        });
    }

    std::vector<HotkeyBinding> bindings_;
    std::vector<FailedHotkey> failed_;
    PressHandler handler_;
};

}  // namespace gw
