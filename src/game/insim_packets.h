// The InSim packets Gearwick speaks with the game, as bytes: the ones it sends (init, tiny, small, local
// message) and the ones it reads (version, state, new player, player leaves or pits), and how a byte
// stream splits into packets. Decoding refuses what does not fit its layout; it never reads past the
// bytes it is given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace gw::insim {

enum class PacketType : std::uint8_t {
    Init = 1,          // ISP_ISI
    Version = 2,       // ISP_VER
    Tiny = 3,          // ISP_TINY
    Small = 4,         // ISP_SMALL
    State = 5,         // ISP_STA
    MessageOut = 11,   // ISP_MSO
    MessageType = 13,  // ISP_MST
    NewPlayer = 21,    // ISP_NPL
    PlayerPits = 22,   // ISP_PLP
    PlayerLeaves = 23, // ISP_PLL
    MessageExtended = 39,  // ISP_MSX
    LocalMessage = 40,     // ISP_MSL
};

namespace tiny {
inline constexpr std::uint8_t None = 0;  // keep-alive
inline constexpr std::uint8_t Version = 1;
inline constexpr std::uint8_t Close = 2;
inline constexpr std::uint8_t Ping = 3;
inline constexpr std::uint8_t Reply = 4;
inline constexpr std::uint8_t State = 7;    // SST: send the state
inline constexpr std::uint8_t Players = 14; // NPL: send every player
}  // namespace tiny

namespace small {
inline constexpr std::uint8_t OutSim = 1;    // SSP
inline constexpr std::uint8_t OutGauge = 2;  // SSG
}  // namespace small

inline constexpr std::uint16_t kFlagLocal = 4;  // ISF_LOCAL

// What the size byte counts: bytes (InSim 8 and older, and a newer game asked for 8), or bytes ÷ 4
// (InSim 9 and newer).
enum class Framing : std::uint8_t { Bytes, Quarters };

// The InSim version Gearwick asks for with each framing.
constexpr std::uint8_t requestedVersion(Framing framing) { return framing == Framing::Quarters ? 9 : 8; }
// The longest packet a size byte can announce.
constexpr std::size_t maxPacketSize(Framing framing) { return framing == Framing::Quarters ? 1020 : 252; }

inline constexpr std::size_t kInitSize = 44;
inline constexpr std::size_t kVersionSize = 20;
inline constexpr std::size_t kTinySize = 4;
inline constexpr std::size_t kSmallSize = 8;
inline constexpr std::size_t kStateSize = 28;
inline constexpr std::size_t kNewPlayerSize = 76;
inline constexpr std::size_t kPlayerSize = 4;  // PLL, PLP
inline constexpr std::size_t kLocalMessageSize = 132;
// The local message's text, without its closing zero byte.
inline constexpr std::size_t kLocalMessageTextLength = 127;

namespace sound {
inline constexpr std::uint8_t Silent = 0;
inline constexpr std::uint8_t Message = 1;
}  // namespace sound

struct InitRequest {
    std::uint16_t udpPort = 0;
    std::uint16_t flags = kFlagLocal;
    std::uint8_t requestId = 1;
    std::string name = "Gearwick";  // at most 15 bytes go out
};

std::vector<std::uint8_t> encodeInit(const InitRequest& request, Framing framing);
std::vector<std::uint8_t> encodeTiny(std::uint8_t subtype, std::uint8_t requestId, Framing framing);
std::vector<std::uint8_t> encodeSmall(std::uint8_t subtype, std::uint32_t value, std::uint8_t requestId, Framing framing);
// `text` in the game's own bytes (utf8ToLfsText); cut to 127 bytes.
std::vector<std::uint8_t> encodeLocalMessage(std::string_view text, std::uint8_t sound, Framing framing);

// Where the next packet of a byte stream ends.
struct Frame {
    enum class Kind : std::uint8_t { Packet, NeedMore, Refused };
    Kind kind = Kind::NeedMore;
    std::size_t length = 0;  // bytes of the packet, for Packet
    std::string reason;      // for Refused: "a packet of size 0", ...
};

// Looks at the start of `stream`: a whole packet, not yet all of one, or a header no game sends (size 0,
// a byte size that is no multiple of 4, a packet of a known type whose size is not its layout's).
Frame nextFrame(std::span<const std::uint8_t> stream, Framing framing);

// The framing the game's IS_VER shows by its size byte, when `stream` starts with one.
std::optional<Framing> versionFraming(std::span<const std::uint8_t> stream);

struct Version {
    std::string version;  // "0.7F"
    std::string product;  // "S3"
    std::uint8_t inSimVersion = 0;
};

struct State {
    float replaySpeed = 0;
    std::uint16_t flags = 0;
    std::uint8_t inGameCam = 0;
    std::uint8_t viewPlayer = 0;
    std::uint8_t players = 0;
    std::uint8_t connections = 0;
    std::string track;  // "BL1"
};

inline constexpr std::uint16_t kStateInGame = 1;  // ISS_GAME: on track, not in the menus

struct NewPlayer {
    std::uint8_t player = 0;      // PLID
    std::uint8_t connection = 0;  // UCID
    std::uint8_t type = 0;        // bit 1 AI, bit 2 remote
    std::string name;   // the game's bytes, as lfsTextToUtf8 takes them
    std::string plate;  // the game's bytes
    std::string car;    // "XRT", or six hex digits of a mod's id
    bool local() const { return (type & 6U) == 0; }
};

// Each takes one whole packet as nextFrame cut it; nothing when its type or size is not the layout's.
std::optional<Version> decodeVersion(std::span<const std::uint8_t> packet);
std::optional<State> decodeState(std::span<const std::uint8_t> packet);
std::optional<NewPlayer> decodeNewPlayer(std::span<const std::uint8_t> packet);
// The player id of a PLL or PLP.
std::optional<std::uint8_t> decodePlayerId(std::span<const std::uint8_t> packet);

}  // namespace gw::insim
