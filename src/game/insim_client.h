// Gearwick's InSim connection to the running game: while the game runs it connects to 127.0.0.1 on the
// InSim port, introduces itself (IS_ISI), and from the game's answers keeps the release's version text,
// the game's state and the local player; it answers keep-alives, and sends local messages and the
// OutSim/OutGauge requests. Every step is non-blocking and bounded, so a supervisor tick never waits on
// it; a host that breaks the protocol is dropped and tried again on a later tick.
#pragma once

#include "game/live_stream_switch.h"
#include "game/insim_packets.h"
#include "platform/clock.h"
#include "platform/tcp_socket.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gw {

inline constexpr std::uint16_t kDefaultInSimPort = 29999;

// The local player as InSim tells of it; texts in UTF-8.
struct InSimPlayer {
    std::uint8_t id = 0;  // PLID
    std::string name;
    std::string plate;
    std::string car;  // "XRT", or a mod's id
    bool pitted = false;
};

class InSimClient final : public LiveStreamSwitch {
public:
    // How long each stage may take before the connection is given up and tried again.
    static constexpr std::chrono::milliseconds kConnectTimeout{3000};
    static constexpr std::chrono::milliseconds kHandshakeTimeout{5000};
    // The game sends a keep-alive every 30 s and drops a program silent for 70 s.
    static constexpr std::chrono::milliseconds kSilenceTimeout{75000};
    // After a refused connect, and after a host that broke the protocol.
    static constexpr std::chrono::milliseconds kRetryDelay{1000};
    static constexpr std::chrono::milliseconds kRefusedRetryDelay{5000};
    // What one step reads at most, and what may wait unsent before the game counts as gone.
    static constexpr std::size_t kReadBudget = 64 * 1024;
    static constexpr std::size_t kSendBacklog = 64 * 1024;

    InSimClient(TcpConnector& connector, const Clock& clock);
    // Says goodbye (TINY_CLOSE) to a game it is connected to.
    ~InSimClient() override;
    InSimClient(const InSimClient&) = delete;
    InSimClient& operator=(const InSimClient&) = delete;

    // 0 never connects. A change ends the connection of the old port.
    void setPort(std::uint16_t port);
    std::uint16_t port() const { return port_; }
    // The UDP port the next IS_ISI names for OutSim and OutGauge; 0 (none) until a UDP socket exists.
    void setUdpPort(std::uint16_t port) { udpPort_ = port; }
    std::uint16_t udpPort() const { return udpPort_; }

    // One step. Without a running game any connection ends. Otherwise: connects when not connected and
    // the retry time has come, finishes a connect under way, sends what waits and reads what arrived.
    // `expected` is the framing of the release memory recognised; nothing for a release no map knows
    // (tried in fours first, then in bytes).
    void tick(bool gameRunning, std::optional<insim::Framing> expected);
    // Ends the connection in good order; the next tick may connect again.
    void end();

    // The game answered with IS_VER and the connection stands.
    bool connected() const { return stage_ == Stage::Ready; }
    // A connect or the wait for IS_VER is under way.
    bool connecting() const { return stage_ == Stage::Connecting || stage_ == Stage::Handshake; }
    // The game has answered everything asked on connecting (its state and players): the texts are
    // complete.
    bool caughtUp() const { return connected() && caughtUp_; }
    // The framing the game confirmed; meaningful while connected.
    insim::Framing framing() const { return framing_; }
    // The game's IS_VER, the last IS_STA and the local player, while connected.
    const std::optional<insim::Version>& version() const { return version_; }
    const std::optional<insim::State>& state() const { return state_; }
    const std::optional<InSimPlayer>& localPlayer() const { return player_; }
    // Why the last connection ended or never came ("connection refused", "a packet of size 0"); empty
    // while connected and before the first attempt.
    const std::string& lastProblem() const { return problem_; }
    // Connections that reached IS_VER since the start.
    std::uint64_t handshakes() const { return handshakes_; }

    // IS_MSL: `text` in the game's bytes (utf8ToLfsText) on the player's screen only. False when not
    // connected or the game takes no more.
    bool sendLocalMessage(std::string_view text, std::uint8_t sound = insim::sound::Message);
    // IS_SMALL SSP and SSG: OutSim and OutGauge to the UDP port of IS_ISI every `hundredths` of a second;
    // 0 stops them. False when not connected.
    bool requestOutSim(unsigned hundredths) override;
    bool requestOutGauge(unsigned hundredths) override;

private:
    enum class Stage : std::uint8_t { Idle, Connecting, Handshake, Ready };

    void startConnect(std::optional<insim::Framing> expected);
    // Closes the connection and lets go of everything the game said on it.
    void forget();
    void drop(std::string problem, std::chrono::milliseconds retryDelay);
    bool queue(const std::vector<std::uint8_t>& packet);
    bool flush();
    void receive();
    void handle(std::span<const std::uint8_t> packet);
    std::chrono::nanoseconds now() const { return clock_.now(); }

    TcpConnector& connector_;
    const Clock& clock_;
    std::uint16_t port_ = 0;
    std::uint16_t udpPort_ = 0;
    std::unique_ptr<TcpConnection> connection_;
    Stage stage_ = Stage::Idle;
    insim::Framing framing_ = insim::Framing::Quarters;
    bool framingConfirmed_ = false;
    // The framing the next attempt tries when memory knows no release.
    insim::Framing guess_ = insim::Framing::Quarters;
    std::chrono::nanoseconds stageStarted_{0};
    std::chrono::nanoseconds lastHeard_{0};
    std::optional<std::chrono::nanoseconds> retryAt_;
    std::vector<std::uint8_t> in_;
    std::vector<std::uint8_t> out_;
    std::optional<insim::Version> version_;
    std::optional<insim::State> state_;
    std::optional<InSimPlayer> player_;
    std::string problem_;
    std::uint64_t handshakes_ = 0;
    bool caughtUp_ = false;
};

}  // namespace gw
