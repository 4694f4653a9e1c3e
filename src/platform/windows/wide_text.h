// UTF-8, the program's text, to and from the UTF-16 of the Win32 "W" calls.
#pragma once

#include <string>
#include <string_view>

namespace gw::win {

std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view wide);

}  // namespace gw::win
