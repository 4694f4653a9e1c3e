// The InSim packets as the game writes and reads them: the stand-in game's own encoder and decoder,
// written from the game's protocol description and shared with nobody, so a test of the program's
// client against the stand-in checks two independent readings of the protocol.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace gw::sim::insim {

using PacketBytes = std::vector<std::uint8_t>;

enum PacketType : std::uint8_t {
    ISP_ISI = 1,
    ISP_VER = 2,
    ISP_TINY = 3,
    ISP_SMALL = 4,
    ISP_STA = 5,
    ISP_MST = 13,
    ISP_NPL = 21,
    ISP_PLP = 22,
    ISP_PLL = 23,
    ISP_MSX = 39,
    ISP_MSL = 40,
};

enum TinyType : std::uint8_t {
    TINY_NONE = 0,
    TINY_VER = 1,
    TINY_CLOSE = 2,
    TINY_PING = 3,
    TINY_REPLY = 4,
    TINY_SST = 7,
    TINY_NPL = 14,
};

enum SmallType : std::uint8_t { SMALL_SSP = 1, SMALL_SSG = 2 };

inline constexpr std::size_t kIsiSize = 44;
inline constexpr std::size_t kVerSize = 20;
inline constexpr std::size_t kTinySize = 4;
inline constexpr std::size_t kSmallSize = 8;
inline constexpr std::size_t kStaSize = 28;
inline constexpr std::size_t kNplSize = 76;
inline constexpr std::size_t kMslSize = 132;
inline constexpr std::size_t kMstSize = 68;
inline constexpr std::size_t kMsxSize = 100;

// How the size byte counts: bytes (0.6 releases, or a client asking for InSim 8 or older) or fours (0.7A
// on).
enum class SizeUnit : std::uint8_t { Bytes, Fours };

// What a release says of itself in IS_VER, and how it frames its packets.
struct ReleaseVoice {
    std::string version;  // "0.7D", at most 8 bytes
    std::string product;  // "S3"
    std::uint8_t insimVersion = 9;
    SizeUnit sizeUnit = SizeUnit::Fours;
};

// The voice of the release whose version text is `version` ("0.6R" to "0.8C"); a text that names no
// release in the form 0.<digit><letter> is taken for a release newer than any known one.
ReleaseVoice releaseVoiceOf(std::string_view version);

// The largest packet the size byte can give.
std::size_t largestPacket(SizeUnit unit);

// Cutting the received byte stream into packets.
struct Cut {
    enum class Kind : std::uint8_t { Packet, NeedMore, Refused };
    Kind kind = Kind::NeedMore;
    std::size_t size = 0;  // of the packet at the front, when Kind::Packet
    std::string reason;    // when Kind::Refused
};
// Looks at the front of `stream`: a whole packet, too few bytes yet, or a size byte no packet can have
// (0, or not a multiple of 4 in bytes).
Cut cutPacket(std::span<const std::uint8_t> stream, SizeUnit unit);

// The packets the game sends. ReqI as given; the size byte in `unit`.
PacketBytes encodeTiny(std::uint8_t subType, std::uint8_t reqI, SizeUnit unit);
PacketBytes encodeSmall(std::uint8_t subType, std::uint32_t value, std::uint8_t reqI, SizeUnit unit);
PacketBytes encodeVer(const ReleaseVoice& voice, std::uint8_t reqI, SizeUnit unit);

inline constexpr std::uint16_t ISS_GAME = 1;
inline constexpr std::uint16_t ISS_FRONT_END = 256;
inline constexpr std::uint16_t ISS_VISIBLE = 16384;

struct State {
    std::uint16_t flags = 0;
    std::uint8_t inGameCam = 0;
    std::uint8_t viewPlid = 0;
    std::uint8_t numP = 0;
    std::uint8_t numConns = 1;
    std::uint8_t raceInProg = 0;
    std::string track;  // ANSI, at most 6 bytes
};
PacketBytes encodeSta(const State& state, std::uint8_t reqI, SizeUnit unit);

struct Player {
    std::uint8_t plid = 1;
    std::uint8_t ucid = 0;
    std::uint8_t ptype = 0;  // bit 0 female, bit 1 AI, bit 2 remote
    std::string name;        // ANSI: at most 23 bytes, then a zero
    std::string plate;       // ANSI: 8 bytes, not terminated
    std::string car;         // "XRG"
    std::string skin;
    std::uint8_t numP = 1;
};
PacketBytes encodeNpl(const Player& player, std::uint8_t reqI, SizeUnit unit);
// IS_PLP or IS_PLL.
PacketBytes encodePlayerLeft(PacketType type, std::uint8_t plid, SizeUnit unit);

// What the game reads from a program.
struct Isi {
    std::uint8_t reqI = 0;
    std::uint16_t udpPort = 0;
    std::uint16_t flags = 0;
    std::uint8_t insimVersion = 0;
    std::uint8_t prefix = 0;
    std::uint16_t interval = 0;
    std::string admin;  // ANSI, up to the first zero
    std::string name;
};
std::optional<Isi> decodeIsi(std::span<const std::uint8_t> packet);

// IS_MSL, IS_MST or IS_MSX: the text up to its first zero (ANSI, with the game's ^ escapes).
struct TextMessage {
    PacketType type = ISP_MSL;
    std::uint8_t sound = 0;  // IS_MSL only
    std::string text;
};
// A text packet may come shorter than its full size (trailing zeros cut) but never longer.
std::optional<TextMessage> decodeText(std::span<const std::uint8_t> packet);

struct Small {
    std::uint8_t reqI = 0;
    std::uint8_t subType = 0;
    std::uint32_t value = 0;
};
std::optional<Small> decodeSmall(std::span<const std::uint8_t> packet);

// One line of JSON naming the packet's type and the fields the stand-in read from it, for its packet log:
// {"type":"ISI","ReqI":1,"UDPPort":30000,...}. Unknown types give only the header fields.
std::string describePacket(std::span<const std::uint8_t> packet);

std::string hexOf(std::span<const std::uint8_t> bytes);

}  // namespace gw::sim::insim
