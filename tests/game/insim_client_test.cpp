// The InSim client against a game played by the test behind the fake socket: the handshake in both
// framings, keep-alives, the state and the local player, messages and the UDP requests, and every way a
// host can go wrong (refused, silent, garbage, a size of 0, a packet cut, a flood) without a step that
// blocks or a crash.
#include "game/insim_client.h"

#include "platform/fake/fake_tcp.h"
#include "support/insim_host_packets.h"

#include <gtest/gtest.h>

namespace gw {
namespace {

using insim::Framing;
using insim::PacketType;
using testing::Bytes;

class InSimClientTest : public ::testing::Test {
protected:
    // Every test starts on port 29999 so the first tick can connect at once; port 0 keeps the
    // client from connecting.
    InSimClientTest() { client.setPort(29999); }

    // Ticks until the fake connection is made and IS_ISI is out; the game answers with `version`.
    void connect(const Bytes& version = testing::versionPacket("0.8C", "S3", 10),
                 std::optional<Framing> expected = std::nullopt) {
        // The first tick opens the fake connection and sends IS_ISI. The version can be pushed
        // only after that, since connector.last() exists only once a connect was made, and the
        // second tick reads it.
        client.tick(true, expected);
        ASSERT_TRUE(connector.last());
        connector.last()->push(version);
        client.tick(true, expected);
    }
    // Splits everything the client has written so far into packets, using each packet's size byte
    // in the given framing.
    std::vector<Bytes> sent(Framing framing = Framing::Quarters) const {
        return testing::splitPackets(connector.last()->sent, framing);
    }
    // The manual clock is the only time the client sees, so timeouts and retry delays move only
    // when a test advances it.
    void later(std::chrono::milliseconds step) { clock.advance(step); }

    FakeTcpConnector connector;
    ManualClock clock;
    InSimClient client{connector, clock};
};

TEST_F(InSimClientTest, IntroducesItselfAsALocalProgramAndIsConnectedOnceTheGameTellsItsVersion) {
    client.setUdpPort(30001);
    client.tick(true, std::nullopt);
    ASSERT_EQ(connector.connects, 1);
    EXPECT_EQ(connector.last()->port, 29999);
    EXPECT_FALSE(client.connected());
    EXPECT_TRUE(client.connecting());
    const std::vector<Bytes> init = sent();
    ASSERT_EQ(init.size(), 1U);
    const Bytes& isi = init[0];
    // The size byte 11 counts in fours: 11 × 4 = 44 bytes. The name starts at offset 28 and fills
    // the last 16 bytes.
    ASSERT_EQ(isi.size(), 44U);
    EXPECT_EQ(isi[0], 11) << "size ÷ 4 for a release no map knows";
    EXPECT_EQ(isi[1], 1);
    EXPECT_NE(isi[2], 0) << "ReqI asks for IS_VER";
    // The UDP port set before the first tick, low byte first.
    EXPECT_EQ(isi[4] | (isi[5] << 8), 30001);
    EXPECT_EQ(isi[6] | (isi[7] << 8), insim::kFlagLocal);
    EXPECT_EQ(isi[8], 9);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(isi.data() + 28)), "Gearwick");

    connector.last()->push(testing::versionPacket("0.8C", "S3", 10));
    client.tick(true, std::nullopt);
    ASSERT_TRUE(client.connected());
    EXPECT_EQ(client.version()->version, "0.8C");
    EXPECT_EQ(client.version()->product, "S3");
    EXPECT_EQ(client.version()->inSimVersion, 10);
    EXPECT_EQ(client.handshakes(), 1U);
    // Then it asks for the state, the players and a ping that says when both have come.
    const std::vector<Bytes> after = sent();
    // IS_ISI and three more packets. Each is compared with encodeTiny using the request ID the
    // client chose, so only that byte is taken from what was sent.
    ASSERT_EQ(after.size(), 4U);
    EXPECT_EQ(after[1], insim::encodeTiny(insim::tiny::State, after[1][2], Framing::Quarters));
    EXPECT_EQ(after[2], insim::encodeTiny(insim::tiny::Players, after[2][2], Framing::Quarters));
    EXPECT_EQ(after[3][3], insim::tiny::Ping);
    EXPECT_FALSE(client.caughtUp());
    // The game's reply carries the ping's request ID, and only that reply makes caughtUp true.
    connector.last()->push(testing::tinyPacket(insim::tiny::Reply, after[3][2]));
    client.tick(true, std::nullopt);
    EXPECT_TRUE(client.caughtUp());
}

