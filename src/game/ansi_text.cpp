/*
 * Converts between the game's single-byte text and UTF-8 through a 128-entry table per code page:
 * bytes below 0x80 are ASCII both ways, and upper bytes map through the table of the chosen page,
 * found by its Windows number. The list of offered pages is also the source for titles and for
 * parsing user input, so a page missing from it is neither named nor accepted.
 */
#include "game/ansi_text.h"

#include "game/code_page_tables.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>

namespace gw {
namespace {

constexpr std::array<CodePageInfo, kCodePageTableCount> kCodePages = {{
    {CodePage::Thai, "Thai"},
    {CodePage::CentralEuropean, "Central European"},
    {CodePage::Cyrillic, "Cyrillic"},
    {CodePage::Western, "Western"},
    {CodePage::Greek, "Greek"},
    {CodePage::Turkish, "Turkish"},
    {CodePage::Hebrew, "Hebrew"},
    {CodePage::Arabic, "Arabic"},
    {CodePage::Baltic, "Baltic"},
    {CodePage::Vietnamese, "Vietnamese"},
}};

// Stands for a byte the code page leaves undefined; it never goes back into the game.
constexpr char16_t kUndefined = 0xFFFD;

const std::array<char16_t, 128>& upperHalf(CodePage codePage) {
    for (const CodePageTable& table : kCodePageTables)
        if (table.number == codePageNumber(codePage)) return table.upper;
    // Only reachable with a number cast into the enum by hand; the western page is the safe reading.
    return upperHalf(kDefaultCodePage);
}

// One to three bytes always suffice, since characters come from ASCII or a char16_t table; for
// example 0xE9 becomes 0xC3 0xA9 and 0x20AC becomes 0xE2 0x82 0xAC.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Reverse lookup: the character's index in the upper half gives the byte, so one found at index 5
// becomes 0x85. The undefined marker is refused first because the table uses it for undefined
// bytes, and anything above 0xFFFF can have no char16_t entry.
char toAnsi(char32_t c, const std::array<char16_t, 128>& upper) {
    if (c < 0x80) return static_cast<char>(c);
    if (c == kUndefined || c > 0xFFFF) return '?';
    const auto at = std::find(upper.begin(), upper.end(), static_cast<char16_t>(c));
    if (at == upper.end()) return '?';
    return static_cast<char>(0x80 + (at - upper.begin()));
}

std::string lowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

}  // namespace

std::span<const CodePageInfo> codePages() { return kCodePages; }

// A page absent from the list still gets "Windows-" and its number, without a script name.
std::string codePageTitle(CodePage codePage) {
    std::string title = "Windows-" + std::to_string(codePageNumber(codePage));
    for (const CodePageInfo& info : kCodePages)
        if (info.codePage == codePage) title += " (" + std::string(info.script) + ")";
    return title;
}

std::optional<CodePage> parseCodePage(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return std::nullopt;
    // Example: " CP1251 " trims to "CP1251", lowers to "cp1251", loses its prefix and parses as
    // 1251, found in the list as Cyrillic; "1251x" fails because from_chars stops before the end.
    std::string word = lowerAscii(text.substr(first, text.find_last_not_of(" \t") - first + 1));
    for (std::string_view prefix : {"windows-", "cp"})
        if (word.rfind(prefix, 0) == 0) word.erase(0, prefix.size());
    int number = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), number);
    if (error != std::errc() || end != word.data() + word.size()) return std::nullopt;
    for (const CodePageInfo& info : kCodePages)
        if (codePageNumber(info.codePage) == number) return info.codePage;
    return std::nullopt;
}

std::string ansiToUtf8(std::string_view ansi, CodePage codePage) {
    const auto& upper = upperHalf(codePage);
    std::string out;
    out.reserve(ansi.size());
    for (const char ch : ansi) {
        const auto b = static_cast<std::uint8_t>(ch);
        // Every byte gives exactly one character, so the output is never shorter than the input.
        appendUtf8(out, b < 0x80 ? char32_t{b} : char32_t{upper[b - 0x80U]});
    }
    return out;
}

std::string utf8ToAnsi(std::string_view utf8, CodePage codePage) {
    const auto& upper = upperHalf(codePage);
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto b = static_cast<std::uint8_t>(utf8[i]);
        char32_t c = 0;
        std::size_t len = 1;
        if (b < 0x80) {
            c = b;
        } else if ((b & 0xE0) == 0xC0) {
            c = b & 0x1FU;
            len = 2;
        } else if ((b & 0xF0) == 0xE0) {
            c = b & 0x0FU;
            len = 3;
        } else if ((b & 0xF8) == 0xF0) {
            c = b & 0x07U;
            len = 4;
        } else {
            out += '?';
            ++i;
            continue;
        }
        // A sequence cut off by the end of the text yields a single '?' and ends the conversion.
        if (i + len > utf8.size()) {
            out += '?';
            break;
        }
        bool ok = true;
        for (std::size_t k = 1; k < len; ++k) {
            const auto cont = static_cast<std::uint8_t>(utf8[i + k]);
            if ((cont & 0xC0) != 0x80) ok = false;
            c = (c << 6) | (cont & 0x3FU);
        }
        out += ok ? toAnsi(c, upper) : '?';
        // After a bad continuation byte only the lead byte is skipped, so the following byte is
        // read again as a possible start.
        i += ok ? len : 1;
    }
    return out;
}

}  // namespace gw
