// GlobalHotkeys for tests: records what was registered, refuses the ids it is told to, and lets the test
// press a key. Header-only so that any test target can use it.
#pragma once

#include "platform/global_hotkeys.h"

#include <algorithm>
#include <set>

namespace gw {

class FakeGlobalHotkeys : public GlobalHotkeys {
public:
    std::vector<HotkeyBinding> registered;
    std::set<int> refuse;  // ids that "another program holds"
    std::string unavailable;
    int unregisterCalls = 0;

    HotkeyRegistration registerHotkeys(std::span<const HotkeyBinding> bindings, PressHandler onPress) override {
        HotkeyRegistration result;
        if (!unavailable.empty()) {
            result.unavailable = unavailable;
            return result;
        }
        handler_ = std::move(onPress);
        for (const HotkeyBinding& binding : bindings) {
            if (refuse.count(binding.id) != 0) {
                result.failedIds.push_back(binding.id);
            } else {
                registered.push_back(binding);
            }
        }
        return result;
    }
    void unregisterAll() override {
        ++unregisterCalls;
        registered.clear();
        handler_ = nullptr;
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
    PressHandler handler_;
};

}  // namespace gw
