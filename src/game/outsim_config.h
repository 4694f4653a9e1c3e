// The OutSim lines of the game's cfg.txt: reading what is set there ("OutSim Opts" tells the layout of
// the packets the game sends) and planning the change that sends OutSim, with its drive data, to
// Gearwick. The plan shows every line it changes and is written only on the user's word; another
// program's OutSim (a motion rig on another address or port) is recognised so that it is not taken
// over without asking.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gw {

inline constexpr std::string_view kGameConfigFileName = "cfg.txt";
// The copy of cfg.txt as it was before Gearwick first changed it.
inline constexpr std::string_view kGameConfigBackupName = "cfg.txt.gearwick-backup";
// The largest cfg.txt read; the game's own is a few kilobytes.
inline constexpr std::size_t kGameConfigLimit = 1 << 20;

// "3d": how cfg.txt writes the OutSim options, hexadecimal without a prefix.
std::string hexText(std::uint32_t value);

struct OutSimLines {
    std::optional<int> mode;
    std::optional<int> delay;
    std::optional<std::string> ip;
    std::optional<int> port;
    std::optional<std::uint32_t> opts;
};

// The OutSim values of a cfg.txt's text; a value that does not read is left out.
OutSimLines readOutSimLines(std::string_view cfgText);

struct CfgLineChange {
    std::string before;  // empty when the line is new
    std::string after;
};

struct OutSimConfigPlan {
    // The lines that change, in the file's order; empty when cfg.txt is set up already.
    std::vector<CfgLineChange> changes;
    // The whole file after the change.
    std::string content;
    // OutSim is sent to another program now ("192.168.1.20:4123"): empty when it is not.
    std::string otherTarget;
    std::uint32_t opts = 0;
};

// The change that makes the game send OutSim with its drive block to 127.0.0.1:`port`, every hundredth
// of a second while driving. Only the OutSim lines change: a missing one is added after the last OutSim
// line (or at the end); the options the user had are kept beside Gearwick's.
OutSimConfigPlan planOutSimConfig(std::string_view cfgText, std::uint16_t port);

// The change as a person reads it: one "- old" / "+ new" pair per line.
std::string describeChanges(const OutSimConfigPlan& plan);

// "OutSim Opts" of the cfg.txt in `gameFolder`, when it can be read and sets one.
std::optional<std::uint32_t> readOutSimOpts(const std::filesystem::path& gameFolder);

struct OutSimConfigWrite {
    bool written = false;
    // Why not; empty when written (or nothing needed writing).
    std::string error;
};

// Writes `plan` into `cfgFile` whole (a new file that takes the old one's place), after keeping the file
// as it was in the backup beside it; an existing backup is kept, since it holds the file from before
// Gearwick's first change. The caller has made sure the game does not run: it writes cfg.txt when it
// quits.
OutSimConfigWrite writeOutSimConfig(const std::filesystem::path& cfgFile, const std::string& original,
                                    const OutSimConfigPlan& plan);

}  // namespace gw
