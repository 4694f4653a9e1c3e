#include "platform/program_text.h"

#include <cstdlib>
#include <vector>

namespace gw {
namespace {

// Where a continued line starts: under the description of an option table row (the text after the
// first gap of two blanks behind the leading words), else at the line's own indent.
std::size_t hangingIndent(std::string_view line) {
    const std::size_t indent = line.find_first_not_of(' ');
    if (indent == std::string_view::npos) return 0;
    const std::size_t gap = line.find("  ", indent);
    if (indent > 0 && gap != std::string_view::npos) {
        const std::size_t description = line.find_first_not_of(' ', gap);
        if (description != std::string_view::npos && description < line.size() / 2 + 1) return description;
    }
    return indent;
}

void wrapLine(std::string_view whole, std::size_t columns, std::string& out) {
    const std::size_t hang = hangingIndent(whole);
    std::string line(whole);
    while (line.size() > columns) {
        // The last blank that leaves the line at most `columns` wide, past the indent.
        std::size_t cut = line.rfind(' ', columns);
        while (cut != std::string::npos && cut > hang && line[cut - 1] == ' ') --cut;
        if (cut == std::string::npos || cut <= hang) {
            cut = line.find(' ', columns);
            if (cut == std::string::npos) break;
        }
        const std::size_t next = line.find_first_not_of(' ', cut);
        out.append(line, 0, cut);
        if (next == std::string::npos) return;
        out.push_back('\n');
        // The rest goes on a line of its own under the hanging indent.
        line = std::string(hang, ' ') + line.substr(next);
    }
    out.append(line);
}

}  // namespace

std::size_t helpColumns() {
    const char* text = std::getenv("COLUMNS");
    if (text == nullptr) return kHelpColumns;
    char* end = nullptr;
    const long columns = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || columns < 40 || columns > static_cast<long>(kHelpColumns)) return kHelpColumns;
    return static_cast<std::size_t>(columns);
}

std::string wrapForTerminal(std::string_view text, std::size_t columns) {
    std::vector<std::string_view> lines;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string line(lines[i]);
        // A line too long for the terminal takes the lines that continue its paragraph (same indent as
        // its continuation), so the paragraph is wrapped anew instead of leaving short stubs.
        while (line.size() > columns && i + 1 < lines.size()) {
            const std::string_view next = lines[i + 1];
            const std::size_t indent = next.find_first_not_of(' ');
            // An option or a list after a colon starts a line of its own.
            if (indent == std::string_view::npos || indent != hangingIndent(line) || next[indent] == '-' ||
                line.back() == ':')
                break;
            line += ' ';
            line += next.substr(indent);
            ++i;
        }
        wrapLine(line, columns, out);
        if (i + 1 < lines.size()) out.push_back('\n');
    }
    return out;
}

}  // namespace gw
