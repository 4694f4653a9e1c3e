// The stand-in game's OutGauge and OutSim: the datagrams the game sends while the car is driven, built
// from the drive model, and the two streams that a program's SMALL_SSG and SMALL_SSP start and stop.
#pragma once

#include "sim/car_position.h"
#include "sim/drive_model.h"
#include "sim/sim_socket.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace gw::sim {

// The OutSim blocks an `OutSim Opts` line chooses, in the order they follow one another.
enum OutSimOption : std::uint32_t {
    OSO_HEADER = 0x1,
    OSO_ID = 0x2,
    OSO_TIME = 0x4,
    OSO_MAIN = 0x8,
    OSO_INPUTS = 0x10,
    OSO_DRIVE = 0x20,
    OSO_DISTANCE = 0x40,
    OSO_WHEELS = 0x80,
    OSO_EXTRA = 0x100,
};
inline constexpr std::uint32_t kAllOutSimOptions = 0x1FF;

// The car as the streams show it at one moment.
struct LiveView {
    LiveSample sample;
    CarPose pose;
    // The engine's output at full throttle at its present speed (N m): what OutSim calls MaxTorqueAtVel.
    float maxTorque = 0.0F;
    std::string car;  // "XRG"
    bool onTrack = false;
    std::uint32_t timeMs = 0;
};

struct LiveStreamSettings {
    // 0 sends the plain packet; anything else the optioned one (0.7A on).
    std::uint32_t outSimOptions = 0;
    // The cfg.txt IDs: non-zero adds them to the packets.
    std::int32_t outSimId = 0;
    std::int32_t outGaugeId = 0;
};

std::vector<std::uint8_t> encodeOutGauge(const LiveView& view, std::int32_t id);
std::vector<std::uint8_t> encodeOutSim(const LiveView& view, std::uint32_t options, std::int32_t id);

class LiveStreams {
public:
    using Clock = std::chrono::steady_clock;

    LiveStreams(LiveStreamSettings settings, std::unique_ptr<DatagramSender> sender)
        : settings_(settings), sender_(std::move(sender)) {}

    // SMALL_SSP or SMALL_SSG of program `owner`: every `interval` hundredths of a second to `port`, or
    // stopped for 0. A complaint when it cannot be followed; empty otherwise.
    std::string request(std::uint8_t stream, std::uint32_t interval, std::uint16_t port, int owner, Clock::time_point now);
    // The program went: its streams stop.
    void forget(int owner);
    // Sends what is due; only while the car is on track, as the game does.
    void tick(Clock::time_point now, const LiveView& view);

    bool sending() const { return outSim_.interval != 0 || outGauge_.interval != 0; }

private:
    struct Stream {
        std::uint32_t interval = 0;
        std::uint16_t port = 0;
        int owner = 0;
        Clock::time_point next{};
    };
    void send(Stream& stream, Clock::time_point now, const std::vector<std::uint8_t>& datagram);

    LiveStreamSettings settings_;
    std::unique_ptr<DatagramSender> sender_;
    Stream outSim_;
    Stream outGauge_;
};

}  // namespace gw::sim
