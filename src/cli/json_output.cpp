/*
 * Turns text into JSON string literals and builds one object's members as a growing string in the
 * order they are added. jsonString copies well-formed UTF-8 sequences through whole, puts U+FFFD
 * for each byte that starts none, and escapes quotes, backslashes and control bytes. Every
 * JsonObject add goes through key, which writes the separating comma and the escaped name, so the
 * value is appended straight after it; text wraps the members in braces.
 */
#include "cli/json_output.h"

#include <array>
#include <charconv>
#include <cmath>
#include <system_error>

namespace gw::cli {

namespace {

// The length of the well-formed UTF-8 sequence at the start of `text`; 0 when there is none (a stray
// byte, a cut sequence, an overlong form, a surrogate, beyond U+10FFFF).
std::size_t utf8SequenceLength(std::string_view text) {
    const auto at = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = at(0);
    std::size_t length = 0;
    // Bounds for the second byte, narrowed for four leads: E0 80 80 is an overlong form (0x80 is
    // below 0xA0), ED A0 80 a surrogate (0xA0 is above 0x9F), F4 90 80 80 past U+10FFFF.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // C0 and C1 could only start overlong forms, so like continuation bytes and F5 to FF they
    // start no sequence.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // The size is checked before any byte past the lead is read, so a sequence cut by the end of
    // the text gives 0.
    if (text.size() < length || at(1) < low || at(1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (at(i) < 0x80 || at(i) > 0xBF) return 0;
    }
    return length;
}

}  // namespace

std::string jsonString(std::string_view text) {
    static constexpr std::array<char, 16> kHex = {'0', '1', '2', '3', '4', '5', '6', '7',
                                                  '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};
    // A byte that is no UTF-8 (a map file's name or line in another encoding) becomes U+FFFD: JSON is
    // UTF-8, and a reader would reject the whole output for one such byte.
    static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80) {
            const std::size_t length = utf8SequenceLength(text.substr(i));
            // Only the bad lead byte is replaced; the loop moves on one byte, so "\xC3A" gives
            // U+FFFD then "A".
            if (length == 0) {
                out += kReplacement;
            } else {
                out += text.substr(i, length);
                // One less than the length, as the loop's own increment steps past the last byte.
                i += length - 1;
            }
            continue;
        }
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (byte < 0x20 || byte == 0x7F) {
                    out += "\\u00";
                    out += kHex[byte >> 4];
                    out += kHex[byte & 0xF];
                } else {
                    out += c;
                }
        }
    }
    return out + "\"";
}

std::string jsonStrings(const std::vector<std::string>& texts) {
    std::string out = "[";
    // A size above 1 means an element already follows "[", so a comma goes before each but the
    // first.
    for (const std::string& text : texts) out += (out.size() > 1 ? "," : "") + jsonString(text);
    return out + "]";
}

void JsonObject::key(std::string_view name) {
    if (!members_.empty()) members_ += ',';
    members_ += jsonString(name);
    members_ += ':';
}

JsonObject& JsonObject::add(std::string_view name, std::string_view value) {
    key(name);
    members_ += jsonString(value);
    return *this;
}

JsonObject& JsonObject::addNumber(std::string_view name, double value, int decimals) {
    if (!std::isfinite(value)) return addNull(name);
    std::array<char, 64> buffer{};
    // Fixed notation with the asked places: 1.5 with 2 decimals gives "1.50"; a value too long for
    // the 64-byte buffer, such as 1e300, fails and becomes null.
    const auto [end, error] =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, decimals);
    if (error != std::errc()) return addNull(name);
    return addRaw(name, std::string_view(buffer.data(), static_cast<std::size_t>(end - buffer.data())));
}

JsonObject& JsonObject::add(std::string_view name, std::int64_t value) {
    key(name);
    members_ += std::to_string(value);
    return *this;
}

JsonObject& JsonObject::add(std::string_view name, bool value) {
    key(name);
    members_ += value ? "true" : "false";
    return *this;
}

// The json text goes in unescaped, so the caller must give a complete JSON value.
JsonObject& JsonObject::addRaw(std::string_view name, std::string_view json) {
    key(name);
    members_ += json;
    return *this;
}

}  // namespace gw::cli
