// The game keeps its texts as single bytes in the Windows ANSI code page (1252); the program works in
// UTF-8. These convert between the two.
#pragma once

#include <string>
#include <string_view>

namespace gw {

std::string ansiToUtf8(std::string_view ansi);
// Characters without a place in code page 1252 become '?'.
std::string utf8ToAnsi(std::string_view utf8);

}  // namespace gw
