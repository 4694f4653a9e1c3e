// The game keeps its texts as single bytes in a Windows code page (the one of the system it runs on,
// Windows-1252 on western systems); the program works in UTF-8. These convert between the two in the
// code page the user chose for the game.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace gw {

// The single-byte Windows code pages, by their Windows numbers.
enum class CodePage : std::uint16_t {
    Thai = 874,
    CentralEuropean = 1250,
    Cyrillic = 1251,
    Western = 1252,
    Greek = 1253,
    Turkish = 1254,
    Hebrew = 1255,
    Arabic = 1256,
    Baltic = 1257,
    Vietnamese = 1258,
};

inline constexpr CodePage kDefaultCodePage = CodePage::Western;

struct CodePageInfo {
    CodePage codePage;
    // "Central European"
    std::string_view script;
};

// Every code page the program offers, in number order.
std::span<const CodePageInfo> codePages();

constexpr int codePageNumber(CodePage codePage) { return static_cast<int>(codePage); }
// "Windows-1251 (Cyrillic)"
std::string codePageTitle(CodePage codePage);
// The code page written as "1251", "cp1251" or "windows-1251" (any letter case, blanks around allowed);
// nothing for a number the program does not offer.
std::optional<CodePage> parseCodePage(std::string_view text);

std::string ansiToUtf8(std::string_view ansi, CodePage codePage = kDefaultCodePage);
// Characters without a place in the code page become '?'.
std::string utf8ToAnsi(std::string_view utf8, CodePage codePage = kDefaultCodePage);

}  // namespace gw
