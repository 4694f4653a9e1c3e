#include "platform/command_line.h"

namespace gw {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

SplitCommand splitCommandLine(std::string_view line) {
    SplitCommand result;
    std::string word;
    // A quoted empty word ("") is a word too, so having started one is kept apart from its text.
    bool inWord = false;
    std::size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (isBlank(c)) {
            if (inWord) result.words.push_back(std::move(word));
            word.clear();
            inWord = false;
            ++i;
            continue;
        }
        inWord = true;
        if (c == '\'' || c == '"') {
            const std::size_t close = [&] {
                for (std::size_t j = i + 1; j < line.size(); ++j) {
                    if (line[j] == c) return j;
                    if (c == '"' && line[j] == '\\' && j + 1 < line.size() && (line[j + 1] == '"' || line[j + 1] == '\\')) {
                        word += line[++j];
                        continue;
                    }
                    word += line[j];
                }
                return std::string_view::npos;
            }();
            if (close == std::string_view::npos) {
                result.words.clear();
                result.error = std::string("the command has a ") + c + " without its closing " + c + ".";
                return result;
            }
            i = close + 1;
            continue;
        }
        word += c;
        ++i;
    }
    if (inWord) result.words.push_back(std::move(word));
    return result;
}

std::string joinCommandLine(const std::vector<std::string>& words) {
    std::string line;
    for (const std::string& word : words) {
        if (!line.empty()) line += ' ';
        if (!word.empty() && word.find_first_of(" \t'\"") == std::string::npos) {
            line += word;
            continue;
        }
        line += '"';
        for (std::size_t i = 0; i < word.size(); ++i) {
            const char c = word[i];
            const bool last = i + 1 == word.size();
            // A backslash stays single unless it would read as an escape: before " or \ or the closing quote.
            if (c == '"' || (c == '\\' && (last || word[i + 1] == '"' || word[i + 1] == '\\'))) line += '\\';
            line += c;
        }
        line += '"';
    }
    return line;
}

std::string windowsCommandLine(const std::vector<std::string>& words) {
    std::string line;
    for (const std::string& word : words) {
        if (!line.empty()) line += ' ';
        if (!word.empty() && word.find_first_of(" \t\n\v\"") == std::string::npos) {
            line += word;
            continue;
        }
        line += '"';
        std::size_t backslashes = 0;
        for (const char c : word) {
            if (c == '\\') {
                ++backslashes;
                continue;
            }
            // Backslashes are literal unless a quote follows them: then each one is doubled and the
            // quote escaped.
            line.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
            backslashes = 0;
            line += c;
        }
        // Before the closing quote every backslash is doubled.
        line.append(2 * backslashes, '\\');
        line += '"';
    }
    return line;
}

}  // namespace gw
