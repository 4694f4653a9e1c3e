/*
 * Checks three command-line helpers against tables of cases. splitCommandLine turns a typed line
 * into words by quoting rules alone, with no shell meaning. joinCommandLine builds a line that
 * splits back to the same words, and windowsCommandLine quotes words for a Windows process. When
 * splitting fails it reports why in its error text and leaves the word list empty.
 */
#include "platform/command_line.h"

#include <gtest/gtest.h>

namespace gw {
namespace {

using Words = std::vector<std::string>;

TEST(CommandLine, SplitsIntoWordsWithoutAShell) {
    struct Case {
        const char* line;
        Words words;
    };
    const Case cases[] = {
        {"wine C:\\LFS\\LFS.exe", {"wine", "C:\\LFS\\LFS.exe"}},
        {"  wine\t\"C:\\Program Files\\LFS\\LFS.exe\"  ", {"wine", "C:\\Program Files\\LFS\\LFS.exe"}},
        {"a\"b c\"d 'e \"f\" g'", {"ab cd", "e \"f\" g"}},
        {R"(say "a \"quoted\" word" "back\\slash" "C:\dir\\")", {"say", "a \"quoted\" word", "back\\slash", "C:\\dir\\"}},
        {"x '' \"\" y", {"x", "", "", "y"}},
        {"echo $HOME `id` ; rm -rf * | cat", {"echo", "$HOME", "`id`", ";", "rm", "-rf", "*", "|", "cat"}},
        {"   ", {}},
    };
    for (const Case& c : cases) {
        const SplitCommand split = splitCommandLine(c.line);
        EXPECT_EQ(split.error, "") << c.line;
        EXPECT_EQ(split.words, c.words) << c.line;
    }
}

TEST(CommandLine, AnOpenQuoteIsAnError) {
    // In the last line the final quote is escaped, so the opening double quote never closes.
    for (const char* line : {"wine \"C:\\LFS\\LFS.exe", "it's", "\"ends with an escaped quote\\\""}) {
        const SplitCommand split = splitCommandLine(line);
        EXPECT_NE(split.error, "") << line;
        EXPECT_TRUE(split.words.empty()) << line;
    }
    EXPECT_EQ(splitCommandLine("it's").error, "the command has a ' without its closing '.");
}

TEST(CommandLine, JoinedWordsSplitBackExactly) {
    const Words cases[] = {
        {"wine", "C:\\LFS\\LFS.exe"},
        {"/opt/My Games/lfs", "a \"b\" c", "it's", "", "C:\\dir\\", "\\\"", "\t"},
    };
    for (const Words& words : cases) {
        const std::string line = joinCommandLine(words);
        EXPECT_EQ(splitCommandLine(line).words, words) << line;
    }
    // Only words that need quoting get quotes: the path with no space stays bare.
    EXPECT_EQ(joinCommandLine({"wine", "C:\\Program Files\\LFS\\LFS.exe"}), "wine \"C:\\Program Files\\LFS\\LFS.exe\"");
}

// What CreateProcess gets must come back as the same words through the C runtime's rules: 2n
// backslashes before a quote are n and end or start a quoted part, 2n+1 are n and a literal quote.
TEST(CommandLine, WindowsCommandLinesQuoteAsTheRuntimeReadsThem) {
    struct Case {
        Words words;
        const char* line;
    };
    // A trailing backslash before the closing quote is doubled. The word a, two backslashes, a
    // quote, b becomes five backslashes and then a quote, which is 2×2+1.
    const Case cases[] = {
        {{"C:\\LFS\\LFS.exe", "/nosound"}, "C:\\LFS\\LFS.exe /nosound"},
        {{"C:\\Program Files\\LFS\\LFS.exe"}, "\"C:\\Program Files\\LFS\\LFS.exe\""},
        {{"x", "a \"b\" c"}, "x \"a \\\"b\\\" c\""},
        {{"x", "C:\\dir with space\\"}, "x \"C:\\dir with space\\\\\""},
        {{"x", "a\\\\\"b"}, "x \"a\\\\\\\\\\\"b\""},
        {{"x", ""}, "x \"\""},
    };
    for (const Case& c : cases) EXPECT_EQ(windowsCommandLine(c.words), c.line);
}

}  // namespace
}  // namespace gw
