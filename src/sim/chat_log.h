// What the stand-in game's window shows of the chat: the last lines it was sent, each split into runs of
// the game's colour codes (^0 to ^9), as the game prints an `/echo`.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace gw::sim {

// The game's palette: ^0 black, ^1 red, ^2 green, ^3 yellow, ^4 blue, ^5 violet, ^6 cyan, ^7 white;
// ^8 and ^9 go back to the chat's default colour.
inline constexpr int kDefaultChatColour = 8;

struct ChatRun {
    int colour = kDefaultChatColour;
    std::string text;  // UTF-8
};
using ChatLine = std::vector<ChatRun>;

// "/echo TEXT" shows TEXT; anything else shows as it was typed. Empty runs are left out.
ChatLine chatLineOf(std::string_view text);

class ChatLog {
public:
    static constexpr std::size_t kShownLines = 8;

    void add(std::string_view text);
    // Oldest first, at most kShownLines.
    const std::deque<ChatLine>& lines() const { return lines_; }

private:
    std::deque<ChatLine> lines_;
};

}  // namespace gw::sim
