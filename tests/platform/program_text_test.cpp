/*
 * Checks wrapForTerminal on help text. Paragraphs wider than the column count are rewrapped at
 * spaces, and an option row's continuation lines stay under the column where its description
 * began. Lines already short enough, and a word that cannot fit on any line, come back unchanged.
 * widest checks the width limit apart from the exact expected text.
 */
#include "platform/program_text.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace gw {
namespace {

// Returns the longest line in bytes, split at newlines; an empty text gives 0.
std::size_t widest(const std::string& text) {
    std::istringstream lines(text);
    std::size_t width = 0;
    for (std::string line; std::getline(lines, line);) width = std::max(width, line.size());
    return width;
}

TEST(WrapForTerminal, LongParagraphsAndOptionRowsFitTheColumnsAndKeepTheirShape) {
    const std::string help =
        "Usage: prog [options]\n"
        "A stand-in process that lays out one release's memory at the real addresses of the game, so the\n"
        "program can be tried without it.\n"
        "\n"
        "  --release CODE        the release to lay out, by the code of its map: a built-in one or one of\n"
        "                        the data folder's maps folder (default: the newest built-in release)\n"
        "  --state STATE         track, garage or idle\n";
    const std::string wrapped = wrapForTerminal(help, 80);
    EXPECT_LE(widest(wrapped), 80u) << wrapped;
    // Continuation lines of an option row start at column 24, where the description starts, and
    // not at the option's two-space indent.
    EXPECT_EQ(wrapped,
              "Usage: prog [options]\n"
              "A stand-in process that lays out one release's memory at the real addresses of\n"
              "the game, so the program can be tried without it.\n"
              "\n"
              "  --release CODE        the release to lay out, by the code of its map: a\n"
              "                        built-in one or one of the data folder's maps folder\n"
              "                        (default: the newest built-in release)\n"
              "  --state STATE         track, garage or idle\n");
    // Short lines stay as they were written, and a word longer than a line stays whole.
    EXPECT_EQ(wrapForTerminal("a\n  b  c\n", 80), "a\n  b  c\n");
    // 90 letters with no space exceed 80, yet no split point exists.
    const std::string word(90, 'x');
    EXPECT_EQ(wrapForTerminal(word, 80), word);
}

}  // namespace
}  // namespace gw