TEST_F(InSimClientTest, AReleaseOfTheOldFamilyIsAskedInBytesWithInSim8) {
    // An old version packet sized in bytes, with byte framing expected: IS_ISI goes out with size
    // 44 instead of 11, and with InSim 8.
    connect(testing::versionPacket("0.6V", "S2", 8, Framing::Bytes), Framing::Bytes);
    const Bytes& isi = connector.last()->sent;
    EXPECT_EQ(isi[0], 44);
    EXPECT_EQ(isi[8], 8);
    ASSERT_TRUE(client.connected());
    EXPECT_EQ(client.framing(), Framing::Bytes);
    EXPECT_EQ(client.version()->version, "0.6V");
    // The keep-alive goes back in bytes too.
    const std::size_t before = connector.last()->sent.size();
    connector.last()->push(testing::tinyPacket(insim::tiny::None, 0, Framing::Bytes));
    client.tick(true, Framing::Bytes);
    // In bytes the keep-alive answer is size 4, type 3, request 0, subtype 0; in quarters the same
    // packet is 1, 3, 0, 0.
    EXPECT_EQ(Bytes(connector.last()->sent.begin() + static_cast<std::ptrdiff_t>(before), connector.last()->sent.end()),
              (Bytes{4, 3, 0, 0}));
}

TEST_F(InSimClientTest, AGameThatAnswersInBytesIsFollowedWhateverWasAsked) {
    // A newer game asked in fours that answers in bytes shows it by IS_VER's size byte.
    connect(testing::versionPacket("0.7A", "S3", 8, Framing::Bytes));
    ASSERT_TRUE(client.connected());
    EXPECT_EQ(client.framing(), Framing::Bytes);
}

TEST_F(InSimClientTest, AGameThatCountsInFoursButClaimsAnOldInSimIsRefused) {
    // A quarters size byte together with InSim 8 is refused: the socket is dropped and the problem
    // text names InSim 8.
    connect(testing::versionPacket("0.6V", "S2", 8, Framing::Quarters));
    EXPECT_FALSE(client.connected());
    EXPECT_NE(client.lastProblem().find("InSim 8"), std::string::npos) << client.lastProblem();
    EXPECT_TRUE(connector.last()->dropped);
}

TEST_F(InSimClientTest, EveryKeepAliveIsAnsweredWithTheSameFourBytes) {
    connect();
    for (int i = 0; i < 3; ++i) {
        const std::size_t before = connector.last()->sent.size();
        connector.last()->push(testing::tinyPacket(insim::tiny::None));
        // Each 30 s gap is answered with an exact copy of the tiny packet, and the link survives
        // the gaps.
        later(std::chrono::seconds(30));
        client.tick(true, std::nullopt);
        EXPECT_EQ(Bytes(connector.last()->sent.begin() + static_cast<std::ptrdiff_t>(before), connector.last()->sent.end()),
                  (Bytes{1, 3, 0, 0}));
    }
    EXPECT_TRUE(client.connected()) << "keep-alives every 30 s keep it";
}

TEST_F(InSimClientTest, TracksTheStateAndTheLocalPlayerButNotRemoteOrAiPlayers) {
    connect();
    auto& game = *connector.last();
    // Players 7 and 8 carry the flags 4 and 2 and are passed over. Only player 9, with 0, becomes
    // the local player.
    game.push(testing::joined({testing::statePacket("BL1"),
                               testing::newPlayerPacket(7, "^1Remote", "R-1", "FXO", 4),
                               testing::newPlayerPacket(8, "AI 1", "AI-1", "FBM", 2),
                               testing::newPlayerPacket(9, "^7Vic^2tor", "12345678", "XRT", 0)}));
    client.tick(true, std::nullopt);
    ASSERT_TRUE(client.state());
    EXPECT_EQ(client.state()->track, "BL1");
    EXPECT_EQ(client.state()->flags & insim::kStateInGame, insim::kStateInGame);
    ASSERT_TRUE(client.localPlayer());
    EXPECT_EQ(client.localPlayer()->id, 9);
    EXPECT_EQ(client.localPlayer()->name, "Victor") << "colours dropped";
    EXPECT_EQ(client.localPlayer()->plate, "12345678") << "a plate fills all 8 bytes";
    EXPECT_EQ(client.localPlayer()->car, "XRT");
    EXPECT_FALSE(client.localPlayer()->pitted);

    // Leaving and pitting are matched by player ID. Player 7 leaving changes nothing, player 9
    // pitting sets pitted, and player 9 leaving clears the local player.
    game.push(testing::playerPacket(PacketType::PlayerLeaves, 7));
    client.tick(true, std::nullopt);
    EXPECT_TRUE(client.localPlayer()) << "another player leaving changes nothing";
    game.push(testing::playerPacket(PacketType::PlayerPits, 9));
    client.tick(true, std::nullopt);
    ASSERT_TRUE(client.localPlayer());
    EXPECT_TRUE(client.localPlayer()->pitted);
    game.push(testing::playerPacket(PacketType::PlayerLeaves, 9));
    client.tick(true, std::nullopt);
    EXPECT_FALSE(client.localPlayer());
}

