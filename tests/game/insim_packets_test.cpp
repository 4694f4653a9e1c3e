// The InSim packets as bytes: what Gearwick sends, how a stream splits, what decodes and what is refused;
// and the game's text form both ways.
#include "game/insim_packets.h"
#include "game/lfs_text.h"

#include "support/insim_host_packets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace gw {
namespace {

using insim::Frame;
using insim::Framing;
using testing::Bytes;

TEST(InSimPackets, InitHoldsPortFlagsVersionAndNameInEitherFraming) {
    // Request ID 1 goes in byte 2 and port 0x1234 in bytes 4 and 5, low byte first. Byte 6 is 4
    // from the flags left at their default. Byte 8 is InSim 9 in quarters and 8 in bytes.
    insim::InitRequest request;
    request.udpPort = 0x1234;
    request.requestId = 1;
    request.name = "Gearwick with a much too long name";
    const Bytes quarters = insim::encodeInit(request, Framing::Quarters);
    ASSERT_EQ(quarters.size(), 44U);
    EXPECT_EQ((Bytes(quarters.begin(), quarters.begin() + 10)), (Bytes{11, 1, 1, 0, 0x34, 0x12, 4, 0, 9, 0}));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(quarters.data() + 28)), "Gearwick with a") << "15 bytes and a zero";
    // The name field ends the packet at byte 43, which stays zero.
    EXPECT_EQ(quarters[43], 0);
    const Bytes bytes = insim::encodeInit(request, Framing::Bytes);
    EXPECT_EQ(bytes[0], 44);
    EXPECT_EQ(bytes[8], 8);
}

TEST(InSimPackets, TinySmallAndLocalMessage) {
    // In quarters: size 1, type 3, request 4, then the Ping subtype, 3.
    EXPECT_EQ(insim::encodeTiny(insim::tiny::Ping, 4, Framing::Quarters), (Bytes{1, 3, 4, 3}));
    // In bytes: size 8, type 4, request 0, subtype 2, then the value low byte first.
    EXPECT_EQ(insim::encodeSmall(insim::small::OutGauge, 0x01020304, 0, Framing::Bytes), (Bytes{8, 4, 0, 2, 4, 3, 2, 1}));
    // 200 characters go into a 128-byte text field after the 4-byte header. That makes 132 bytes
    // in all, size 33 in quarters.
    const Bytes msl = insim::encodeLocalMessage(std::string(200, 'x'), insim::sound::Silent, Framing::Quarters);
    ASSERT_EQ(msl.size(), 132U);
    EXPECT_EQ((Bytes(msl.begin(), msl.begin() + 4)), (Bytes{33, 40, 0, 0}));
    EXPECT_EQ(std::strlen(reinterpret_cast<const char*>(msl.data() + 4)), 127U) << "cut, with its closing zero";
}

// Each case is a stream to split, the framing to read it in, and the kind and length nextFrame
// must return. The length is 0 unless a packet is found.
struct FrameCase {
    const char* what;
    Bytes stream;
    Framing framing;
    Frame::Kind kind;
    std::size_t length;
};

class InSimFrameTest : public ::testing::TestWithParam<FrameCase> {};

TEST_P(InSimFrameTest, SplitsOrWaitsOrRefuses) {
    const Frame frame = insim::nextFrame(GetParam().stream, GetParam().framing);
    EXPECT_EQ(frame.kind, GetParam().kind) << GetParam().what;
    EXPECT_EQ(frame.length, GetParam().length) << GetParam().what;
    // Every refusal must come with a reason.
    if (frame.kind == Frame::Kind::Refused) {
        EXPECT_FALSE(frame.reason.empty());
    }
}

// A packet stops at its size, so the trailing 9 stays for the next call. A size of 6 in bytes is
// not a multiple of 4, and 20 quarters is 80 bytes, too many for a version. An unknown type of 12
// bytes waits for the rest, while one of 1020 bytes is taken whole, since no size is known for it.
INSTANTIATE_TEST_SUITE_P(
    Streams, InSimFrameTest,
    ::testing::Values(FrameCase{"empty", {}, Framing::Quarters, Frame::Kind::NeedMore, 0},
                      FrameCase{"one byte", {1}, Framing::Quarters, Frame::Kind::NeedMore, 0},
                      FrameCase{"a keep-alive", {1, 3, 0, 0, 9}, Framing::Quarters, Frame::Kind::Packet, 4},
                      FrameCase{"a keep-alive in bytes", {4, 3, 0, 0}, Framing::Bytes, Frame::Kind::Packet, 4},
                      FrameCase{"size 0", {0, 3, 0, 0}, Framing::Quarters, Frame::Kind::Refused, 0},
                      FrameCase{"size 0 in bytes", {0, 3}, Framing::Bytes, Frame::Kind::Refused, 0},
                      FrameCase{"no multiple of 4", {6, 3, 0, 0, 0, 0}, Framing::Bytes, Frame::Kind::Refused, 0},
                      FrameCase{"a tiny of 8 bytes", {2, 3, 0, 0, 0, 0, 0, 0}, Framing::Quarters, Frame::Kind::Refused, 0},
                      FrameCase{"a version in bytes read in fours", {20, 2, 1, 0}, Framing::Quarters,
                                Frame::Kind::Refused, 0},
                      FrameCase{"an unknown type waits for its bytes", {3, 99, 0, 0}, Framing::Quarters,
                                Frame::Kind::NeedMore, 0},
                      FrameCase{"an unknown type of 1020 bytes", Bytes(1020, 255), Framing::Quarters,
                                Frame::Kind::Packet, 1020}));

