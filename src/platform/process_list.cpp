#include "platform/process_list.h"

namespace gw {
namespace {

// Only a to z: the game's name is plain ASCII, and locale-dependent case mapping must not make other
// names match.
char upperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (upperAscii(a[i]) != upperAscii(b[i])) return false;
    return true;
}

}  // namespace

bool processNameMatches(std::string_view name, std::string_view argv0, std::string_view executable) {
    if (executable.empty()) return false;
    if (equalsIgnoringCase(name, executable)) return true;
    if (argv0.empty()) return false;
    const auto slash = argv0.find_last_of("/\\");
    const std::string_view last = slash == std::string_view::npos ? argv0 : argv0.substr(slash + 1);
    return equalsIgnoringCase(last, executable) || equalsIgnoringCase(argv0, executable);
}

bool processNameMatches(const ProcessEntry& entry, std::string_view executable) {
    return processNameMatches(entry.name, entry.argv0, executable);
}

bool ProcessList::descendsFrom(ProcessId pid, ProcessId ancestor) {
    if (ancestor == 0) return false;
    // The bound stops a parent loop, which a list read while processes come and go could show.
    constexpr int kDeepestTree = 256;
    ProcessId current = pid;
    for (int depth = 0; depth < kDeepestTree && current != 0; ++depth) {
        const auto entry = find(current);
        if (!entry || entry->parent == current) return false;
        if (entry->parent == ancestor) return true;
        current = entry->parent;
    }
    return false;
}

}  // namespace gw
