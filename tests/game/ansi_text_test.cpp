// The game's single-byte texts in the code page the user chose, and back.
#include "game/ansi_text.h"

#include "game/game_memory.h"
#include "platform/fake/memory_image.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gw {
namespace {

struct TextCase {
    CodePage codePage;
    std::string bytes;  // as the game keeps them
    std::string text;   // UTF-8
};

TEST(AnsiText, DecodesAndEncodesInTheChosenCodePage) {
    const std::vector<TextCase> cases = {
        {CodePage::Cyrillic, "\xC8\xE2\xE0\xED \xCF\xE5\xF2\xF0\xEE\xE2", "Иван Петров"},
        {CodePage::CentralEuropean, "\xA3\xF3\x64\x9F \x8A\x9E", "Łódź Šž"},
        {CodePage::Western, "\xC9va \x80 \xDF", "Éva € ß"},
        {CodePage::Greek, "\xC3\xE9\xDC\xED\xED\xE7\xF2", "Γιάννης"},
        {CodePage::Turkish, "\xDE\xFE\xD0\xF0\xDD\xFD", "ŞşĞğİı"},
        {CodePage::Baltic, "\xC0\xE0\xD0\xF0", "ĄąŠš"},
        {CodePage::Cyrillic, "plain ASCII 123", "plain ASCII 123"},
    };
    for (const TextCase& c : cases) {
        const auto number = codePageNumber(c.codePage);
        EXPECT_EQ(ansiToUtf8(c.bytes, c.codePage), c.text) << number;
        EXPECT_EQ(utf8ToAnsi(c.text, c.codePage), c.bytes) << number;
    }
}

TEST(AnsiText, WhatTheCodePageLacksBecomesAQuestionMark) {
    // Cyrillic has no place in the western page, Polish letters none in the Cyrillic one.
    EXPECT_EQ(utf8ToAnsi("Иван", CodePage::Western), "????");
    EXPECT_EQ(utf8ToAnsi("Łódź", CodePage::Cyrillic), "??d?");
    // A character beyond the basic plane and a broken UTF-8 sequence are one '?' each.
    EXPECT_EQ(utf8ToAnsi("a\xF0\x9F\x98\x80z", CodePage::Western), "a?z");
    EXPECT_EQ(utf8ToAnsi("a\xC3(z", CodePage::Western), "a?(z");
    EXPECT_EQ(utf8ToAnsi("ab\xE2\x82", CodePage::Western), "ab?");
    // A byte the code page leaves undefined reads as something that never goes back as that byte...
    EXPECT_EQ(ansiToUtf8("\xAA", CodePage::Greek), "\xEF\xBF\xBD");
    EXPECT_EQ(utf8ToAnsi(ansiToUtf8("\xAA", CodePage::Greek), CodePage::Greek), "?");
    // ...except in 0x80..0x9F, where it reads as the control character of the same number, as Windows
    // reads them, and so comes back unchanged.
    EXPECT_EQ(utf8ToAnsi(ansiToUtf8("\x81\x98", CodePage::Cyrillic), CodePage::Cyrillic), "\x81\x98");
    // Western is what a caller that names no code page gets.
    EXPECT_EQ(ansiToUtf8("\xE9"), "é");
}

TEST(AnsiText, CodePagesAreNamedByTheirWindowsNumbers) {
    EXPECT_EQ(parseCodePage("1251"), CodePage::Cyrillic);
    EXPECT_EQ(parseCodePage(" cp1250 "), CodePage::CentralEuropean);
    EXPECT_EQ(parseCodePage("Windows-1257"), CodePage::Baltic);
    EXPECT_EQ(parseCodePage("WINDOWS-874"), CodePage::Thai);
    for (const char* bad : {"", "1249", "12510", "65001", "cp", "windows-", "1251x", "-1252", "utf-8"})
        EXPECT_FALSE(parseCodePage(bad).has_value()) << bad;
    EXPECT_EQ(codePageTitle(CodePage::Cyrillic), "Windows-1251 (Cyrillic)");

    EXPECT_GE(codePages().size(), 6U);
    for (const CodePageInfo& info : codePages())
        EXPECT_EQ(parseCodePage(std::to_string(codePageNumber(info.codePage))), info.codePage);
}

TEST(AnsiText, GameMemoryReadsAndWritesTextsInItsCodePage) {
    MemoryImage image;
    image.map(0x1000, 0x100);
    image.pokeText(0x1000, "\xC8\xE2\xE0\xED");
    GameMemory memory(&image);
    EXPECT_EQ(memory.readString(GameLocation::absolute(0x1000), 24), "Èâàí");

    memory.setCodePage(CodePage::Cyrillic);
    EXPECT_EQ(memory.readString(GameLocation::absolute(0x1000), 24), "Иван");
    memory.writeString(GameLocation::absolute(0x1010), "Пётр?");
    EXPECT_EQ(image.peek(0x1010, 5), (std::vector<std::uint8_t>{0xCF, 0xB8, 0xF2, 0xF0, '?'}));

    // The code page outlives a change of the attached game.
    memory.attach(nullptr);
    memory.attach(&image);
    EXPECT_EQ(memory.codePage(), CodePage::Cyrillic);
}

}  // namespace
}  // namespace gw
