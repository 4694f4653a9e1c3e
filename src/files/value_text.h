// Text forms of the integer and boolean values in value and settings files, as written and as read
// back (reading accepts more spellings than the program writes).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace gw {

// Signed decimal text: "2000", "-1".
std::string formatInteger(std::int64_t value);

// A decimal integer in the 32-bit range with an optional sign, surrounded by optional blanks; an
// empty text reads as 0. Nothing for anything else.
std::optional<std::int32_t> parseIntegerText(std::string_view text);

// "TRUE" or "FALSE".
std::string formatBoolean(bool value);

// "TRUE", "YES", "Y" and "FALSE", "NO", "N" in any letter case; otherwise an integer, non-zero meaning
// true; an empty text is false. Nothing for anything else.
std::optional<bool> parseBooleanText(std::string_view text);

// ASCII-only letter-case-blind equality, as section and key names compare.
bool equalsIgnoringCase(std::string_view a, std::string_view b);

// The text without blanks (spaces and tabs) at either end.
std::string_view trimBlanks(std::string_view text);

}  // namespace gw
