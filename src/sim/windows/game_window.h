// The Windows simulator's game window: a top-level window titled like the game that reports the
// Ctrl+F12 chord with which the game sends its chat shortcut, and shows the last chat lines and the car's
// position, as the Linux one does, so a user trying Gearwick sees what reached the game.
#pragma once

#include "sim/chat_log.h"

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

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
    // A chat text the game sent (UTF-8), shown below the ones before it.
    void showChat(std::string_view text);
    // The line above the chat (the car's position); redrawn only when it changed.
    void showStatus(const std::string& line);

private:
    explicit Win32GameWindow(HWND window) : window_(window) {}
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void paint();

    HWND window_;
    bool chatShortcut_ = false;
    bool closed_ = false;
    ChatLog chat_;
    std::string status_;
};

}  // namespace gw::sim