TEST(InSimPackets, TheVersionPacketShowsItsFraming) {
    // versionFraming reads the framing from IS_VER's size byte. A tiny packet or a version with
    // size byte 7 gives none.
    EXPECT_EQ(insim::versionFraming(testing::versionPacket("0.7F", "S3", 9)), Framing::Quarters);
    EXPECT_EQ(insim::versionFraming(testing::versionPacket("0.6V", "S2", 8, Framing::Bytes)), Framing::Bytes);
    EXPECT_EQ(insim::versionFraming(testing::tinyPacket(0)), std::nullopt);
    EXPECT_EQ(insim::versionFraming(Bytes{7, 2}), std::nullopt);
}

TEST(InSimPackets, DecodesTheGamesPacketsAndRefusesOtherSizes) {
    const auto version = insim::decodeVersion(testing::versionPacket("0.8C", "S3", 10));
    ASSERT_TRUE(version);
    EXPECT_EQ(version->version, "0.8C");
    EXPECT_EQ(version->product, "S3");
    EXPECT_EQ(version->inSimVersion, 10);
    EXPECT_FALSE(insim::decodeVersion(testing::statePacket("BL1")));
    // The size byte claims a whole version packet, but only 4 bytes are given, so nothing decodes.
    EXPECT_FALSE(insim::decodeVersion(Bytes{5, 2, 1, 0}));

    // The unknown flag bit 0x4000 is kept. The replay speed at byte 4 reads 1 here, and a NaN
    // written there decodes as 0.
    Bytes state = testing::statePacket("SO4R", insim::kStateInGame | 0x4000);
    const auto decoded = insim::decodeState(state);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->track, "SO4R");
    EXPECT_EQ(decoded->flags, insim::kStateInGame | 0x4000);
    EXPECT_EQ(decoded->replaySpeed, 1.0F);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::memcpy(state.data() + 4, &nan, 4);
    EXPECT_EQ(insim::decodeState(state)->replaySpeed, 0.0F) << "no NaN travels on";

    const auto player = insim::decodeNewPlayer(testing::newPlayerPacket(5, "Name", "ABCDEFGH", "FZR", 1));
    ASSERT_TRUE(player);
    EXPECT_EQ(player->player, 5);
    EXPECT_EQ(player->plate, "ABCDEFGH");
    EXPECT_EQ(player->car, "FZR");
    EXPECT_TRUE(player->local()) << "a female driver is still local";
    // Player types 2 and 4 are not local; type 1 alone still is.
    EXPECT_FALSE(insim::decodeNewPlayer(testing::newPlayerPacket(5, "AI", "", "FZR", 2))->local());
    EXPECT_FALSE(insim::decodeNewPlayer(testing::newPlayerPacket(5, "R", "", "FZR", 4))->local());

    // decodePlayerId takes the ID from leave and pit packets and gives nothing for a tiny packet.
    EXPECT_EQ(insim::decodePlayerId(testing::playerPacket(insim::PacketType::PlayerLeaves, 9)), 9);
    EXPECT_EQ(insim::decodePlayerId(testing::playerPacket(insim::PacketType::PlayerPits, 3)), 3);
    EXPECT_FALSE(insim::decodePlayerId(testing::tinyPacket(0)));
}

TEST(LfsText, ColoursGoEscapesAndCodePagesAreFollowed) {
    // Colour codes vanish, ^^ gives one caret, and a caret at the very end with nothing after it
    // is kept.
    EXPECT_EQ(lfsTextToUtf8("^1Red^7 and ^^ caret"), "Red and ^ caret");
    // Each caret escape becomes the punctuation shown in the expected text.
    EXPECT_EQ(lfsTextToUtf8("a^vb^sc^dd^ce^qf^tg^lh^ri^hj^ak"), "a|b/c\\d:e?f\"g<h>i#j*k");
    EXPECT_EQ(lfsTextToUtf8("caf\xE9"), "caf\xC3\xA9") << "starts in Windows-1252";
    EXPECT_EQ(lfsTextToUtf8("^C\xC8\xE2\xE0\xED"), "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD") << "Иван";
    EXPECT_EQ(lfsTextToUtf8("^Jx\x82\xA0y"), "x?y") << "a double-byte character Gearwick has no table for";
    // A zero byte ends the text.
    EXPECT_EQ(lfsTextToUtf8(std::string("ab\0cd", 5)), "ab");
    EXPECT_EQ(lfsTextToUtf8("end^"), "end^");
}

TEST(LfsText, TheProgramsTextsGoInTheChosenCodePage) {
    // Western text gets no switch code, since that is the page the text starts in; Cyrillic is
    // prefixed with ^C.
    EXPECT_EQ(utf8ToLfsText("caf\xC3\xA9", CodePage::Western), "caf\xE9");
    EXPECT_EQ(utf8ToLfsText("\xD0\x98", CodePage::Cyrillic), "^C\xC8");
    EXPECT_EQ(utf8ToLfsText("abc", CodePage::Thai), "abc") << "the game has no switch to Thai";
    // builtInCarName gives the full name for a known short code and an empty string for any other.
    EXPECT_EQ(builtInCarName("XRT"), "XR GT TURBO");
    EXPECT_EQ(builtInCarName("ZZZ"), "");
}

}  // namespace
}  // namespace gw
