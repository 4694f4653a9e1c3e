// The simulator's InSim host over in-memory sockets: its framing, its answers, its keep-alives, and what
// it does with programs that send garbage, flood it or fall silent.
#include "sim/insim_host.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <utility>

namespace gw::sim {
namespace {

using namespace insim;
using namespace std::chrono_literals;
using Clock = InSimHost::Clock;

// One program's end of a connection, as the test sees it.
struct Peer {
    // Bytes the program has written for the host, queued in order; FakeStream::receive hands them
    // out starting at `taken`.
    std::vector<std::uint8_t> toHost;
    // How far receive has read into toHost. While taken equals toHost.size() and the peer is open,
    // receive reports 0 bytes rather than a close.
    std::size_t taken = 0;
    // Every byte send accepted, in order. packetsOf cuts this back into packets, so it must hold
    // whole packets only.
    std::vector<std::uint8_t> fromHost;
    // A close is reported only after every queued byte has been taken. That lets a program write
    // its last packets and close in the same step and still be heard.
    bool closed = false;
    // How many bytes the host may still send before the program's receive buffer is full.
    std::size_t room = SIZE_MAX;
    // Counts every receive call, including calls that found nothing to read.
    std::size_t reads = 0;

    // Appends rather than replaces, so several packets queue up and one serve can read them all in
    // a single pass.
    void write(const PacketBytes& bytes) { toHost.insert(toHost.end(), bytes.begin(), bytes.end()); }
};

// The host and the test share one Peer through shared_ptr. The test can keep writing to the
// program's side and inspecting what the host sent after the host owns the socket.
class FakeStream final : public StreamSocket {
public:
    explicit FakeStream(std::shared_ptr<Peer> peer) : peer_(std::move(peer)) {}
    // Hands out at most buffer.size() of the unread bytes. For example, with 10 bytes left and a
    // 4-byte buffer it returns 4 and taken grows by 4. A result of 0 means nothing yet, and
    // nullopt means closed and drained.
    std::optional<std::size_t> receive(std::span<std::uint8_t> buffer) override {
        ++peer_->reads;
        const std::size_t left = peer_->toHost.size() - peer_->taken;
        if (left == 0) return peer_->closed ? std::nullopt : std::optional<std::size_t>(0);
        const std::size_t n = std::min(left, buffer.size());
        std::copy_n(peer_->toHost.begin() + static_cast<std::ptrdiff_t>(peer_->taken), n, buffer.begin());
        peer_->taken += n;
        return n;
    }
    // A partial send, as from a full receive buffer: only `room` bytes are accepted and room
    // shrinks by that much. Once room reaches 0, every later send returns 0.
    std::optional<std::size_t> send(std::span<const std::uint8_t> bytes) override {
        const std::size_t n = std::min(bytes.size(), peer_->room);
        peer_->room -= n;
        peer_->fromHost.insert(peer_->fromHost.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
        return n;
    }

private:
    std::shared_ptr<Peer> peer_;
};

// accept pops peers in the order HostTest::connect queued them and returns nullptr when none wait.
// The deque belongs to the fixture, which declares it before `host`, so it outlives the listener
// the host owns.
class FakeListener final : public StreamListener {
public:
    explicit FakeListener(std::deque<std::shared_ptr<Peer>>* waiting) : waiting_(waiting) {}
    std::unique_ptr<StreamSocket> accept() override {
        if (waiting_->empty()) return nullptr;
        auto peer = waiting_->front();
        waiting_->pop_front();
        return std::make_unique<FakeStream>(peer);
    }

private:
    std::deque<std::shared_ptr<Peer>>* waiting_;
};

// Builds an IS_ISI whose size byte uses the chosen unit. ReqI 0 asks for no version reply, as the
// keep-alive test relies on. The version goes in byte 8 and the program name from byte 28, zero
// padded.
PacketBytes isi(std::uint8_t reqI, std::uint8_t version, SizeUnit unit, std::string_view name = "Gearwick") {
    PacketBytes p(kIsiSize, 0);
    // Fours stores kIsiSize / 4. A host counting in bytes reads that same byte as 11 bytes, which
    // the 0.6V test expects to be refused.
    p[0] = static_cast<std::uint8_t>(unit == SizeUnit::Fours ? kIsiSize / 4 : kIsiSize);
    p[1] = ISP_ISI;
    p[2] = reqI;
    p[4] = 0x39;  // UDP port 30009
    p[5] = 0x75;
    p[6] = 4;  // ISF_LOCAL
    p[8] = version;
    std::copy(name.begin(), name.end(), p.begin() + 28);
    return p;
}

// The size byte is always counted in fours. The sound goes in byte 3 and the text from byte 4, and
// the zero fill leaves a shorter text terminated.
PacketBytes msl(std::string_view text, std::uint8_t sound) {
    PacketBytes p(kMslSize, 0);
    p[0] = kMslSize / 4;
    p[1] = ISP_MSL;
    p[3] = sound;
    std::copy(text.begin(), text.end(), p.begin() + 4);
    return p;
}

// The packets a program got, cut by `unit`.
std::vector<PacketBytes> packetsOf(const std::vector<std::uint8_t>& stream, SizeUnit unit) {
    std::vector<PacketBytes> packets;
    std::size_t at = 0;
    while (at < stream.size()) {
        // Cuts at the current offset only. A trailing fragment (NeedMore) or a refused size stops
        // the loop with a failure, since the host must send whole packets.
        const Cut cut = cutPacket(std::span(stream).subspan(at), unit);
        if (cut.kind != Cut::Kind::Packet) {
            ADD_FAILURE() << "the host sent a stream that does not cut into packets";
            break;
        }
        packets.emplace_back(stream.begin() + static_cast<std::ptrdiff_t>(at),
                             stream.begin() + static_cast<std::ptrdiff_t>(at + cut.size));
        at += cut.size;
    }
    return packets;
}

// Time moves only through serve. The keep-alive interval is 30 s and the host speaks as the
// release named by `version`.
class HostTest : public ::testing::Test {
protected:
    explicit HostTest(std::string_view version = "0.8C") {
        InSimHostSettings settings;
        settings.voice = releaseVoiceOf(version);
        settings.keepAlive = 30s;
        host = std::make_unique<InSimHost>(settings, std::make_unique<FakeListener>(&waiting));
        game.player = {1, 0, 0, "Driver", "GW-01", "XRG", "", 1};
        game.track = "BL1";
    }

