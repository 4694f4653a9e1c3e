// File names as the program's text (UTF-8: command lines, settings, Qt strings) and as paths. A path
// made straight from a std::string is read in the ANSI code page on Windows, whatever the manifest says,
// so "Grün" would name another file there: every such name goes through these two.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace gw {

std::filesystem::path pathFromUtf8(std::string_view utf8);
std::string utf8FromPath(const std::filesystem::path& path);

}  // namespace gw
