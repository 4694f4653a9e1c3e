// Text from outside (a file's line, a name in a file) as it may be shown on a terminal or in a message:
// control characters cannot retitle or recolour the terminal, and a huge line cannot flood it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace gw {

// Lines quoted from files are cut here: enough to recognise the line, never a screenful.
inline constexpr std::size_t kShownTextLimit = 200;

// `text` with every control character (C0, DEL and the C1 range in UTF-8) written as "\x1b" and every
// byte that is no part of valid UTF-8 as U+FFFD; after `limit` characters the rest is left out and "..."
// stands for it.
std::string shownText(std::string_view text, std::size_t limit = kShownTextLimit);

}  // namespace gw
