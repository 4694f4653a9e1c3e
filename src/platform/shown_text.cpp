#include "platform/shown_text.h"

namespace gw {
namespace {

// The length of the valid UTF-8 sequence at the start of `text`; 0 when it is none.
std::size_t sequenceLength(std::string_view text) {
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length = 0;
    char32_t code = 0;
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07u;
    } else {
        return 0;
    }
    if (text.size() < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        if ((next & 0xC0u) != 0x80u) return 0;
        code = (code << 6) | (next & 0x3Fu);
    }
    const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    if (overlong || surrogate || code > 0x10FFFF) return 0;
    return length;
}

bool isControl(std::string_view sequence) {
    const auto lead = static_cast<unsigned char>(sequence[0]);
    if (sequence.size() == 1) return lead < 0x20 || lead == 0x7F;
    // U+0080 to U+009F: CSI and friends, which some terminals obey in UTF-8 too.
    return sequence.size() == 2 && lead == 0xC2 && static_cast<unsigned char>(sequence[1]) < 0xA0;
}

void appendEscaped(std::string& out, std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        out += "\\x";
        out += kDigits[byte >> 4];
        out += kDigits[byte & 0x0Fu];
    }
}

}  // namespace

std::string shownText(std::string_view text, std::size_t limit) {
    std::string shown;
    std::size_t characters = 0;
    while (!text.empty()) {
        if (characters == limit) {
            shown += "...";
            break;
        }
        const std::size_t length = sequenceLength(text);
        const std::string_view piece = text.substr(0, length == 0 ? 1 : length);
        if (length == 0)
            // A byte that is no UTF-8 shows as the replacement character, as UTF-8 programs show it.
            shown += "\xEF\xBF\xBD";
        else if (isControl(piece))
            appendEscaped(shown, piece);
        else
            shown += piece;
        text.remove_prefix(piece.size());
        ++characters;
    }
    return shown;
}

}  // namespace gw