    // The peer is only queued; the host accepts it on its next serve call.
    std::shared_ptr<Peer> connect() {
        auto peer = std::make_shared<Peer>();
        waiting.push_back(peer);
        return peer;
    }

    // `now` accumulates across calls. For example, serve(29s) and then serve(1s) show the host 30
    // s after the start.
    std::vector<InSimEvent> serve(Clock::duration after = 0s) {
        now += after;
        return host->serve(now, game);
    }

    std::deque<std::shared_ptr<Peer>> waiting;
    std::unique_ptr<InSimHost> host;
    InSimGameView game;
    // Starts at the clock's epoch, so every time the host sees is the sum of the `after` values
    // passed so far.
    Clock::time_point now{};
};

// "test build" matches no known release and is expected to get the newest voice, InSim 10 counted
// in fours.
TEST(ReleaseVoice, EachReleaseSaysItsInSimVersionAndCountsItsSizes) {
    struct Case {
        const char* version;
        std::uint8_t insim;
        SizeUnit unit;
        const char* product;
    };
    for (const Case c : {Case{"0.6R", 7, SizeUnit::Bytes, "S2"}, Case{"0.6V", 8, SizeUnit::Bytes, "S2"},
                         Case{"0.7D", 9, SizeUnit::Fours, "S3"}, Case{"0.7F", 9, SizeUnit::Fours, "S3"},
                         Case{"0.8C", 10, SizeUnit::Fours, "S3"}, Case{"0.9A", 10, SizeUnit::Fours, "S3"},
                         Case{"test build", 10, SizeUnit::Fours, "S3"}}) {
        const ReleaseVoice voice = releaseVoiceOf(c.version);
        EXPECT_EQ(voice.insimVersion, c.insim) << c.version;
        EXPECT_EQ(voice.sizeUnit, c.unit) << c.version;
        EXPECT_EQ(voice.product, c.product) << c.version;
        const PacketBytes ver = encodeVer(voice, 1, voice.sizeUnit);
        // 5 fours and 20 bytes are both 20 bytes, so IS_VER keeps its length and only its size
        // byte differs between units.
        EXPECT_EQ(ver[0], c.unit == SizeUnit::Fours ? 5 : 20) << c.version;
        EXPECT_EQ(ver[18], c.insim);
    }
}

TEST(CutPacket, RefusesSizesNoPacketHas) {
    struct Case {
        std::vector<std::uint8_t> stream;
        SizeUnit unit;
        Cut::Kind kind;
        std::size_t size;
    };
    // Size byte 0 is refused in either unit, and 6 is refused in bytes because it is not a
    // multiple of 4. {1,…} in fours cuts 4 bytes and leaves the trailing 9 for the next packet. 2
    // fours needs 8 bytes but only 6 are there, and 255 fours needs 1020, so both wait for more
    // instead of refusing.
    const Case cases[] = {
        {{}, SizeUnit::Fours, Cut::Kind::NeedMore, 0},
        {{0, 3, 0, 0}, SizeUnit::Fours, Cut::Kind::Refused, 0},
        {{0, 3, 0, 0}, SizeUnit::Bytes, Cut::Kind::Refused, 0},
        {{6, 3, 0, 0, 0, 0}, SizeUnit::Bytes, Cut::Kind::Refused, 0},
        {{1, 3, 1, 0, 9}, SizeUnit::Fours, Cut::Kind::Packet, 4},
        {{4, 3, 1, 0}, SizeUnit::Bytes, Cut::Kind::Packet, 4},
        {{2, 4, 0, 1, 0, 0}, SizeUnit::Fours, Cut::Kind::NeedMore, 0},
        {{255, 4}, SizeUnit::Fours, Cut::Kind::NeedMore, 0},
    };
    for (const auto& c : cases) {
        const Cut cut = cutPacket(c.stream, c.unit);
        EXPECT_EQ(cut.kind, c.kind) << ::testing::PrintToString(c.stream);
        EXPECT_EQ(cut.size, c.size) << ::testing::PrintToString(c.stream);
    }
}

TEST_F(HostTest, AnswersIsiAndEveryRequestWithTheRequestsReqI) {
    auto peer = connect();
    // Everything is queued before a single serve, so the ISI and every request after it are read
    // and answered in that one call.
    peer->write(isi(1, 9, SizeUnit::Fours));
    peer->write(encodeTiny(TINY_VER, 2, SizeUnit::Fours));
    peer->write(encodeTiny(TINY_PING, 3, SizeUnit::Fours));
    peer->write(encodeTiny(TINY_SST, 4, SizeUnit::Fours));
    peer->write(encodeTiny(TINY_NPL, 5, SizeUnit::Fours));
    peer->write(msl("^3Gearwick:^2 hello", 1));
    const auto events = serve();
    const auto got = packetsOf(peer->fromHost, SizeUnit::Fours);
    // One reply each for the ISI, VER, PING, SST and NPL; the MSL gets no packet and only raises
    // an event.
    ASSERT_EQ(got.size(), 5U);
    EXPECT_EQ(got[0], encodeVer(releaseVoiceOf("0.8C"), 1, SizeUnit::Fours));
    EXPECT_EQ(got[1], encodeVer(releaseVoiceOf("0.8C"), 2, SizeUnit::Fours));
    EXPECT_EQ(got[2], encodeTiny(TINY_REPLY, 3, SizeUnit::Fours));
    EXPECT_EQ(got[3][1], ISP_STA);
    EXPECT_EQ(got[3][2], 4);
    // The track name sits at bytes 20–22 of the IS_STA.
    EXPECT_EQ(got[3][8] & ISS_GAME, ISS_GAME);
    EXPECT_EQ(std::string(got[3].begin() + 20, got[3].begin() + 23), "BL1");
    EXPECT_EQ(got[4], encodeNpl(game.player, 5, SizeUnit::Fours));
    EXPECT_EQ(std::string(got[4].begin() + 8, got[4].begin() + 14), "Driver");

    // The Connected event carries the name from the IS_ISI.
    ASSERT_EQ(events.size(), 2U);
    EXPECT_EQ(events[0].kind, InSimEvent::Kind::Connected);
    EXPECT_EQ(events[0].program, "Gearwick");
    EXPECT_EQ(events[1].kind, InSimEvent::Kind::Message);
    EXPECT_EQ(events[1].message.text, "^3Gearwick:^2 hello");
    EXPECT_EQ(events[1].message.sound, 1);
}

// A one-shot program (gearwick-cli message) sends its packets and closes at once: the host reads
// them all before it lets the program go.
TEST_F(HostTest, APacketSentJustBeforeTheProgramClosesIsStillHeard) {
    auto peer = connect();
    peer->write(isi(1, 9, SizeUnit::Fours));
    peer->write(msl("^3Gearwick:^2 bye", 1));
    peer->write(encodeTiny(TINY_CLOSE, 0, SizeUnit::Fours));
    // Set before serving, so a single serve reads all three packets and then meets the close.
    peer->closed = true;
    const auto events = serve();
    ASSERT_EQ(events.size(), 3U);
    EXPECT_EQ(events[1].kind, InSimEvent::Kind::Message);
    EXPECT_EQ(events[1].message.text, "^3Gearwick:^2 bye");
    EXPECT_EQ(events[2].kind, InSimEvent::Kind::Closed);
    // The reason comes from TINY_CLOSE, which arrives before the socket close, and only one Closed
    // event results.
    EXPECT_EQ(events[2].reason, "the program closed InSim");
    EXPECT_EQ(host->programs(), 0U);
}

TEST_F(HostTest, AProgramAskingForInSim8OrCountingInBytesGetsByteSizes) {
    // The IS_ISI may count in fours, but once it asks for InSim 8 both sides count in bytes.
    for (const auto& first : {isi(1, 8, SizeUnit::Fours), isi(1, 9, SizeUnit::Bytes)}) {
        auto peer = connect();
        peer->write(first);
        peer->write(encodeTiny(TINY_PING, 7, SizeUnit::Bytes));
        serve();
        const auto got = packetsOf(peer->fromHost, SizeUnit::Bytes);
        ASSERT_EQ(got.size(), 2U);
        // kVerSize in the size byte shows the reply counts in bytes.
        EXPECT_EQ(got[0][0], kVerSize);
        EXPECT_EQ(got[1], encodeTiny(TINY_REPLY, 7, SizeUnit::Bytes));
    }
}

TEST_F(HostTest, KeepsAliveEveryIntervalAndDropsASilentProgram) {
    auto peer = connect();
    peer->write(isi(0, 9, SizeUnit::Fours));
    serve();
    // Cumulative times: 0, 29 (nothing), 30 (keep-alive), 31 (answered), 76, 100 (69 s since last
    // heard, kept), 102 (71 s, dropped).
    EXPECT_TRUE(peer->fromHost.empty()) << "ReqI 0 asks for no version";
    serve(29s);
    EXPECT_TRUE(peer->fromHost.empty());
    serve(1s);
    // Exactly one TINY_NONE and nothing else, so no other packet went out in the first 30 s.
    EXPECT_EQ(peer->fromHost, encodeTiny(TINY_NONE, 0, SizeUnit::Fours));
    // The program answers: it stays past 70 s since the start.
    peer->write(encodeTiny(TINY_NONE, 0, SizeUnit::Fours));
    serve(1s);
    EXPECT_EQ(host->programs(), 1U);
    serve(45s);
    EXPECT_EQ(host->programs(), 1U);
    // Then it falls silent: gone 70 s after it was last heard.
    serve(24s);
    EXPECT_EQ(host->programs(), 1U);
    const auto events = serve(2s);
    EXPECT_EQ(host->programs(), 0U);
    ASSERT_EQ(events.size(), 1U);
    EXPECT_EQ(events[0].kind, InSimEvent::Kind::Closed);
    EXPECT_EQ(events[0].reason, "silent for 70 s");
}

TEST_F(HostTest, DropsAProgramThatSendsGarbageAndKeepsTheOthers) {
    struct Case {
        std::vector<std::uint8_t> bytes;
        bool closesPeer;
        const char* reason;
    };
    const Case cases[] = {
        {{0, 3, 0, 0}, false, "it sent a packet of size 0"},
        {encodeTiny(TINY_PING, 1, SizeUnit::Fours), false, "its first packet was not IS_ISI"},
        {{11, 1, 1, 0, 0, 0}, true, "the connection closed in the middle of a packet"},
        {{}, true, "the program closed the connection"},
    };
    // The good program joins first, and each bad one must be dropped without taking it down.
    auto good = connect();
    good->write(isi(1, 9, SizeUnit::Fours));
    serve();
    for (const auto& c : cases) {
        auto bad = connect();
        // Assigned directly so the empty case can be tested; {11,1,…} claims 11 fours, i.e. 44
        // bytes, but only 6 arrive before the close.
        bad->toHost = c.bytes;
        bad->closed = c.closesPeer;
        const auto events = serve();
        ASSERT_EQ(events.size(), 1U) << c.reason;
        EXPECT_EQ(events[0].kind, InSimEvent::Kind::Closed);
        EXPECT_EQ(events[0].reason, c.reason);
        EXPECT_EQ(host->programs(), 1U) << c.reason;
    }
    // Proves the good program is still served after all four bad ones were dropped.
    good->write(encodeTiny(TINY_PING, 9, SizeUnit::Fours));
    serve();
    EXPECT_EQ(packetsOf(good->fromHost, SizeUnit::Fours).back(), encodeTiny(TINY_REPLY, 9, SizeUnit::Fours));
}

TEST_F(HostTest, AFloodIsReadInBoundedStepsAndAProgramThatNeverReadsIsDropped) {
    auto peer = connect();
    peer->write(isi(1, 9, SizeUnit::Fours));
    for (int i = 0; i < 100000; ++i) peer->write(encodeTiny(TINY_PING, 1, SizeUnit::Fours));
    // Only 1000 bytes of replies fit. After that every send returns 0, so the program behaves as
    // if it stopped reading.
    peer->room = 1000;
    std::vector<InSimEvent> events = serve();
    int serves = 1;
    // The cap of 1000 serves ends the loop even if the host never drops the program.
    while (host->programs() > 0 && serves < 1000) {
        const std::size_t before = peer->taken;
        events = serve();
        // At most 16 KiB plus 4096 bytes of input read per serve, so one flooding program cannot
        // hold up the rest.
        EXPECT_LE(peer->taken - before, 16U * 1024U + 4096U);
        ++serves;
    }
    // More than one serve shows the flood was spread over several calls.
    EXPECT_GT(serves, 1);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().reason, "it does not read what the game sends");
}

TEST_F(HostTest, TakesEightProgramsAtMost) {
    std::vector<std::shared_ptr<Peer>> peers;
    for (int i = 0; i < 9; ++i) peers.push_back(connect());
    // All nine are accepted in one serve without sending anything: eight are kept and the ninth is
    // closed with an event.
    const auto events = serve();
    EXPECT_EQ(host->programs(), 8U);
    ASSERT_EQ(events.size(), 1U);
    EXPECT_EQ(events[0].reason, "the game takes at most 8 programs");
}

TEST_F(HostTest, TellsOfThePlayersComingsAndGoings) {
    auto peer = connect();
    // ReqI 0 asks for no version, so after the ISI fromHost holds only what state changes send.
    peer->write(isi(0, 9, SizeUnit::Fours));
    serve();
    struct Step {
        PlayerState state;
        std::vector<std::uint8_t> types;
    };
    // Only changes are sent: Idle a second time sends nothing, and going from Idle to Garage sends
    // only IS_STA, with no IS_PLP.
    const Step steps[] = {
        {PlayerState::Garage, {ISP_PLP, ISP_STA}},
        {PlayerState::Track, {ISP_NPL, ISP_STA}},
        {PlayerState::Idle, {ISP_PLL, ISP_STA}},
        {PlayerState::Idle, {}},
        {PlayerState::Garage, {ISP_STA}},
    };
    for (const auto& step : steps) {
        peer->fromHost.clear();
        game.state = step.state;
        serve();
        std::vector<std::uint8_t> types;
        for (const auto& p : packetsOf(peer->fromHost, SizeUnit::Fours)) types.push_back(p[1]);
        EXPECT_EQ(types, step.types) << playerStateName(step.state);
    }
}

TEST_F(HostTest, HandsOnStreamRequestsWithTheProgramsUdpPort) {
    auto peer = connect();
    peer->write(isi(0, 9, SizeUnit::Fours));
    peer->write(encodeSmall(SMALL_SSG, 5, 0, SizeUnit::Fours));
    peer->write(encodeSmall(SMALL_SSP, 0, 0, SizeUnit::Fours));
    // events[0] is the Connected event. Each stream request becomes an event carrying its interval
    // and the UDP port taken from the IS_ISI.
    const auto events = serve();
    ASSERT_EQ(events.size(), 3U);
    EXPECT_EQ(events[1].kind, InSimEvent::Kind::Stream);
    EXPECT_EQ(events[1].stream, SMALL_SSG);
    EXPECT_EQ(events[1].interval, 5U);
    EXPECT_EQ(events[1].udpPort, 30009);
    EXPECT_EQ(events[2].stream, SMALL_SSP);
    EXPECT_EQ(events[2].interval, 0U);
}

class SixHostTest : public HostTest {
protected:
    // 0.6V counts sizes in bytes, per the ReleaseVoice table.
    SixHostTest() : HostTest("0.6V") {}
};

TEST_F(SixHostTest, A06ReleaseCountsInBytesAndRefusesFours) {
    auto fours = connect();
    fours->write(isi(1, 9, SizeUnit::Fours));
    const auto events = serve();
    ASSERT_EQ(events.size(), 1U);
    // The size byte kIsiSize / 4 is read as a byte count of 11.
    EXPECT_EQ(events[0].reason, "it sent a packet of 11 bytes, not a multiple of 4");

    auto bytes = connect();
    bytes->write(isi(1, 8, SizeUnit::Bytes));
    serve();
    // A byte-counting IS_ISI gets exactly one IS_VER, also sized in bytes.
    EXPECT_EQ(bytes->fromHost, encodeVer(releaseVoiceOf("0.6V"), 1, SizeUnit::Bytes));
}

}  // namespace
}  // namespace gw::sim
