// The Win32 backend of GameWindows: EnumWindows for the game's window, GetForegroundWindow for the
// front, SendInput for the key chord.
#include "platform/game_window.h"

#include <windows.h>

#include <vector>

namespace gw {
namespace {

HWND toHandle(WindowId window) { return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(window)); }
WindowId toId(HWND window) { return static_cast<WindowId>(reinterpret_cast<std::uintptr_t>(window)); }

struct WindowSearch {
    DWORD process = 0;
    HWND found = nullptr;
};

// EnumWindows calls this for each top-level window. Returning FALSE stops the walk, so the first
// visible, enabled window of the process is the one found.
BOOL CALLBACK visitWindow(HWND window, LPARAM context) {
    auto& search = *reinterpret_cast<WindowSearch*>(context);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != search.process || IsWindowVisible(window) == 0 || IsWindowEnabled(window) == 0) return TRUE;
    search.found = window;
    return FALSE;
}

class Win32GameWindows final : public GameWindows {
public:
    std::optional<WindowId> findProcessWindow(ProcessId process) override {
        // Process id 0 could match windows whose owner could not be read, since owner starts at 0
        // in visitWindow.
        if (process == 0) return std::nullopt;
        WindowSearch search{static_cast<DWORD>(process), nullptr};
        EnumWindows(visitWindow, reinterpret_cast<LPARAM>(&search));
        if (search.found == nullptr) return std::nullopt;
        return toId(search.found);
    }

    bool isForeground(WindowId window) override {
        const HWND front = GetForegroundWindow();
        // Also true when the front window is a child window whose root window is the game's.
        return front != nullptr && (front == toHandle(window) || GetAncestor(front, GA_ROOT) == toHandle(window));
    }

    bool sendKeys(std::span<const KeyInput> inputs) override {
        if (inputs.empty()) return true;
        std::vector<INPUT> events(inputs.size());
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            events[i].type = INPUT_KEYBOARD;
            events[i].ki.wVk = static_cast<WORD>(inputs[i].key);
            events[i].ki.dwFlags = inputs[i].up ? KEYEVENTF_KEYUP : 0;
        }
        // SendInput returns how many events it inserted, so success means every key down and up
        // went in, not only some of them.
        return SendInput(static_cast<UINT>(events.size()), events.data(), sizeof(INPUT)) == events.size();
    }
};

}  // namespace

std::unique_ptr<GameWindows> makeSystemGameWindows() { return std::make_unique<Win32GameWindows>(); }

}  // namespace gw
