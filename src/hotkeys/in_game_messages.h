// Short texts shown inside the game. With the game's InSim connected a text goes as IS_MSL, a message on
// the player's own screen: no key chord, no window in front, nothing that other players see. Otherwise
// the text goes into the game's Ctrl+F12 chat shortcut as an /echo
// command, the key chord makes the game send it, and 100 ms later the shortcut gets back the player's
// own text (the game keeps it in its settings, so emptying it would lose it for good). Only while the
// game's window is in front; otherwise the text is dropped.
#pragma once

#include "game/game_session.h"
#include "game/insim_client.h"
#include "hotkeys/game_messenger.h"
#include "platform/clock.h"
#include "platform/game_window.h"

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace gw {

inline constexpr std::string_view kGameMessagePrefix = "/echo ^3Gearwick:^2 ";
inline constexpr std::size_t kChatShortcutLength = 63;
inline constexpr Milliseconds kChatShortcutClearDelay{100};

// Ctrl down, F12 down, F12 up, Ctrl up.
inline constexpr std::array<KeyInput, 4> kChatShortcutChord = {{
    {VirtualKey::Control, false},
    {VirtualKey::F12, false},
    {VirtualKey::F12, true},
    {VirtualKey::Control, true},
}};

// The prefix counts toward the shortcut's 63 bytes: this many are left for the text itself.
inline constexpr std::size_t kGameMessageTextLength = kChatShortcutLength - kGameMessagePrefix.size();

// The same words before a message through InSim, which needs no /echo.
inline constexpr std::string_view kInSimMessagePrefix = kGameMessagePrefix.substr(6);
// IS_MSL holds 127 bytes; the prefix and a code-page switch (2 bytes) take their share.
inline constexpr std::size_t kInSimMessageTextLength = 127 - kInSimMessagePrefix.size() - 2;

// Why `text` cannot be shown whole through the chat shortcut: longer than kGameMessageTextLength bytes
// in the code page, a character the code page has no place for, or no UTF-8. Nothing when it can.
// `room` is the room for the text: kGameMessageTextLength for the shortcut, kInSimMessageTextLength for
// InSim.
std::optional<std::string> gameMessageRefusal(std::string_view text, CodePage codePage = kDefaultCodePage,
                                              std::size_t room = kGameMessageTextLength);

// The bytes of an IS_MSL: the prefix and the text in the game's own text form.
std::string inSimMessageText(std::string_view text, CodePage codePage = kDefaultCodePage);

// The 63 bytes written into the shortcut: the prefix and the text in the game's code page, cut to 63
// bytes or filled up with zero bytes.
std::array<std::uint8_t, kChatShortcutLength> chatShortcutText(std::string_view text,
                                                               CodePage codePage = kDefaultCodePage);

// Gives the process id of the game found by the last successful discovery, 0 before the first.
using GameProcessSource = std::function<ProcessId()>;

class InGameMessages final : public GameMessenger {
public:
    InGameMessages(GameSession& session, GameWindows& windows, Scheduler& scheduler, GameProcessSource process);

    // Through InSim while `inSim` is connected; none (the default) always uses the chat shortcut.
    void setInSim(InSimClient* inSim) { inSim_ = inSim; }
    // True while a message would go through InSim.
    bool throughInSim() const { return inSim_ != nullptr && inSim_->connected(); }

    void showGameMessage(std::string_view text) override;
    // The game's visible top-level window, or nothing.
    std::optional<WindowId> findGameWindow(ProcessId process);
    // After `delay`, shows what `caption` gives then (the graph's result labels change meanwhile).
    void showGameMessageLater(Milliseconds delay, std::function<std::string()> caption);

    // The window the last message looked up.
    std::optional<WindowId> gameWindow() const { return gameWindow_; }

private:
    using SlotBytes = std::array<std::uint8_t, kChatShortcutLength>;
    // What the player had in the shortcut before this program's first message into that game, read
    // again before each message unless the slot still shows one of ours.
    struct PlayerShortcut {
        ProcessId process = 0;
        SlotBytes bytes{};
    };
    void rememberPlayerShortcut(ProcessId process);
    void clearChatShortcut(ProcessId process);

    GameSession& session_;
    GameWindows& windows_;
    Scheduler& scheduler_;
    GameProcessSource process_;
    std::optional<WindowId> gameWindow_;
    std::optional<PlayerShortcut> player_;
    InSimClient* inSim_ = nullptr;
};

}  // namespace gw
