/*
 * Shows short texts in the game: as an InSim local message when `throughInSim` holds, otherwise by
 * writing the text into the game's chat shortcut slot and pressing its key chord. Before writing,
 * the player's own slot contents are read, and a scheduled clear puts them back after a delay.
 * `gameMessageRefusal` says in advance whether a text is UTF-8, fits the code page and fits the
 * room.
 */
#include "hotkeys/in_game_messages.h"

#include "game/ansi_text.h"
#include "game/lfs_text.h"

#include <algorithm>
#include <string>

namespace gw {

std::array<std::uint8_t, kChatShortcutLength> chatShortcutText(std::string_view text, CodePage codePage) {
    const std::string ansi = utf8ToAnsi(std::string(kGameMessagePrefix) + std::string(text), codePage);
    std::array<std::uint8_t, kChatShortcutLength> slot{};
    // The prefix counts toward the length; a longer text is cut at the slot size, and a shorter
    // one leaves zero bytes after it.
    const std::size_t length = std::min(ansi.size(), slot.size());
    std::transform(ansi.begin(), ansi.begin() + static_cast<std::ptrdiff_t>(length), slot.begin(),
                   [](char c) { return static_cast<std::uint8_t>(c); });
    return slot;
}

std::string inSimMessageText(std::string_view text, CodePage codePage) {
    return utf8ToLfsText(std::string(kInSimMessagePrefix) + std::string(text), codePage);
}

std::optional<std::string> gameMessageRefusal(std::string_view text, CodePage codePage, std::size_t room) {
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte gives the UTF-8 length: below 0x80 one byte, 0xC0-0xDF two, 0xE0-0xEF
        // three, 0xF0-0xF7 four; continuation bytes and 0xF8 up give 0 and are refused.
        const std::size_t length =
            lead < 0x80 ? 1 : lead >= 0xF8 ? 0 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
        if (length == 0 || i + length > text.size()) return "the text is no UTF-8";
        for (std::size_t k = 1; k < length; ++k) {
            // Each following byte must be a continuation byte, 10xxxxxx.
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0U) != 0x80U) return "the text is no UTF-8";
        }
        const std::string_view character = text.substr(i, length);
        const std::string ansi = utf8ToAnsi(character, codePage);
        // A character the code page lacks comes back as '?', which the game would show instead.
        if (ansi == "?" && character != "?") {
            return "\"" + std::string(character) + "\" has no place in " + codePageTitle(codePage);
        }
        // Each character must become exactly one code-page byte, so `bytes` counts characters.
        if (ansi.size() != 1) return "the text is no UTF-8";
        ++bytes;
        i += length;
    }
    // The prefix is not counted here; the refusal names the chat shortcut when `room` is
    // `kGameMessageTextLength`, and an InSim message otherwise.
    if (bytes > room) {
        return "the text is " + std::to_string(bytes) + " characters long; " + std::to_string(room) +
               (room == kGameMessageTextLength ? " fit in the game's chat shortcut" : " fit in an InSim message");
    }
    return std::nullopt;
}

InGameMessages::InGameMessages(GameSession& session, GameWindows& windows, Scheduler& scheduler,
                               GameProcessSource process)
    : session_(session), windows_(windows), scheduler_(scheduler), process_(std::move(process)) {}

std::optional<WindowId> InGameMessages::findGameWindow(ProcessId process) {
    if (process == 0) return std::nullopt;
    return windows_.findProcessWindow(process);
}

void InGameMessages::showGameMessage(std::string_view text) {
    if (text.empty()) return;
    if (throughInSim()) {
        inSim_->sendLocalMessage(inSimMessageText(text, session_.memory().codePage()));
        return;
    }
    // With no process source the id is 0, and nothing is shown.
    const ProcessId process = process_ ? process_() : 0;
    gameWindow_ = findGameWindow(process);
    if (!gameWindow_ || !windows_.isForeground(*gameWindow_)) return;
    // The player's slot is read before ours is written, so the clear can put it back.
    rememberPlayerShortcut(process);
    const auto slot = chatShortcutText(text, session_.memory().codePage());
    // Without the text in place the chord would make the game say whatever the slot held before.
    if (!session_.memory().writeTransient(absoluteEntry(session_.map().ChatShortcutSlot), slot)) return;
    windows_.sendKeys(kChatShortcutChord);
    // The clear carries the process it was for and captures `this`, so this object must outlive
    // the pending action.
    scheduler_.after(kChatShortcutClearDelay, [this, process] { clearChatShortcut(process); });
}

void InGameMessages::rememberPlayerShortcut(ProcessId process) {
    // A shortcut remembered from another process is dropped, so it is never written into a
    // different game.
    if (player_ && player_->process != process) player_.reset();
    SlotBytes now{};
    if (!session_.memory().readInto(absoluteEntry(session_.map().ChatShortcutSlot), now)) return;
    // Our own text still in place (a message less than 100 ms old) is not the player's.
    if (std::equal(kGameMessagePrefix.begin(), kGameMessagePrefix.end(), now.begin(),
                   [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; })) {
        return;
    }
    player_ = PlayerShortcut{process, now};
}

void InGameMessages::showGameMessageLater(Milliseconds delay, std::function<std::string()> caption) {
    scheduler_.after(delay, [this, caption = std::move(caption)] {
        // The caption is built when the delay ends; an empty function or an empty text shows
        // nothing.
        if (caption) showGameMessage(caption());
    });
}

void InGameMessages::clearChatShortcut(ProcessId process) {
    // A game whose slot could not be read first gets an empty shortcut, as it would with no text of
    // the player's.
    const SlotBytes restored = player_ && player_->process == process ? player_->bytes : SlotBytes{};
    session_.memory().writeTransient(absoluteEntry(session_.map().ChatShortcutSlot), restored);
}

}  // namespace gw
