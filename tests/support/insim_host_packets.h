// The packets a game sends on its InSim connection, built by hand for tests that play the game: its
// version, state, players and keep-alives, in either framing.
#pragma once

#include "game/insim_packets.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace gw::testing {

using Bytes = std::vector<std::uint8_t>;

// Builds a zero-filled packet of `size` bytes and fills its four-byte header. Byte 0 holds the
// length in the chosen framing: Quarters stores the size divided by four (a 20-byte packet gives
// 5), any other framing stores the byte count. Then come the type, the request id, and a fourth
// byte whose use depends on the type, such as a player id or a tiny subtype.
inline Bytes hostPacket(std::size_t size, insim::PacketType type, std::uint8_t requestId, std::uint8_t fourth,
                        insim::Framing framing) {
    Bytes packet(size, 0);
    packet[0] = static_cast<std::uint8_t>(framing == insim::Framing::Quarters ? size / 4 : size);
    packet[1] = static_cast<std::uint8_t>(type);
    packet[2] = requestId;
    packet[3] = fourth;
    return packet;
}

// Copies at most `room` characters and cuts longer text. Shorter text leaves the rest of the field
// zero from hostPacket, so "XRG" in a four-byte field ends with a zero byte.
inline void putBytes(Bytes& packet, std::size_t at, std::string_view text, std::size_t room) {
    for (std::size_t i = 0; i < text.size() && i < room; ++i) packet[at + i] = static_cast<std::uint8_t>(text[i]);
}

// The version goes in 8 bytes at 4 and the product in 6 bytes at 12, with the InSim version at 18.
// The loopback host passes the request id of the packet it answers.
inline Bytes versionPacket(std::string_view version, std::string_view product, std::uint8_t inSimVersion,
                           insim::Framing framing = insim::Framing::Quarters, std::uint8_t requestId = 1) {
    Bytes packet = hostPacket(insim::kVersionSize, insim::PacketType::Version, requestId, 0, framing);
    putBytes(packet, 4, version, 8);
    putBytes(packet, 12, product, 6);
    packet[18] = inSimVersion;
    return packet;
}

// A float 1.0 goes at bytes 4 to 7. The flags go little-endian at bytes 8 and 9: 0x1234 puts 0x34
// at 8 and 0x12 at 9. Bytes 12 and 13 are 1, and the track takes 6 bytes at 20.
inline Bytes statePacket(std::string_view track, std::uint16_t flags = insim::kStateInGame,
                         insim::Framing framing = insim::Framing::Quarters, std::uint8_t requestId = 0) {
    Bytes packet = hostPacket(insim::kStateSize, insim::PacketType::State, requestId, 0, framing);
    const float speed = 1.0F;
    std::memcpy(packet.data() + 4, &speed, 4);
    packet[8] = static_cast<std::uint8_t>(flags & 0xFFU);
    packet[9] = static_cast<std::uint8_t>(flags >> 8U);
    packet[12] = 1;
    packet[13] = 1;
    putBytes(packet, 20, track, 6);
    return packet;
}

// The player id rides in header byte 3 and the type in byte 5. The name, plate and car fields sit
// at 8, 32 and 40, with 24, 8 and 4 bytes of room.
inline Bytes newPlayerPacket(std::uint8_t player, std::string_view name, std::string_view plate, std::string_view car,
                             std::uint8_t type = 0, insim::Framing framing = insim::Framing::Quarters,
                             std::uint8_t requestId = 0) {
    Bytes packet = hostPacket(insim::kNewPlayerSize, insim::PacketType::NewPlayer, requestId, player, framing);
    packet[5] = type;
    putBytes(packet, 8, name, 24);
    putBytes(packet, 32, plate, 8);
    putBytes(packet, 40, car, 4);
    return packet;
}

// Only the header, with the player id in byte 3 and request id 0.
inline Bytes playerPacket(insim::PacketType type, std::uint8_t player, insim::Framing framing = insim::Framing::Quarters) {
    return hostPacket(insim::kPlayerSize, type, 0, player, framing);
}

// The subtype rides in header byte 3.
inline Bytes tinyPacket(std::uint8_t subtype, std::uint8_t requestId = 0,
                        insim::Framing framing = insim::Framing::Quarters) {
    return hostPacket(insim::kTinySize, insim::PacketType::Tiny, requestId, subtype, framing);
}

// Concatenates the packets in order, so one read can deliver several of them.
inline Bytes joined(std::initializer_list<Bytes> packets) {
    Bytes all;
    for (const Bytes& packet : packets) all.insert(all.end(), packet.begin(), packet.end());
    return all;
}

// Splits what a program sent into packets by the framing; a cut tail is left out.
inline std::vector<Bytes> splitPackets(const Bytes& stream, insim::Framing framing) {
    std::vector<Bytes> packets;
    std::size_t at = 0;
    while (at < stream.size()) {
        const std::size_t size = framing == insim::Framing::Quarters ? stream[at] * std::size_t{4} : stream[at];
        // A zero length byte would never advance, so splitting stops there. A length running past
        // the end is a cut tail and is dropped. In Quarters, 12 bytes that begin with 2 give one
        // 8-byte packet; the next header also asks for 8 bytes, but only 4 remain.
        if (size == 0 || at + size > stream.size()) break;
        packets.emplace_back(stream.begin() + static_cast<std::ptrdiff_t>(at),
                             stream.begin() + static_cast<std::ptrdiff_t>(at + size));
        at += size;
    }
    return packets;
}

}  // namespace gw::testing
