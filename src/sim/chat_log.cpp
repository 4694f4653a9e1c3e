/*
 * Splits chat texts into colour runs and keeps only the newest lines.
 */
#include "sim/chat_log.h"

namespace gw::sim {

ChatLine chatLineOf(std::string_view text) {
    constexpr std::string_view kEcho = "/echo ";
    if (text.starts_with(kEcho)) text.remove_prefix(kEcho.size());
    ChatLine line;
    ChatRun run;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A '^' with no digit after it, or at the very end, stays in the text; for example "a^1b^"
        // gives the runs (8, "a") and (1, "b^").
        if (text[i] == '^' && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '9') {
            if (!run.text.empty()) line.push_back(run);
            const int code = text[i + 1] - '0';
            run = ChatRun{code == 9 ? kDefaultChatColour : code, {}};
            ++i;
            continue;
        }
        run.text.push_back(text[i]);
    }
    if (!run.text.empty()) line.push_back(run);
    return line;
}

void ChatLog::add(std::string_view text) {
    lines_.push_back(chatLineOf(text));
    while (lines_.size() > kShownLines) lines_.pop_front();
}

}  // namespace gw::sim
