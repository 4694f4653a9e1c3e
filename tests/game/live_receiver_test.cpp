/*
 * Tests a live telemetry receiver by feeding it datagrams through a fake UDP socket and a manual
 * clock. Each test then checks the counts the receiver keeps, which decoded packets it offers as
 * fresh, and how it asks a stream switch to start and stop the streams. The Receiver fixture gives
 * ownership of the fake socket to the receiver but keeps a raw pointer, so a test can still queue
 * datagrams and inject failures afterwards. The last test uses the system's own UDP socket on
 * loopback. It checks non-blocking receive, port fallback, truncation reporting and the refusal of
 * a different sender address.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <limits>

#include "game/live_receiver.h"
#include "platform/fake/fake_udp_socket.h"
#include "support/live_datagrams.h"

namespace gw::testing {
namespace {

using std::chrono::milliseconds;

// Holds a receiver built on a fake socket and a manual clock; receiver is declared last, so it is
// destroyed before the clock it was given.
struct Receiver {
    Receiver() {
        auto owned = std::make_unique<FakeUdpSocket>();
        // The raw pointer is taken before the move, since owned is empty afterwards; it reaches
        // the socket the receiver now owns.
        socket = owned.get();
        receiver = std::make_unique<LiveReceiver>(std::move(owned), clock);
    }
    ManualClock clock;
    FakeUdpSocket* socket = nullptr;
    std::unique_ptr<LiveReceiver> receiver;
};

TEST(LiveReceiver, KeepsTheNewestOfEachStreamAndDropsWhatNoOneMaySend) {
    Receiver r;
    r.socket->queue(outSimDatagram(kGearwickOutSimOpts, {.torque = 150.0f}));
    r.socket->queue(outGaugeDatagram({.speed = 10.0f}));
    r.socket->queue(outSimDatagram(kGearwickOutSimOpts, {.torque = 160.0f}));
    // Another machine, another size, a NaN, a datagram cut by the buffer.
    r.socket->queue(outSimDatagram(kGearwickOutSimOpts, {.torque = 999.0f}), {0xC0A80114, 4123});
    r.socket->queue(std::vector<std::uint8_t>(50, 1));
    r.socket->queue(outSimDatagram(kGearwickOutSimOpts, {.torque = std::numeric_limits<float>::quiet_NaN()}));
    r.socket->queue(std::vector<std::uint8_t>(4000, 'L'));
    r.receiver->drain();

    ASSERT_NE(r.receiver->freshOutSim(), nullptr);
    // 160 was queued after 150, so the newest accepted OutSim wins, and the 999 from another
    // sender never replaces it; the torque shows up as drive->maxTorqueAtVelocity.
    EXPECT_FLOAT_EQ(r.receiver->freshOutSim()->drive->maxTorqueAtVelocity, 160.0f);
    ASSERT_NE(r.receiver->freshOutGauge(), nullptr);
    const DatagramCounts& counts = r.receiver->counts();
    // outSim counts only the two accepted OutSim datagrams; the foreign and NaN ones go under
    // their own reasons, and wrongSize 2 covers both the 50-byte datagram and the 4000-byte one
    // the buffer cut.
    EXPECT_EQ(counts.outSim, 2u);
    EXPECT_EQ(counts.outGauge, 1u);
    EXPECT_EQ(counts.otherSender, 1u);
    EXPECT_EQ(counts.wrongSize, 2u);
    EXPECT_EQ(counts.notFinite, 1u);

    // A stream that stopped is no longer the car of now.
    r.clock.advance(kLiveDataStaleAfter + milliseconds(1));
    EXPECT_EQ(r.receiver->freshOutSim(), nullptr);
    EXPECT_EQ(r.receiver->freshOutGauge(), nullptr);
}

TEST(LiveReceiver, AFloodWaitsForTheNextDrainAndASocketErrorEndsOne) {
    Receiver r;
    // Ten more than one drain takes, so exactly ten stay queued after the first drain.
    for (std::size_t i = 0; i < kDatagramsPerDrain + 10; ++i) r.socket->queue(outSimDatagram(0x25));
    r.receiver->drain();
    EXPECT_EQ(r.socket->waiting(), 10u);
    // The injected failure ends the second drain at once: it is counted, and none of the ten
    // waiting datagrams is read.
    r.socket->failNext();
    r.receiver->drain();
    EXPECT_EQ(r.receiver->counts().socketErrors, 1u);
    EXPECT_EQ(r.socket->waiting(), 10u);
    // With no failure pending, the next drain empties the queue.
    r.receiver->drain();
    EXPECT_EQ(r.socket->waiting(), 0u);
}

// Stands in for the link that turns the streams on: each request is recorded with its stream
// letter and interval, or refused unrecorded while connected is false.
class RecordingSwitch final : public LiveStreamSwitch {
public:
    bool requestOutSim(unsigned hundredths) override { return record('S', hundredths); }
    bool requestOutGauge(unsigned hundredths) override { return record('G', hundredths); }
    bool connected = true;
    std::vector<std::pair<char, unsigned>> requests;

private:
    bool record(char stream, unsigned hundredths) {
        if (!connected) return false;
        requests.emplace_back(stream, hundredths);
        return true;
    }
};

TEST(LiveReceiver, AsksForTheStreamsUntilTheRequestGoesOutAndAgainAfterAReconnect) {
    Receiver r;
    RecordingSwitch streams;
    streams.connected = false;
    r.receiver->setStreamSwitch(&streams);
    // Never asked: nothing to switch off.
    r.receiver->wantStreams(false);
    r.receiver->wantStreams(true, 2);
    // While disconnected the request fails and nothing is recorded, yet the want is kept for
    // later.
    EXPECT_TRUE(streams.requests.empty());
    streams.connected = true;
    r.receiver->keepStreams();
    // The first keepStreams after reconnecting sends both requests; the second adds nothing, as
    // the request already went out.
    r.receiver->keepStreams();
    using Requests = std::vector<std::pair<char, unsigned>>;
    EXPECT_EQ(streams.requests, (Requests{{'S', 2}, {'G', 2}}));
    r.receiver->streamsForgotten();
    r.receiver->wantStreams(false);
    // Forgetting the streams and then dropping the want adds a repeat of both interval-2 requests,
    // then interval 0 for each stream, in that order.
    EXPECT_EQ(streams.requests, (Requests{{'S', 2}, {'G', 2}, {'S', 2}, {'G', 2}, {'S', 0}, {'G', 0}}));
}

// The system's own socket: an ephemeral loopback port, nothing waits, and a datagram from 127.0.0.2
// (another address, though on this machine) is refused.
TEST(UdpSocket, LoopbackSocketReceivesWithoutWaitingAndKnowsTheSender) {
    UdpOpenResult opened = openUdpSocket(0);
    ASSERT_TRUE(opened.socket) << opened.error;
    UdpSocket& socket = *opened.socket;
    ASSERT_NE(socket.port(), 0);
    std::array<std::uint8_t, kLiveDatagramLimit + 1> buffer{};
    // Receive returns Empty at once when nothing waits, rather than blocking.
    EXPECT_EQ(socket.receive(buffer).status, ReceiveStatus::Empty);

    // A second socket on the same port is refused, so Gearwick falls back to another.
    EXPECT_FALSE(openUdpSocket(socket.port()).socket);
    SteadyClock clock;
    // Opening a receiver on a taken port still succeeds, on a different non-zero port.
    const auto fallback = LiveReceiver::open(socket.port(), clock);
    EXPECT_NE(fallback->port(), 0);
    EXPECT_NE(fallback->port(), socket.port());

    UdpOpenResult sender = openUdpSocket(0);
    ASSERT_TRUE(sender.socket);
    const auto datagram = outSimDatagram(kGearwickOutSimOpts);
    ASSERT_TRUE(sender.socket->sendTo(socket.port(), datagram));
    Received received{};
    // Loopback delivery is not instant after sendTo, so this polls up to 1000 times with 1 ms
    // sleeps, about one second at most.
    for (int i = 0; i < 1000 && (received = socket.receive(buffer)).status == ReceiveStatus::Empty; ++i) ::usleep(1000);
    ASSERT_EQ(received.status, ReceiveStatus::Datagram);
    EXPECT_EQ(received.size, datagram.size());
    // The sender is reported as the loopback address with the sending socket's ephemeral port.
    EXPECT_EQ(received.from, (DatagramSender{kLoopbackAddress, sender.socket->port()}));

    // Too large for the buffer: its whole size shows.
    ASSERT_TRUE(sender.socket->sendTo(socket.port(), std::vector<std::uint8_t>(1000, 7)));
    for (int i = 0; i < 1000 && (received = socket.receive(buffer)).status == ReceiveStatus::Empty; ++i) ::usleep(1000);
    EXPECT_TRUE(received.truncated());

    const int other = ::socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(other, 0);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    from.sin_addr.s_addr = htonl(0x7F000002);
    if (::bind(other, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0) {
        ::close(other);
        GTEST_SKIP() << "127.0.0.2 cannot be bound here";
    }
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(socket.port());
    to.sin_addr.s_addr = htonl(kLoopbackAddress);
    ASSERT_EQ(::sendto(other, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to),
              static_cast<ssize_t>(datagram.size()));
    ::close(other);
    // The opened socket moves into a receiver, which is drained until it counts the foreign
    // datagram or about a second passes.
    LiveReceiver receiver(std::move(opened.socket), clock);
    for (int i = 0; i < 1000 && receiver.counts().otherSender == 0; ++i) {
        receiver.drain();
        ::usleep(1000);
    }
    EXPECT_EQ(receiver.counts().otherSender, 1u);
    // The datagram from the other address was counted but not decoded, so no OutSim is kept.
    EXPECT_EQ(receiver.lastOutSim(), std::nullopt);
}

}  // namespace
}  // namespace gw::testing
