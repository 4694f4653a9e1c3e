// The stand-in game's own interfaces beside its memory: the InSim host and the OutGauge/OutSim streams
// that its programs switch on, served from the simulator's loop (Linux and Windows alike).
#pragma once

#include "sim/insim_host.h"
#include "sim/live_streams.h"
#include "sim/sim_options.h"
#include "sim/stand_in_game.h"

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

namespace gw::sim {

class GameInterfaces {
public:
    using Clock = StandInGame::Clock;

    struct Output {
        // A line for standard output, the log that tests read ("msl <text>").
        std::function<void(const std::string&)> say;
        // A line for the game window's chat (UTF-8, with the game's colour codes).
        std::function<void(const std::string&)> show;
        // A problem worth a line on standard error.
        std::function<void(const std::string&)> complain;
    };

    // Listens on the InSim port of `options`; null with `error` set when the port or the log cannot be
    // had. Not to be called without an InSim port.
    static std::unique_ptr<GameInterfaces> open(const SimOptions& options, Clock::time_point start, std::string& error);

    // Serves the InSim programs and sends the datagrams that are due. Never waits.
    void serve(Clock::time_point now, const StandInGame& game, const Output& output);

private:
    GameInterfaces(std::unique_ptr<InSimHost> host, std::unique_ptr<LiveStreams> streams, InSimGameView view,
                   Clock::time_point start)
        : host_(std::move(host)), streams_(std::move(streams)), view_(std::move(view)), start_(start) {}

    std::unique_ptr<InSimHost> host_;
    std::unique_ptr<LiveStreams> streams_;
    InSimGameView view_;
    Clock::time_point start_;
    std::shared_ptr<std::ofstream> log_;
};

}  // namespace gw::sim
