// A command kept as one line of text (the game command of the settings file) and the list of words it
// stands for. No shell reads the line: nothing in it is expanded or run, only quotes group words.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gw {

struct SplitCommand {
    std::vector<std::string> words;
    // Why the line cannot be split (an open quote); empty on success.
    std::string error;
};

// Words are separated by spaces and tabs. "..." and '...' keep spaces in a word and may sit inside
// one (C:\"Program Files"\x); within "..." only \" and \\ stand for " and \. A backslash anywhere
// else is an ordinary character, so a Windows path needs no doubling: wine C:\LFS\LFS.exe.
SplitCommand splitCommandLine(std::string_view line);

// A line that splitCommandLine turns back into exactly `words`, plain where that is enough.
std::string joinCommandLine(const std::vector<std::string>& words);

// The command line CreateProcess gets for `words`, quoted so that the C runtime's parsing of the
// started program gives the same words back.
std::string windowsCommandLine(const std::vector<std::string>& words);

}  // namespace gw
