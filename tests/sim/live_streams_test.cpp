// The simulator's OutGauge and OutSim datagrams: their sizes for each choice of blocks, the drive block's
// torque, and when the streams send.
#include "sim/insim_packets.h"
#include "sim/live_streams.h"

#include <gtest/gtest.h>

#include <cstring>

namespace gw::sim {
namespace {

using namespace std::chrono_literals;

// memcpy reads the float at any offset without alignment trouble, in the machine's byte order.
float floatAt(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    float value = 0.0F;
    std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
}

// OnTrack is set, so the streams are allowed to send.
LiveView pulling() {
    LiveView view;
    view.sample = driveSample(DriveMode::Dyno, 3.0);  // half way through the pull
    // Multiplying by 9.5493 (60 / 2π) turns rad/s into rpm. The tests expect about 4500 rpm, so
    // engineSpeed is near 471 rad/s.
    view.maxTorque = torqueAtRpm(view.sample.engineSpeed * 9.5493F);
    view.pose = gridPose(3);
    view.car = "XRG";
    view.onTrack = true;
    view.timeMs = 1234;
    return view;
}

TEST(LiveDatagrams, SizesFollowTheChosenBlocks) {
    struct Case {
        std::uint32_t options;
        std::int32_t id;
        std::size_t size;
    };
    // With options 0, an id of 5 instead of 0 makes 68 bytes instead of 64, just as OutGauge goes
    // from 92 to 96.
    for (const Case c : {Case{0, 0, 64}, Case{0, 5, 68}, Case{0x25, 0, 20}, Case{0x27, 5, 24}, Case{0x8, 0, 60},
                         Case{0x80, 0, 160}, Case{kAllOutSimOptions, 5, 280}})
        EXPECT_EQ(encodeOutSim(pulling(), c.options, c.id).size(), c.size) << std::hex << c.options;
    EXPECT_EQ(encodeOutGauge(pulling(), 0).size(), 92U);
    EXPECT_EQ(encodeOutGauge(pulling(), 9).size(), 96U);
}

TEST(LiveDatagrams, TheDriveBlockCarriesTheFullThrottleTorqueAtTheEngineSpeed) {
    const LiveView view = pulling();
    const auto bytes = encodeOutSim(view, 0x25, 0);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "LFST");
    EXPECT_EQ(bytes[8], 5) << "4th gear";
    EXPECT_FLOAT_EQ(floatAt(bytes, 12), view.sample.engineSpeed);
    // Computed independently at 4500 rpm, so the block must carry the full-throttle curve at the
    // engine's own speed.
    EXPECT_FLOAT_EQ(floatAt(bytes, 16), torqueAtRpm(4500.0F));

    const auto gauge = encodeOutGauge(view, 0);
    EXPECT_EQ(std::string(gauge.begin() + 4, gauge.begin() + 7), "XRG");
    EXPECT_NEAR(floatAt(gauge, 16), 4500.0F, 1.0F);
    EXPECT_FLOAT_EQ(floatAt(gauge, 48), 1.0F) << "throttle";
}

class RecordingSender final : public DatagramSender {
public:
    // Records only the port and size of each datagram and always reports success.
    explicit RecordingSender(std::vector<std::pair<std::uint16_t, std::size_t>>* sent) : sent_(sent) {}
    bool sendTo(std::uint16_t port, std::span<const std::uint8_t> datagram) override {
        sent_->emplace_back(port, datagram.size());
        return true;
    }

private:
    std::vector<std::pair<std::uint16_t, std::size_t>>* sent_;
};

TEST(LiveStreams, SendAtTheAskedIntervalOnTrackOnlyUntilStopped) {
    std::vector<std::pair<std::uint16_t, std::size_t>> sent;
    LiveStreams streams({0x25, 0, 0}, std::make_unique<RecordingSender>(&sent));
    LiveStreams::Clock::time_point now{};
    EXPECT_FALSE(streams.request(insim::SMALL_SSP, 5, 0, 1, now).empty()) << "no UDP port: nowhere to send";
    EXPECT_TRUE(streams.request(insim::SMALL_SSP, 5, 30001, 1, now).empty());
    EXPECT_TRUE(streams.request(insim::SMALL_SSG, 10, 30002, 2, now).empty());
    LiveView view = pulling();
    // Twenty ticks 10 ms apart cover 200 ms.
    for (int i = 0; i < 20; ++i, now += 10ms) streams.tick(now, view);
    // 200 ms: OutSim every 50 ms, OutGauge every 100 ms.
    EXPECT_EQ(std::count(sent.begin(), sent.end(), std::pair<std::uint16_t, std::size_t>{30001, 20}), 4);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), std::pair<std::uint16_t, std::size_t>{30002, 92}), 2);

    sent.clear();
    view.onTrack = false;
    for (int i = 0; i < 20; ++i, now += 10ms) streams.tick(now, view);
    EXPECT_TRUE(sent.empty()) << "nothing from the garage";

    view.onTrack = true;
    // An SSP interval of 0 stops OutSim and forget(2) drops the gauge stream asked with 2, so
    // sending() is false and no tick sends.
    streams.request(insim::SMALL_SSP, 0, 30001, 1, now);
    streams.forget(2);
    EXPECT_FALSE(streams.sending());
    for (int i = 0; i < 20; ++i, now += 10ms) streams.tick(now, view);
    EXPECT_TRUE(sent.empty());
}

}  // namespace
}  // namespace gw::sim
