// The receiving end of the game's live data: one UDP socket on the loopback address, drained on each
// tick without waiting, keeping the newest OutGauge and OutSim packet with the time each arrived. It
// also asks the game (through a LiveStreamSwitch) for the streams while someone needs them.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "game/live_packets.h"
#include "game/live_stream_switch.h"
#include "platform/clock.h"
#include "platform/udp_socket.h"

namespace gw {

// A packet older than this no longer tells what the car does now: the stream has stopped (the player
// left the car, the game paused or quit).
inline constexpr Milliseconds kLiveDataStaleAfter{1000};
// One drain takes at most this many datagrams, so a flood cannot hold a tick; the rest waits for the
// next tick (or is dropped by the system when its buffer is full).
inline constexpr std::size_t kDatagramsPerDrain = 256;

template <typename Packet>
struct Arrived {
    Packet packet;
    std::chrono::nanoseconds at{0};
};

// What the receiver has taken since it was made.
struct DatagramCounts {
    std::uint64_t outGauge = 0;
    std::uint64_t outSim = 0;
    std::uint64_t wrongSize = 0;
    std::uint64_t notFinite = 0;
    std::uint64_t ambiguous = 0;
    std::uint64_t otherSender = 0;
    std::uint64_t socketErrors = 0;
};

class LiveReceiver {
public:
    // `socket` may be null (none could be opened): the receiver then receives nothing and reports port 0.
    LiveReceiver(std::unique_ptr<UdpSocket> socket, const Clock& clock, std::string socketProblem = {});

    // Opens a socket of this system on 127.0.0.1:`port`; when that port is taken (or 0), on one the
    // system chooses, so the streams InSim starts still arrive.
    static std::unique_ptr<LiveReceiver> open(std::uint16_t port, const Clock& clock);

    // Binds anew to `port` (falling back to one the system chooses, like `open`), dropping what waited.
    void rebind(std::uint16_t port);

    // The port IS_ISI names as UDPPort; 0 without a socket.
    std::uint16_t port() const;
    // Why there is no socket; empty when there is one.
    const std::string& socketProblem() const { return socketProblem_; }

    // The game's cfg.txt "OutSim Opts", when known: optioned OutSim packets must have its layout.
    void setOutSimOpts(std::optional<std::uint32_t> opts) { outSimOpts_ = opts; }
    std::optional<std::uint32_t> outSimOpts() const { return outSimOpts_; }

    // Takes what has arrived, without waiting. Datagrams from any other address than 127.0.0.1, of a
    // wrong size or with a float that is no finite number are dropped and counted.
    void drain();

    const std::optional<Arrived<OutSimPacket>>& lastOutSim() const { return outSim_; }
    const std::optional<Arrived<OutGaugePacket>>& lastOutGauge() const { return outGauge_; }
    // The newest packet when it arrived within kLiveDataStaleAfter; else nothing.
    const OutSimPacket* freshOutSim() const;
    const OutGaugePacket* freshOutGauge() const;
    const DatagramCounts& counts() const { return counts_; }
    // Forgets the packets kept (a new chart must not start from the last one of an old drive).
    void forget();

    // Who switches the streams; none until InSim is there. Not owned.
    void setStreamSwitch(LiveStreamSwitch* streamSwitch);
    // Whether someone needs the streams, and how often: every `hundredths` of a second (at least 1).
    // Asks the game at once, and again on later `keepStreams` calls until the request went out.
    void wantStreams(bool wanted, unsigned hundredths = 1);
    bool streamsWanted() const { return wanted_ > 0; }
    // Sends a request that has not gone out yet; call on every tick.
    void keepStreams();
    // The InSim connection was made anew: the game knows nothing of earlier requests.
    void streamsForgotten();

private:
    bool fresh(std::chrono::nanoseconds at) const;

    std::unique_ptr<UdpSocket> socket_;
    const Clock& clock_;
    std::string socketProblem_;
    std::optional<std::uint32_t> outSimOpts_;
    std::optional<Arrived<OutSimPacket>> outSim_;
    std::optional<Arrived<OutGaugePacket>> outGauge_;
    DatagramCounts counts_;
    LiveStreamSwitch* switch_ = nullptr;
    unsigned wanted_ = 0;
    // What the game was last asked for; nothing when the request has not gone out.
    std::optional<unsigned> sentOutSim_;
    std::optional<unsigned> sentOutGauge_;
};

}  // namespace gw
