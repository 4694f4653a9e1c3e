/*
 * Maps chaos kind names to bits and back: a comma-separated list parses into a bitset by each
 * name's index in the name table, and chaosChoiceText writes a choice back in that table's order,
 * so parsing its output gives the same choice.
 */
#include "sim/chaos_kinds.h"

#include <array>

namespace gw::sim {
namespace {

// Entry i names the ChaosKind whose value is i, so this order must match the enum's.
constexpr std::array<std::string_view, kChaosKindCount> kNames = {"unmapped", "readonly",     "loop", "garbage",
                                                                  "unterminated", "version", "nan",  "exit"};

}  // namespace

std::string_view chaosKindName(ChaosKind kind) { return kNames[static_cast<std::size_t>(kind)]; }

std::optional<ChaosChoice> parseChaosChoice(std::string_view text) {
    ChaosChoice choice;
    if (text == "off") return choice;
    if (text == "all") {
        choice.all = true;
        return choice;
    }
    if (text.empty()) return std::nullopt;
    while (true) {
        const auto comma = text.find(',');
        const std::string_view name = text.substr(0, comma);
        std::size_t i = 0;
        while (i < kNames.size() && kNames[i] != name) ++i;
        // One unknown name rejects the whole list, and so does an empty name from "a,,b" or a
        // trailing comma in "a,".
        if (i == kNames.size()) return std::nullopt;
        choice.kinds.set(i);
        if (comma == std::string_view::npos) return choice;
        text.remove_prefix(comma + 1);
    }
}

std::string chaosChoiceText(const ChaosChoice& choice) {
    if (choice.all) return "all";
    std::string text;
    for (std::size_t i = 0; i < kNames.size(); ++i)
        if (choice.kinds.test(i)) text += (text.empty() ? "" : ",") + std::string(kNames[i]);
    return text.empty() ? "off" : text;
}

}  // namespace gw::sim
