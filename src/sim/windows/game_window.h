// The Windows simulator's game window: a top-level window titled like the game that reports the
// Ctrl+F12 chord with which the game sends its chat shortcut.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

namespace gw::sim {

class Win32GameWindow {
public:
    // Shows the window and brings it to the front. Null with `error` set when it cannot be made.
    static std::unique_ptr<Win32GameWindow> open(std::string& error);
    ~Win32GameWindow();
    Win32GameWindow(const Win32GameWindow&) = delete;
    Win32GameWindow& operator=(const Win32GameWindow&) = delete;

    // Handles every waiting message of this thread: `onChatShortcut` for each Ctrl+F12 press, `onClose`
    // when the window is closed.
    void processMessages(const std::function<void()>& onChatShortcut, const std::function<void()>& onClose);

private:
    explicit Win32GameWindow(HWND window) : window_(window) {}
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HWND window_;
    bool chatShortcut_ = false;
    bool closed_ = false;
};

}  // namespace gw::sim
