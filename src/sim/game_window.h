// The stand-in game's window: a small X11 top-level window titled like the game and tagged with its
// process id, which reports the Ctrl+F12 chord that makes the game send its chat shortcut, and shows the
// last chat lines and the car's position so a user trying Gearwick sees what reached the game.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace gw::sim {

class GameWindow {
public:
    // Opens and maps the window and gives it the input focus (which stands in for the foreground window
    // where no window manager runs). Null with `error` set when there is no display or no X11 support.
    static std::unique_ptr<GameWindow> open(std::string& error);
    virtual ~GameWindow() = default;

    // The connection's descriptor, to wait on together with standard input.
    virtual int descriptor() const = 0;
    // Handles every pending event: `onChatShortcut` for each Ctrl+F12 press, `onClose` when the window
    // is closed. Redraws what an exposure uncovered.
    virtual void processEvents(const std::function<void()>& onChatShortcut, const std::function<void()>& onClose) = 0;
    // A chat text the game sent (UTF-8), shown below the ones before it.
    virtual void showChat(std::string_view text) = 0;
    // The line above the chat (the car's position); redrawn only when it changed.
    virtual void showStatus(const std::string& line) = 0;
};

}  // namespace gw::sim