TEST_F(InSimClientTest, AModCarShowsByItsId) {
    connect();
    // This four-byte car field ends in a zero. The expected ID is its first three bytes, read from
    // last to first, in upper-case hex.
    connector.last()->push(testing::newPlayerPacket(3, "Me", "GW", std::string("\xE8\x82\x58\x00", 4)));
    client.tick(true, std::nullopt);
    ASSERT_TRUE(client.localPlayer());
    EXPECT_EQ(client.localPlayer()->car, "5882E8");
}

TEST_F(InSimClientTest, APacketThatArrivesByteByByteIsPutTogether) {
    client.tick(true, std::nullopt);
    const Bytes version = testing::versionPacket("0.7F", "S3", 9);
    // One byte arrives per tick, so the client must keep partial input between ticks and report
    // connected only once the whole IS_VER is in.
    for (const std::uint8_t byte : version) {
        EXPECT_FALSE(client.connected());
        connector.last()->push({byte});
        client.tick(true, std::nullopt);
    }
    EXPECT_TRUE(client.connected());
    EXPECT_EQ(client.version()->version, "0.7F");
}

TEST_F(InSimClientTest, AVersionTextOfAllEightBytesIsKeptWhole) {
    // The version field is 8 bytes with no room for a closing zero, so all 8 bytes must be kept.
    connect(testing::versionPacket("0.8Ctest", "S3", 10));
    ASSERT_TRUE(client.connected());
    EXPECT_EQ(client.version()->version, "0.8Ctest");
}

// Each case is one malformed packet sent after a good handshake, a label for failure output, and
// text that lastProblem must contain.
struct BadHost {
    const char* what;
    Bytes bytes;
    const char* problem;
};

class InSimBadHostTest : public InSimClientTest, public ::testing::WithParamInterface<BadHost> {};

TEST_P(InSimBadHostTest, IsDroppedWithTheReasonAndTriedAgainOnALaterTick) {
    connect();
    ASSERT_TRUE(client.connected());
    connector.last()->push(GetParam().bytes);
    client.tick(true, std::nullopt);
    EXPECT_FALSE(client.connected()) << GetParam().what;
    EXPECT_TRUE(connector.last()->dropped);
    EXPECT_NE(client.lastProblem().find(GetParam().problem), std::string::npos) << client.lastProblem();
    EXPECT_FALSE(client.version());
    EXPECT_FALSE(client.localPlayer());
    // Not at once: a broken host is not hammered.
    client.tick(true, std::nullopt);
    // A tick right after the drop does not reconnect. A second connect happens only once
    // kRefusedRetryDelay has passed.
    EXPECT_EQ(connector.connects, 1);
    later(InSimClient::kRefusedRetryDelay + std::chrono::milliseconds(1));
    client.tick(true, std::nullopt);
    EXPECT_EQ(connector.connects, 2);
}

// Sizes count in fours. {2, 3} is an 8-byte tiny, {255, 21} a 1020-byte player packet, {1, 5} a
// 4-byte state and {4, 2} a 16-byte version. None of these sizes fits its type, while size 0 fits
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Hosts, InSimBadHostTest,
    ::testing::Values(BadHost{"size 0", {0, 3, 0, 0}, "size 0"},
                      BadHost{"a keep-alive of 8 bytes", {2, 3, 0, 0, 0, 0, 0, 0}, "IS_TINY of 8 bytes"},
                      BadHost{"a player packet of 1020 bytes", {255, 21, 0, 0}, "IS_NPL of 1020 bytes"},
                      BadHost{"a state cut short", {1, 5, 0, 0}, "IS_STA of 4 bytes"},
                      BadHost{"a second version of the wrong size", {4, 2, 0, 0}, "IS_VER of 16 bytes"}));

