/*
 * Builds and reads InSim packets byte by byte, little-endian. Each packet opens with size, type,
 * request id and a type-specific byte; header writes the size as the length over 4 in Quarters
 * framing, or as is in Bytes. nextFrame cuts a stream into packets and checks the fixed-size types
 * against kLayouts, and each decoder accepts only a packet of exactly its size and type, giving
 * empty otherwise. Text fields are zero-padded arrays, written with their last byte left zero and
 * read up to the first zero.
 */
#include "game/insim_packets.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>

namespace gw::insim {
namespace {

// A fixed-size packet type, its size in bytes and the name refusal texts use.
struct Layout {
    PacketType type;
    std::size_t size;
    std::string_view name;
};

// The packets whose size the game never varies; any other type is skipped whatever its size.
constexpr std::array<Layout, 7> kLayouts = {{
    {PacketType::Version, kVersionSize, "IS_VER"},
    {PacketType::Tiny, kTinySize, "IS_TINY"},
    {PacketType::Small, kSmallSize, "IS_SMALL"},
    {PacketType::State, kStateSize, "IS_STA"},
    {PacketType::NewPlayer, kNewPlayerSize, "IS_NPL"},
    {PacketType::PlayerPits, kPlayerSize, "IS_PLP"},
    {PacketType::PlayerLeaves, kPlayerSize, "IS_PLL"},
}};

// nullptr for types of varying size, which nextFrame takes at any length that is a multiple of 4.
const Layout* layoutOf(std::uint8_t type) {
    for (const Layout& layout : kLayouts) {
        if (static_cast<std::uint8_t>(layout.type) == type) return &layout;
    }
    return nullptr;
}

// The vector starts zeroed, so fields no encoder sets stay zero. A 44-byte packet gets a size byte
// of 11 in Quarters and 44 in Bytes.
std::vector<std::uint8_t> header(std::size_t size, PacketType type, std::uint8_t requestId, std::uint8_t fourth,
                                 Framing framing) {
    std::vector<std::uint8_t> packet(size, 0);
    packet[0] = static_cast<std::uint8_t>(framing == Framing::Quarters ? size / 4 : size);
    packet[1] = static_cast<std::uint8_t>(type);
    packet[2] = requestId;
    packet[3] = fourth;
    return packet;
}

void put16(std::vector<std::uint8_t>& packet, std::size_t at, std::uint16_t value) {
    packet[at] = static_cast<std::uint8_t>(value & 0xFFU);
    packet[at + 1] = static_cast<std::uint8_t>(value >> 8U);
}

// room must be at least 1. With room 16, a 20-character name copies 15 bytes and byte 15 keeps the
// zero from header.
void putText(std::vector<std::uint8_t>& packet, std::size_t at, std::size_t room, std::string_view text) {
    // The last byte of the field stays zero.
    const std::size_t length = std::min(text.size(), room - 1);
    std::copy_n(text.begin(), length, packet.begin() + static_cast<std::ptrdiff_t>(at));
}

std::uint16_t get16(std::span<const std::uint8_t> packet, std::size_t at) {
    return static_cast<std::uint16_t>(packet[at] | (packet[at + 1] << 8U));
}

// A zero-padded char[N], which may fill all N bytes.
std::string getText(std::span<const std::uint8_t> packet, std::size_t at, std::size_t room) {
    // Takes all room bytes, then cuts at the first zero; with no zero the full room stays.
    std::string text(reinterpret_cast<const char*>(packet.data() + at), room);
    if (const auto end = text.find('\0'); end != std::string::npos) text.resize(end);
    return text;
}

bool fits(std::span<const std::uint8_t> packet, PacketType type, std::size_t size) {
    return packet.size() == size && packet[1] == static_cast<std::uint8_t>(type);
}

// The car: three letters or digits of a built-in car, otherwise a mod's id as the game shows it.
std::string carCode(std::span<const std::uint8_t> bytes) {
    // "XRT" followed by a zero byte stays "XRT". Otherwise the first three bytes are printed in
    // hex from the last to the first: 12 34 56 gives "563412". The fourth byte does not reach that
    // id.
    const auto alnum = [](std::uint8_t c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    if (alnum(bytes[0]) && alnum(bytes[1]) && alnum(bytes[2]) && bytes[3] == 0)
        return std::string(reinterpret_cast<const char*>(bytes.data()), 3);
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string id;
    for (std::size_t i = 3; i-- > 0;) {
        id += kHex[bytes[i] >> 4U];
        id += kHex[bytes[i] & 0x0FU];
    }
    return id;
}

}  // namespace

// UDP port at 4, flags at 6, the version byte at 8 chosen by framing, and a name of at most 15
// bytes at 28.
std::vector<std::uint8_t> encodeInit(const InitRequest& request, Framing framing) {
    std::vector<std::uint8_t> packet = header(kInitSize, PacketType::Init, request.requestId, 0, framing);
    put16(packet, 4, request.udpPort);
    put16(packet, 6, request.flags);
    packet[8] = requestedVersion(framing);
    // Prefix, Interval and Admin stay zero: no host commands, no position packets, no password.
    putText(packet, 28, 16, request.name);
    return packet;
}

// The subtype goes in the fourth header byte; IS_TINY has no body.
std::vector<std::uint8_t> encodeTiny(std::uint8_t subtype, std::uint8_t requestId, Framing framing) {
    return header(kTinySize, PacketType::Tiny, requestId, subtype, framing);
}

std::vector<std::uint8_t> encodeSmall(std::uint8_t subtype, std::uint32_t value, std::uint8_t requestId,
                                      Framing framing) {
    std::vector<std::uint8_t> packet = header(kSmallSize, PacketType::Small, requestId, subtype, framing);
    // value is stored little-endian in bytes 4 to 7: 300 becomes 2C 01 00 00.
    for (std::size_t i = 0; i < 4; ++i) packet[4 + i] = static_cast<std::uint8_t>((value >> (8U * i)) & 0xFFU);
    return packet;
}

std::vector<std::uint8_t> encodeLocalMessage(std::string_view text, std::uint8_t sound, Framing framing) {
    std::vector<std::uint8_t> packet = header(kLocalMessageSize, PacketType::LocalMessage, 0, sound, framing);
    // Room is one past kLocalMessageTextLength so the longest text still ends in a zero.
    putText(packet, 4, kLocalMessageTextLength + 1, text);
    return packet;
}

Frame nextFrame(std::span<const std::uint8_t> stream, Framing framing) {
    // Fewer than 2 bytes give a default Frame: size and type are both needed to judge.
    if (stream.size() < 2) return {};
    if (stream[0] == 0) return {Frame::Kind::Refused, 0, "a packet of size 0"};
    // In Quarters a byte of 3 means 12 bytes, always a multiple of 4 and at least 4; the check
    // below refuses only Bytes sizes such as 10.
    const std::size_t length = framing == Framing::Quarters ? stream[0] * std::size_t{4} : stream[0];
    if (length % 4 != 0 || length < 4)
        return {Frame::Kind::Refused, 0, "a packet of " + std::to_string(length) + " bytes, which is no multiple of 4"};
    // A wrong size for a fixed type is refused from the first two bytes, before the rest arrives.
    if (const Layout* layout = layoutOf(stream[1]); layout != nullptr && length != layout->size) {
        return {Frame::Kind::Refused, 0,
                "an " + std::string(layout->name) + " of " + std::to_string(length) + " bytes (it has " +
                    std::to_string(layout->size) + ")"};
    }
    if (stream.size() < length) return {};
    return {Frame::Kind::Packet, length, {}};
}

std::optional<Framing> versionFraming(std::span<const std::uint8_t> stream) {
    if (stream.size() < 2 || stream[1] != static_cast<std::uint8_t>(PacketType::Version)) return std::nullopt;
    // Only IS_VER is looked at; a size byte of neither form gives empty and leaves the framing as
    // it was.
    if (stream[0] == kVersionSize / 4) return Framing::Quarters;
    if (stream[0] == kVersionSize) return Framing::Bytes;
    return std::nullopt;
}

// Version text of 8 bytes at 4, product of 6 at 12, InSim version at 18.
std::optional<Version> decodeVersion(std::span<const std::uint8_t> packet) {
    if (!fits(packet, PacketType::Version, kVersionSize)) return std::nullopt;
    Version version;
    version.version = getText(packet, 4, 8);
    version.product = getText(packet, 12, 6);
    version.inSimVersion = packet[18];
    return version;
}

std::optional<State> decodeState(std::span<const std::uint8_t> packet) {
    if (!fits(packet, PacketType::State, kStateSize)) return std::nullopt;
    State state;
    std::uint32_t bits = 0;
    for (std::size_t i = 0; i < 4; ++i) bits |= static_cast<std::uint32_t>(packet[4 + i]) << (8U * i);
    // The replay speed is a little-endian float rebuilt from its four bytes.
    const float speed = std::bit_cast<float>(bits);
    // A replay speed that is no number is no speed; nothing shows it, but it must not travel on.
    state.replaySpeed = std::isfinite(speed) ? speed : 0.0F;
    state.flags = get16(packet, 8);
    state.inGameCam = packet[10];
    state.viewPlayer = packet[11];
    state.players = packet[12];
    state.connections = packet[13];
    // Flags at 8, the single-byte counts at 10 to 13, and a track name of 6 bytes at 20.
    state.track = getText(packet, 20, 6);
    return state;
}

std::optional<NewPlayer> decodeNewPlayer(std::span<const std::uint8_t> packet) {
    if (!fits(packet, PacketType::NewPlayer, kNewPlayerSize)) return std::nullopt;
    NewPlayer player;
    // The player id comes from the fourth header byte; name of 24 at 8, plate of 8 at 32, car of 4
    // at 40.
    player.player = packet[3];
    player.connection = packet[4];
    player.type = packet[5];
    player.name = getText(packet, 8, 24);
    player.plate = getText(packet, 32, 8);
    player.car = carCode(packet.subspan(40, 4));
    return player;
}

std::optional<std::uint8_t> decodePlayerId(std::span<const std::uint8_t> packet) {
    // IS_PLL and IS_PLP share one size and carry the player id in the fourth byte.
    if (packet.size() != kPlayerSize) return std::nullopt;
    if (packet[1] != static_cast<std::uint8_t>(PacketType::PlayerLeaves) &&
        packet[1] != static_cast<std::uint8_t>(PacketType::PlayerPits))
        return std::nullopt;
    return packet[3];
}

}  // namespace gw::insim
