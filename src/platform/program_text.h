// What the three programs print alike: their version, and help texts that fit an 80-column terminal.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace gw {

inline constexpr std::string_view kGearwickVersion = "2.21";

// Help is read in terminals and man pages 80 columns wide.
inline constexpr std::size_t kHelpColumns = 80;

// The width help is wrapped to: COLUMNS when it is set between 40 and 80 (the man pages are made at
// 72, so their indent still fits 80), else 80.
std::size_t helpColumns();

// Breaks every line longer than `columns` at blanks. A continued line keeps the line's indent, or, in a
// table of options ("  --wait SECONDS  wait up to..."), starts under the description column, so the
// tables keep their shape. A word longer than a line stays whole.
std::string wrapForTerminal(std::string_view text, std::size_t columns = kHelpColumns);

}  // namespace gw
