/*
 * Writes integers and booleans in one fixed form and reads them back leniently: every parser first
 * trims blanks, booleans try the word spellings before falling back to the integer reader, and
 * names compare through an ASCII-only case fold.
 */
#include "files/value_text.h"

#include <array>
#include <charconv>

namespace gw {

namespace {

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

struct BooleanSpelling {
    std::string_view text;
    bool value;
};

constexpr std::array<BooleanSpelling, 6> kBooleanSpellings{{
    {"TRUE", true}, {"YES", true}, {"Y", true}, {"FALSE", false}, {"NO", false}, {"N", false},
}};

}  // namespace

std::string formatInteger(std::int64_t value) { return std::to_string(value); }

std::optional<std::int32_t> parseIntegerText(std::string_view text) {
    text = trimBlanks(text);
    if (text.empty()) return 0;
    // from_chars takes a minus but no plus sign.
    if (text.front() == '+') {
        text.remove_prefix(1);
        // A sign after the plus would otherwise reach from_chars, which takes a minus, so "+-5" is
        // refused here rather than read as -5.
        if (text.empty() || text.front() == '-') return std::nullopt;
    }
    std::int32_t value = 0;
    const char* last = text.data() + text.size();
    auto [end, error] = std::from_chars(text.data(), last, value, 10);
    // Out-of-range text such as "2147483648" fails with an error, and trailing text such as "12a"
    // leaves end short of last; both give nothing.
    if (error != std::errc{} || end != last) return std::nullopt;
    return value;
}

std::string formatBoolean(bool value) { return value ? "TRUE" : "FALSE"; }

std::optional<bool> parseBooleanText(std::string_view text) {
    text = trimBlanks(text);
    for (const BooleanSpelling& spelling : kBooleanSpellings) {
        // The words are tried first, so "Y" and "N" never reach the integer reader; an empty text
        // falls through to it, reads as 0 and so gives false.
        if (equalsIgnoringCase(text, spelling.text)) return spelling.value;
    }
    if (std::optional<std::int32_t> number = parseIntegerText(text)) return *number != 0;
    return std::nullopt;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Only ASCII letters fold; bytes from 0x80 up must match exactly.
        if (upper(a[i]) != upper(b[i])) return false;
    }
    return true;
}

std::string_view trimBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

}  // namespace gw
