// The stand-in game's InSim host: what the game does after `/insim PORT`. It takes up to 8 programs on its
// listener, answers IS_ISI with IS_VER, keeps each connection alive, answers the requests a local program
// makes, tells of state and player changes, and hands the messages and the OutGauge/OutSim requests it
// gets to the game. It never waits: each call serves what the sockets have ready and returns.
#pragma once

#include "sim/insim_packets.h"
#include "sim/player_state.h"
#include "sim/sim_socket.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace gw::sim {

struct InSimHostSettings {
    insim::ReleaseVoice voice;
    // The game sends a keep-alive every 30 s and drops a program silent for 70 s; a test makes both
    // shorter in the same proportion.
    std::chrono::milliseconds keepAlive{30000};
};

// What the game shows of itself to InSim programs.
struct InSimGameView {
    PlayerState state = PlayerState::Track;
    insim::Player player;
    std::string track;  // ANSI
};

struct InSimEvent {
    enum class Kind : std::uint8_t { Connected, Closed, Message, Stream };
    Kind kind = Kind::Connected;
    int connection = 0;
    std::string program;  // the IName of IS_ISI (ANSI); empty before it
    std::string reason;   // Closed: why
    insim::TextMessage message;
    // Stream: SMALL_SSP (OutSim) or SMALL_SSG (OutGauge), its interval (hundredths of a second; 0
    // stops it) and the UDP port of the program's IS_ISI.
    std::uint8_t stream = 0;
    std::uint32_t interval = 0;
    std::uint16_t udpPort = 0;
};

class InSimHost {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::size_t kMostPrograms = 8;

    InSimHost(InSimHostSettings settings, std::unique_ptr<StreamListener> listener);
    ~InSimHost();
    InSimHost(const InSimHost&) = delete;
    InSimHost& operator=(const InSimHost&) = delete;

    // Each packet received whole: its bytes and the host's reading of them (see insim::describePacket).
    void setPacketLog(std::function<void(std::span<const std::uint8_t>, const std::string&)> log) { log_ = std::move(log); }

    // Accepts, reads, answers and sends; tells of a changed game state. Bounded work per call.
    std::vector<InSimEvent> serve(Clock::time_point now, const InSimGameView& game);

    std::size_t programs() const;

private:
    struct Connection;
    void accept(Clock::time_point now, std::vector<InSimEvent>& events);
    void read(Connection& c, Clock::time_point now, const InSimGameView& game, std::vector<InSimEvent>& events);
    void handle(Connection& c, std::span<const std::uint8_t> packet, const InSimGameView& game,
                std::vector<InSimEvent>& events);
    void answerTiny(Connection& c, std::uint8_t subType, std::uint8_t reqI, const InSimGameView& game);
    void tellChanges(const InSimGameView& game);
    // False when the connection failed.
    bool flush(Connection& c);
    void close(Connection& c, std::string reason, std::vector<InSimEvent>& events);

    InSimHostSettings settings_;
    std::unique_ptr<StreamListener> listener_;
    std::vector<std::unique_ptr<Connection>> connections_;
    std::function<void(std::span<const std::uint8_t>, const std::string&)> log_;
    std::optional<PlayerState> lastState_;
    int nextId_ = 1;
};

// The game's IS_STA for a player `state` on `track`.
insim::State insimState(const InSimGameView& game);

}  // namespace gw::sim