TEST_F(InSimClientTest, GarbageBeforeTheVersionIsRefused) {
    client.tick(true, std::nullopt);
    connector.last()->push({0x47, 0x45, 0x54, 0x20, 0x2F, 0x20, 0x48, 0x54});  // "GET / HT"
    client.tick(true, std::nullopt);
    EXPECT_FALSE(client.connected());
    EXPECT_FALSE(client.lastProblem().empty());
    EXPECT_TRUE(connector.last()->dropped);
}

TEST_F(InSimClientTest, ConnectionClosedMidPacketEndsIt) {
    connect();
    Bytes half = testing::newPlayerPacket(1, "Me", "GW", "XRT");
    // Only 30 bytes of the player packet arrive before the peer closes, which gives a different
    // problem text from a clean close.
    half.resize(30);
    connector.last()->push(half);
    connector.last()->closedByPeer = true;
    client.tick(true, std::nullopt);
    EXPECT_FALSE(client.connected());
    EXPECT_EQ(client.lastProblem(), "the game closed InSim in the middle of a packet");
}

TEST_F(InSimClientTest, AGameThatClosesInSimEndsTheConnectionCleanlyAndIsTriedAgainLater) {
    connect();
    connector.last()->closedByPeer = true;
    client.tick(true, std::nullopt);
    EXPECT_FALSE(client.connected());
    EXPECT_EQ(client.lastProblem(), "the game closed InSim");
    // After a clean close the next connect waits for kRetryDelay.
    later(InSimClient::kRetryDelay + std::chrono::milliseconds(1));
    client.tick(true, std::nullopt);
    EXPECT_EQ(connector.connects, 2);
}

TEST_F(InSimClientTest, APortWhereNothingListensIsTriedAgainEverySecond) {
    // The first connect reports Failed. The second tick does not retry, and a new connect comes
    // only after 1001 ms.
    connector.next.connect = TcpStatus::Failed;
    client.tick(true, std::nullopt);
    client.tick(true, std::nullopt);
    EXPECT_FALSE(client.connected());
    EXPECT_EQ(client.lastProblem(), "connection refused");
    EXPECT_EQ(connector.connects, 1);
    later(std::chrono::milliseconds(1001));
    client.tick(true, std::nullopt);
    EXPECT_EQ(connector.connects, 2);

    // With refuseAtOnce the connect fails inside the tick itself, so afterwards the client is not
    // even connecting.
    connector.refuseAtOnce = true;
    later(std::chrono::milliseconds(1001));
    client.tick(true, std::nullopt);
    EXPECT_EQ(connector.connects, 3);
    EXPECT_FALSE(client.connecting());
}

TEST_F(InSimClientTest, AConnectThatNeverFinishesIsGivenUp) {
    // WouldBlock leaves the connect pending, and only kConnectTimeout ends it.
    connector.next.connect = TcpStatus::WouldBlock;
    client.tick(true, std::nullopt);
    EXPECT_TRUE(client.connecting());
    later(InSimClient::kConnectTimeout + std::chrono::milliseconds(1));
    client.tick(true, std::nullopt);
    EXPECT_FALSE(client.connecting());
    EXPECT_EQ(client.lastProblem(), "the connect got no answer");
}

TEST_F(InSimClientTest, AListenerThatNeverAnswersIsGivenUpAndTheOtherFramingTriedNext) {
    client.tick(true, std::nullopt);
    // The first try frames IS_ISI in quarters (size 11). When no IS_VER arrives within
    // kHandshakeTimeout, the next try after the retry delay uses bytes (size 44).
    EXPECT_EQ(connector.last()->sent[0], 11);
    later(InSimClient::kHandshakeTimeout + std::chrono::milliseconds(1));
    client.tick(true, std::nullopt);
    EXPECT_FALSE(client.connecting());
    EXPECT_EQ(client.lastProblem(), "the game did not answer with its version");
    later(InSimClient::kRefusedRetryDelay + std::chrono::milliseconds(1));
    client.tick(true, std::nullopt);
    ASSERT_EQ(connector.connects, 2);
    EXPECT_EQ(connector.last()->sent[0], 44) << "an older game may have needed sizes in bytes";
}

TEST_F(InSimClientTest, AGameThatFallsSilentIsDropped) {
    connect();
    // Nothing at all arrives after the handshake, so once kSilenceTimeout has passed the link is
    // dropped.
    later(InSimClient::kSilenceTimeout + std::chrono::milliseconds(1));
    client.tick(true, std::nullopt);
    EXPECT_FALSE(client.connected());
    EXPECT_EQ(client.lastProblem(), "the game fell silent");
}

