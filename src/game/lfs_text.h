// The game's own text format on its InSim connection: single bytes in a code page that `^L`, `^C`,
// `^E`... switch mid-text, colours `^0` to `^9`, and escapes for characters the chat treats specially
// (`^^` is a caret). These turn such a text into UTF-8 for the screen, and the program's UTF-8 into
// bytes the game shows as they were meant.
#pragma once

#include "game/ansi_text.h"

#include <string>
#include <string_view>

namespace gw {

// A player name, plate or track as UTF-8: colours dropped, escapes and code-page switches followed,
// starting in Windows-1252 as the game does. A byte of a double-byte script Gearwick has no table for
// shows as '?'. Stops at the first zero byte.
std::string lfsTextToUtf8(std::string_view text);

// `utf8` in the bytes of `codePage`, led by the game's switch to that code page when it has one (so a
// game whose texts start in another code page still shows it right). Carets stay as they are: the
// program's messages colour themselves the way the chat would.
std::string utf8ToLfsText(std::string_view utf8, CodePage codePage);

// "XR GT TURBO" for "XRT": the built-in cars by their three-letter code; empty for any other code.
std::string_view builtInCarName(std::string_view code);

}  // namespace gw
