/*
 * Checks decodeLiveDatagram on UDP datagrams built by the support helpers: OutGauge with and
 * without an ID, plain OutSim, and OutSim with option blocks. For option blocks the layout comes
 * either from options passed in or from the datagram's size alone. Each decode gives a variant
 * holding either a packet or a DatagramRefusal, and the tests check which one comes back and what
 * it holds. Refusals are checked for wrong sizes, sizes two layouts share, and values that are not
 * finite.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "game/live_packets.h"
#include "support/live_datagrams.h"

namespace gw::testing {
namespace {

// Fails the check when the variant holds another alternative, but still returns a default packet,
// so the field checks that follow run without throwing.
template <typename Packet>
Packet as(const LiveDatagram& datagram) {
    EXPECT_TRUE(std::holds_alternative<Packet>(datagram));
    const Packet* packet = std::get_if<Packet>(&datagram);
    return packet ? *packet : Packet{};
}

TEST(LivePackets, OutGaugeOfBothSizes) {
    for (const bool withId : {false, true}) {
        const StreamCar car{.speed = 33.5f, .engineSpeed = 600.0f, .gear = 4, .throttle = 0.75f, .brake = 0.25f};
        const auto bytes = outGaugeDatagram(car, withId);
        // The optional trailing ID changes the size, and the decoder tells the two forms apart by
        // that size alone.
        ASSERT_EQ(bytes.size(), withId ? kOutGaugeSizeWithId : kOutGaugeSize);
        const auto packet = as<OutGaugePacket>(decodeLiveDatagram(bytes));
        EXPECT_EQ(packet.car, "XRT");
        EXPECT_EQ(packet.gear, 4);
        EXPECT_FLOAT_EQ(packet.speed, 33.5f);
        // Engine speed goes in as rad/s and comes out as rpm, since 9.5493 is 60 / 2π.
        EXPECT_FLOAT_EQ(packet.rpm, 600.0f * 9.5493f);
        EXPECT_FLOAT_EQ(packet.throttle, 0.75f);
        EXPECT_FLOAT_EQ(packet.brake, 0.25f);
        EXPECT_EQ(packet.display2, "display two");
        EXPECT_EQ(packet.id, withId ? std::optional<std::int32_t>(42) : std::nullopt);
    }
}

TEST(LivePackets, PlainOutSimOfBothSizes) {
    for (const bool withId : {false, true}) {
        // The plain form carries the main block only, and its ID too shows only as a longer
        // datagram.
        const auto bytes = plainOutSimDatagram({.speed = 12.0f}, withId);
        ASSERT_EQ(bytes.size(), withId ? kOutSimPlainSizeWithId : kOutSimPlainSize);
        const auto packet = as<OutSimPacket>(decodeLiveDatagram(bytes));
        ASSERT_TRUE(packet.main);
        EXPECT_FLOAT_EQ(packet.main->velocity[0], 12.0f);
        EXPECT_EQ(packet.main->position[2], 65536);
        EXPECT_FALSE(packet.drive);
        EXPECT_EQ(packet.id.has_value(), withId);
    }
}

// The blocks land where the options put them, whether the options are known from cfg.txt or only the
// size tells them.
TEST(LivePackets, OptionedOutSimFindsTheDriveBlock) {
    const StreamCar car{.speed = 3.0f, .engineSpeed = 523.6f, .torque = 199.5f, .gear = 6, .throttle = 0.5f};
    struct Case {
        std::uint32_t opts;
        bool knownFromCfg;
        bool main;
        bool inputs;
    };
    // Compared with 0x25, adding 0x08 brings the main block and adding 0x10 brings the inputs
    // block. 0x1FF is decoded both with its options given and from its size alone.
    for (const Case c : {Case{kGearwickOutSimOpts, false, true, true}, Case{0x25, false, false, false},
                         Case{0x2D, false, true, false}, Case{0x35, false, false, true},
                         Case{0x1FF, true, true, true}, Case{0xA7, true, false, false}, Case{0x1FF, false, true, true}}) {
        const auto bytes = outSimDatagram(c.opts, car);
        // outSimOptionedSize gives the length the options imply, and the builder must produce
        // exactly that length.
        ASSERT_EQ(bytes.size(), outSimOptionedSize(c.opts));
        const auto packet = as<OutSimPacket>(
            decodeLiveDatagram(bytes, c.knownFromCfg ? std::optional<std::uint32_t>(c.opts) : std::nullopt));
        ASSERT_TRUE(packet.drive) << std::hex << c.opts;
        EXPECT_EQ(packet.drive->gear, 6);
        EXPECT_FLOAT_EQ(packet.drive->engineAngularVelocity, 523.6f);
        EXPECT_FLOAT_EQ(packet.drive->maxTorqueAtVelocity, 199.5f);
        EXPECT_EQ(packet.main.has_value(), c.main) << std::hex << c.opts;
        EXPECT_EQ(packet.inputs.has_value(), c.inputs) << std::hex << c.opts;
        if (packet.main) {
            EXPECT_FLOAT_EQ(packet.main->velocity[0], 3.0f);
        }
        if (packet.inputs) {
            EXPECT_FLOAT_EQ(packet.inputs->throttle, 0.5f);
        }
    }
}

TEST(LivePackets, RefusesWrongSizesAndNumbersThatAreNone) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    auto cut = outSimDatagram(kGearwickOutSimOpts);
    cut.pop_back();
    auto longer = outGaugeDatagram();
    longer.push_back(0);
    struct Case {
        std::vector<std::uint8_t> bytes;
        std::optional<std::uint32_t> opts;
        DatagramRefusal refusal;
    };
    // Sizes that fit no form are WrongSize, and so is an OutSim whose layout differs from the
    // options given. A size two layouts share is AmbiguousLayout. A NaN or an infinity in any
    // field that is read is NotFinite.
    const Case cases[] = {
        {{}, std::nullopt, DatagramRefusal::WrongSize},
        {{'L', 'F', 'S', 'T', 0}, std::nullopt, DatagramRefusal::WrongSize},
        {longer, std::nullopt, DatagramRefusal::WrongSize},
        {std::vector<std::uint8_t>(300, 0), std::nullopt, DatagramRefusal::WrongSize},
        // Known options and a packet of another layout.
        {outSimDatagram(0x25), kGearwickOutSimOpts, DatagramRefusal::WrongSize},
        {cut, kGearwickOutSimOpts, DatagramRefusal::WrongSize},
        // 16 bytes after the header: time and distance, or the drive block and an ID, or...
        {outSimDatagram(0x45), std::nullopt, DatagramRefusal::AmbiguousLayout},
        {outSimDatagram(kGearwickOutSimOpts, {.torque = nan}), std::nullopt, DatagramRefusal::NotFinite},
        {outSimDatagram(0x25, {.engineSpeed = -inf}), std::nullopt, DatagramRefusal::NotFinite},
        {plainOutSimDatagram({.speed = inf}), std::nullopt, DatagramRefusal::NotFinite},
        {outGaugeDatagram({.throttle = nan}), std::nullopt, DatagramRefusal::NotFinite},
    };
    for (const Case& c : cases) {
        const LiveDatagram datagram = decodeLiveDatagram(c.bytes, c.opts);
        // The byte count in failure output tells the cases apart.
        ASSERT_TRUE(std::holds_alternative<DatagramRefusal>(datagram)) << c.bytes.size();
        EXPECT_EQ(std::get<DatagramRefusal>(datagram), c.refusal) << c.bytes.size();
    }
}

}  // namespace
}  // namespace gw::testing
