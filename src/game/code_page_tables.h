// The upper halves of the single-byte code pages, generated once from Python's codecs by
// scripts/make_code_pages.py; ansi_text.cpp is their only reader.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace gw {

struct CodePageTable {
    std::uint16_t number;
    // The character of each byte 0x80 + i.
    std::array<char16_t, 128> upper;
};

inline constexpr std::size_t kCodePageTableCount = 10;

extern const std::array<CodePageTable, kCodePageTableCount> kCodePageTables;

}  // namespace gw
