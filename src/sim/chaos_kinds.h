// The kinds of hostile memory the stand-in game can show (`--chaos`, the `chaos` command): names and
// parsing, shared by the option and the command.
#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace gw::sim {

enum class ChaosKind : std::uint8_t { Unmapped, ReadOnly, Loop, Garbage, Unterminated, Version, Nan, Exit };
inline constexpr std::size_t kChaosKindCount = 8;

struct ChaosChoice {
    std::bitset<kChaosKindCount> kinds;
    // A random mix of the kinds that changes every few hundred milliseconds, now and then none.
    bool all = false;

    bool off() const { return !all && kinds.none(); }
    bool has(ChaosKind kind) const { return kinds.test(static_cast<std::size_t>(kind)); }
    void add(ChaosKind kind) { kinds.set(static_cast<std::size_t>(kind)); }
};

std::string_view chaosKindName(ChaosKind kind);
// "unmapped,loop", "all" or "off" (no chaos); nothing for an unknown kind or an empty list.
std::optional<ChaosChoice> parseChaosChoice(std::string_view text);
// The choice in the form parseChaosChoice reads, kinds in their fixed order.
std::string chaosChoiceText(const ChaosChoice& choice);

}  // namespace gw::sim
