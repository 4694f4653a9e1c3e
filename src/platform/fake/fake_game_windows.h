// GameWindows for tests: a scripted list of process windows and a foreground window, and a record of
// every key sequence sent. Header-only so that any test target can use it.
#pragma once

#include "platform/game_window.h"

#include <map>
#include <vector>

namespace gw {

class FakeGameWindows : public GameWindows {
public:
    std::map<ProcessId, WindowId> windows;
    std::optional<WindowId> foreground;
    bool canSend = true;
    std::vector<std::vector<KeyInput>> sent;
    std::vector<ProcessId> lookups;

    std::optional<WindowId> findProcessWindow(ProcessId process) override {
        lookups.push_back(process);
        if (process == 0) return std::nullopt;
        const auto found = windows.find(process);
        if (found == windows.end()) return std::nullopt;
        return found->second;
    }
    bool isForeground(WindowId window) override { return foreground == window; }
    bool sendKeys(std::span<const KeyInput> inputs) override {
        if (!canSend) return false;
        sent.emplace_back(inputs.begin(), inputs.end());
        return true;
    }
};

}  // namespace gw
