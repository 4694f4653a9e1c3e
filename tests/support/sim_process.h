// Starts gearwick-sim for a test or benchmark, waits until its memory is laid out ("ready <pid>"), sends
// it commands and ends it. Header-only so every test folder can include it.
#pragma once

#include "support/child_process.h"

#include <chrono>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace gw::testing {


class SimProcess {
public:
    // `args` after the program name, e.g. {"--release", "7D", "--state", "track"}. Waits up to `timeout`
    // for the ready line; `ready()` tells whether it came.
    explicit SimProcess(const std::vector<std::string>& args,
                        std::chrono::milliseconds timeout = std::chrono::seconds(30),
                        const std::string& simPath = defaultPath())
        : child_(std::make_unique<ChildProcess>(simPath, args)) {
        while (auto line = child_->readLine(timeout)) {
            if (line->rfind("ready ", 0) == 0) {
                readyPid_ = static_cast<pid_t>(std::stol(line->substr(6)));
                break;
            }
            lines_.push_back(*line);
        }
    }

    bool ready() const { return readyPid_ > 0; }
    // The pid the simulator reported: the process to attach to.
    pid_t pid() const { return readyPid_; }
    std::string pidText() const { return std::to_string(readyPid_); }
    // Lines the simulator printed before "ready"; they explain a start that failed.
    const std::vector<std::string>& earlierLines() const { return lines_; }

    // A command line for the simulator's stdin: "state track", "state garage", "state idle", "quit".
    bool send(const std::string& command) { return child_->send(command); }
    // Its next line of output after a command, if it prints one.
    std::optional<std::string> readLine(std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        return child_->readLine(timeout);
    }

    // Ends it with `signal` (SIGKILL: as if the game crashed) and reaps it, so its pid is gone.
    int kill(int signal = SIGKILL) { return child_->kill(signal); }
    // Sends "quit" and waits for the end.
    int quit() {
        child_->send("quit");
        return child_->wait();
    }
    bool running() { return child_->running(); }

private:
    static std::string defaultPath() {
#ifdef GW_SIM_PATH
        return GW_SIM_PATH;
#else
        return "gearwick-sim";
#endif
    }

    std::unique_ptr<ChildProcess> child_;
    pid_t readyPid_ = -1;
    std::vector<std::string> lines_;
};

}  // namespace gw::testing
