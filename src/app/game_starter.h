// Starting the game from Gearwick: the game command runs as a process of Gearwick's own (so on Linux
// its memory opens under Yama's ptrace scope 1 with no change to the system), its output goes to a log
// file in the data folder, and the game link is told to take the game that command brings up over any
// other lfs.exe. The window's "Start LFS" and gearwick-cli launch both go through it.
#pragma once

#include "app/game_settings.h"
#include "game/game_link.h"
#include "platform/process_launcher.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gw {

inline constexpr std::string_view kGameLogFileName = "game.log";

struct GameStart {
    // The command as it was started.
    std::vector<std::string> words;
    // The command's process; nothing when it could not be started.
    std::optional<ProcessId> pid;
    // Why it could not be started, as a sentence of its own.
    std::string error;
    // Where its output goes; empty when it is thrown away because the log could not be written.
    std::filesystem::path log;
    // Why the log could not be written; empty when it could.
    std::string logProblem;
};

class GameStarter {
public:
    // `logFile` is replaced at each start that starts; empty throws the output away. No launcher: the
    // system's.
    GameStarter(GameLink& link, std::filesystem::path logFile, std::unique_ptr<ProcessLauncher> launcher = nullptr);

    // The game opens InSim on this port when it starts (`/insim=PORT` after the command); 0 adds nothing.
    void setInSimPort(std::uint16_t port) { inSimPort_ = port; }

    // Starts `words` (program first) in `folder`, with the InSim argument (withInSimArgument).
    GameStart start(const std::vector<std::string>& words, const std::filesystem::path& folder);
    // Starts the command of the settings.
    GameStart start(const GameCommand& command);

    // Called after each discovery, with whether the link now holds a game it started whose release is
    // known (or whose memory stays closed to this program): the end of the command last started, once,
    // when it ended before the link ever held such a game. A started process named lfs.exe that ends at
    // once (the command itself, on Windows) may be attached for a moment, but was never the game. Every
    // process this starter started that has ended is let go of on the way.
    std::optional<EndedProcess> commandEndedWithoutGame(bool startedGameFound);

    const std::filesystem::path& logFile() const { return logFile_; }

private:
    GameLink& link_;
    std::filesystem::path logFile_;
    std::unique_ptr<ProcessLauncher> launcher_;
    std::optional<ProcessId> command_;
    bool gameFound_ = false;
    std::uint16_t inSimPort_ = 0;
};

// `words` with "/insim=PORT" added at the end, as the game takes it on its command line; unchanged when
// `port` is 0 or a word after the program is an /insim argument already (in any letter case).
std::vector<std::string> withInSimArgument(std::vector<std::string> words, std::uint16_t port);

// "LFS is starting: wine C:\LFS\LFS.exe. Its output goes to /home/u/.local/share/Gearwick/game.log."
std::string startedText(const GameStart& start);
// "The game command ended (exit code 1) before LFS was found. Its output is in ...": for a command
// that ended badly while no game it started was attached.
std::string commandEndedText(const EndedProcess& ended, const std::filesystem::path& log);

}  // namespace gw
