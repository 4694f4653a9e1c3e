// Starting another program, such as the game, so that it runs on by itself: with its arguments as a
// list (no shell reads them), in a folder of its own choosing, with its output in a file, and not
// ended with the program that started it. Linux forks and executes, Windows creates a process.
#pragma once

#include "platform/process_list.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace gw {

struct LaunchRequest {
    // The program first, then its arguments, each passed exactly as it is. A program named without a
    // folder is looked for on the PATH; one with a folder is taken from the working folder.
    std::vector<std::string> arguments;
    // Where the program starts; empty: the folder the caller runs in (on Windows: the program's folder).
    std::filesystem::path folder;
    // Its standard output and error are added to this file (created when missing); empty: thrown away.
    // Its standard input is always empty.
    std::filesystem::path output;
};

struct LaunchResult {
    // The started process; nothing when it could not be started.
    std::optional<ProcessId> pid;
    // Why it could not be started, naming the program or folder and the reason, to follow a colon:
    // "\"wine\": No such file or directory.", "there is no program \"wine\" on the PATH."
    std::string error;
};

struct EndedProcess {
    ProcessId pid = 0;
    // How it ended: "exit code 0", "exit code 1", "signal 9".
    std::string how;
    bool failed = false;
};

class ProcessLauncher {
public:
    virtual ~ProcessLauncher() = default;

    virtual LaunchResult launch(const LaunchRequest& request) = 0;
    // The started processes that have ended since the last call. On Linux this also lets the system
    // forget them (no zombie stays behind); a started process that outlives the launcher carries on.
    virtual std::vector<EndedProcess> collectEnded() = 0;
};

std::unique_ptr<ProcessLauncher> makeSystemLauncher();

}  // namespace gw