TEST_F(InSimClientTest, AFloodIsReadInBoundedStepsAndAHostThatTakesNoAnswersIsDropped) {
    connect();
    auto& game = *connector.last();
    // 100000 keep-alives of 4 bytes make 400000 bytes. More than 300000 left after one tick means
    // that tick read fewer than 100000. With sendRoom at 0 the answers cannot go out, and the next
    // tick drops the host.
    for (int i = 0; i < 100000; ++i) game.push(testing::tinyPacket(insim::tiny::None));
    game.sendRoom = 0;
    client.tick(true, std::nullopt);
    EXPECT_GT(game.incoming.size(), 300000U) << "one step reads no more than its budget";
    client.tick(true, std::nullopt);
    EXPECT_FALSE(client.connected());
    EXPECT_EQ(client.lastProblem(), "the game takes nothing more");
}

TEST_F(InSimClientTest, UnknownPacketsAreSkipped) {
    connect();
    // A 136-byte message packet and a 12-byte packet of type 200 come before the state. Both are
    // skipped by their size, and the state is still read.
    Bytes chat = testing::hostPacket(136, PacketType::MessageOut, 0, 0, Framing::Quarters);
    Bytes unknown = testing::hostPacket(12, static_cast<PacketType>(200), 0, 0, Framing::Quarters);
    connector.last()->push(testing::joined({chat, unknown, testing::statePacket("AS3")}));
    client.tick(true, std::nullopt);
    EXPECT_TRUE(client.connected());
    ASSERT_TRUE(client.state());
    EXPECT_EQ(client.state()->track, "AS3");
}

TEST_F(InSimClientTest, LocalMessagesAndTheUdpRequestsGoOnlyWhileConnected) {
    // Before a connection these return false and send nothing.
    EXPECT_FALSE(client.sendLocalMessage("hello"));
    EXPECT_FALSE(client.requestOutSim(1));
    EXPECT_FALSE(client.requestOutGauge(1));
    connect();
    const std::size_t before = sent().size();
    EXPECT_TRUE(client.sendLocalMessage("^3Gearwick:^2 hello"));
    EXPECT_TRUE(client.requestOutSim(1));
    EXPECT_TRUE(client.requestOutGauge(0));
    const std::vector<Bytes> packets = sent();
    ASSERT_EQ(packets.size(), before + 3);
    const Bytes& msl = packets[before];
    ASSERT_EQ(msl.size(), 132U);
    // IS_MSL is 132 bytes of type 40, with the sound in byte 3 and the text from byte 4.
    EXPECT_EQ(msl[1], 40);
    EXPECT_EQ(msl[3], insim::sound::Message);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(msl.data() + 4)), "^3Gearwick:^2 hello");
    // IS_SMALL in quarters is size 2, type 4, request 0, then the subtype and the value low byte
    // first. Subtype 1 with value 1 comes from requestOutSim(1), subtype 2 with value 0 from
    // requestOutGauge(0).
    EXPECT_EQ(packets[before + 1], (Bytes{2, 4, 0, 1, 1, 0, 0, 0}));
    EXPECT_EQ(packets[before + 2], (Bytes{2, 4, 0, 2, 0, 0, 0, 0}));
}

TEST_F(InSimClientTest, TheGameEndingEndsTheConnectionWithAGoodbye) {
    connect();
    // tick(false) means the game is not running. The client sends IS_TINY Close with request 0,
    // drops the socket, and does not connect for as long as it stays false.
    client.tick(false, std::nullopt);
    EXPECT_FALSE(client.connected());
    EXPECT_TRUE(connector.last()->dropped);
    EXPECT_EQ(sent().back(), insim::encodeTiny(insim::tiny::Close, 0, Framing::Quarters));
    EXPECT_EQ(client.lastProblem(), "the game has ended");
    client.tick(false, std::nullopt);
    EXPECT_EQ(connector.connects, 1) << "no game, no connect";
}

TEST_F(InSimClientTest, PortZeroNeverConnectsAndAChangedPortStartsAgain) {
    connect();
    // Setting port 0 drops the live connection at once and stops any connect. A new non-zero port
    // connects on the next tick.
    client.setPort(0);
    EXPECT_TRUE(connector.last()->dropped);
    client.tick(true, std::nullopt);
    EXPECT_EQ(connector.connects, 1);
    client.setPort(30000);
    client.tick(true, std::nullopt);
    ASSERT_EQ(connector.connects, 2);
    EXPECT_EQ(connector.last()->port, 30000);
}

}  // namespace
}  // namespace gw
