/*
 * Builds the byte packets a game sends over InSim and reads the ones a program sends, all
 * little-endian at fixed offsets. Every encoder starts from header, which zero-fills the whole
 * packet and writes size, type, ReqI and a fourth byte, so the put helpers only overwrite the
 * fields they carry. The size byte is written in the release's SizeUnit, which releaseVoiceOf
 * picks from the version text and cutPacket uses to split the incoming stream. Decoders accept
 * only the size and type they expect and return nullopt otherwise. describePacket tries them in
 * turn to build one JSON log line per packet.
 */
#include "sim/insim_packets.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace gw::sim::insim {
namespace {

// In fours the byte holds size / 4, so the 76-byte IS_NPL writes 19; in bytes it writes 76.
std::uint8_t sizeByte(std::size_t size, SizeUnit unit) {
    return static_cast<std::uint8_t>(unit == SizeUnit::Fours ? size / 4 : size);
}

// The vector starts all zero, which gives every field not set later its zero value and every text
// field its padding.
PacketBytes header(std::size_t size, PacketType type, std::uint8_t reqI, std::uint8_t fourth, SizeUnit unit) {
    PacketBytes packet(size, 0);
    packet[0] = sizeByte(size, unit);
    packet[1] = type;
    packet[2] = reqI;
    packet[3] = fourth;
    return packet;
}

// Low byte first: 0x1234 writes 0x34 and then 0x12.
void putU16(PacketBytes& packet, std::size_t at, std::uint16_t value) {
    packet[at] = static_cast<std::uint8_t>(value & 0xFF);
    packet[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

// Lowest byte goes at `at`, highest at at + 3.
void putU32(PacketBytes& packet, std::size_t at, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) packet[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Zero-padded; `terminated` keeps the last byte zero.
void putText(PacketBytes& packet, std::size_t at, std::size_t field, std::string_view text, bool terminated) {
    // Copies at most `room` bytes and nothing more; the padding and, for terminated fields, the
    // final zero are the zeros header left. A 24-byte terminated field takes at most 23 bytes of
    // text.
    const std::size_t room = terminated ? field - 1 : field;
    const std::size_t length = std::min(room, text.size());
    std::memcpy(packet.data() + at, text.data(), length);
}

// The reverse of putU16: the byte at `at` is the low half.
std::uint16_t u16At(std::span<const std::uint8_t> p, std::size_t at) {
    return static_cast<std::uint16_t>(p[at] | (p[at + 1] << 8));
}

std::uint32_t u32At(std::span<const std::uint8_t> p, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) value |= static_cast<std::uint32_t>(p[at + i]) << (8 * i);
    return value;
}

// Up to the first zero, never past the field or the packet.
std::string textAt(std::span<const std::uint8_t> p, std::size_t at, std::size_t field) {
    // An offset at or past the end gives an empty string rather than reading outside the span.
    if (at >= p.size()) return {};
    const auto begin = p.begin() + static_cast<std::ptrdiff_t>(at);
    // The window is the smaller of the field and what remains, so a packet cut short reads only
    // its own bytes: a 16-byte field at 28 of a 36-byte packet reads 8.
    const auto end = begin + static_cast<std::ptrdiff_t>(std::min(field, p.size() - at));
    return std::string(begin, std::find(begin, end, std::uint8_t{0}));
}

// Wraps the text in quotes for JSON, putting a backslash before each quote and backslash.
std::string jsonText(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte >= 0x7F) {
            // The game's bytes, each as the code point of its value: the reader knows the code page.
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

}  // namespace

// The version text is cut to the 8 bytes of the IS_VER field. Shaped means exactly four
// characters: "0.", a digit, a capital letter. "0.7D" gives S3, fours, 9; "0.8C" and any unshaped
// text such as "1.0" give S3, fours, 10; "0.6R" gives S2, bytes, 7.
ReleaseVoice releaseVoiceOf(std::string_view version) {
    ReleaseVoice voice;
    voice.version = std::string(version.substr(0, 8));
    voice.product = "S3";
    const bool shaped = version.size() == 4 && version[0] == '0' && version[1] == '.' && version[2] >= '0' &&
                        version[2] <= '9' && version[3] >= 'A' && version[3] <= 'Z';
    if (!shaped || version[2] >= '8') {
        voice.insimVersion = 10;
        return voice;
    }
    if (version[2] == '7') {
        voice.insimVersion = 9;
        return voice;
    }
    // 0.6 and older count sizes in bytes; 0.6R speaks InSim 7, the later 0.6 releases 8.
    voice.product = "S2";
    voice.sizeUnit = SizeUnit::Bytes;
    // Letters compare by code, so "0.6S" to "0.6Z" give 8 and earlier 0.6 letters give 7; any
    // digit below 6 also gives 7.
    voice.insimVersion = version[2] == '6' && version[3] >= 'S' ? 8 : 7;
    return voice;
}

// In fours the byte's top value 255 means 1020 bytes; in bytes 252 is the largest multiple of 4 a
// byte can hold.
std::size_t largestPacket(SizeUnit unit) { return unit == SizeUnit::Fours ? 255 * 4 : 252; }

// An empty stream gives a default Cut, which is NeedMore. A valid size with fewer bytes received
// also waits. Packet only reports the size to take off the front; the caller removes the bytes.
Cut cutPacket(std::span<const std::uint8_t> stream, SizeUnit unit) {
    if (stream.empty()) return {};
    const std::size_t size = unit == SizeUnit::Fours ? stream[0] * std::size_t{4} : stream[0];
    if (size == 0) return {Cut::Kind::Refused, 0, "a packet of size 0"};
    // In fours the size is always a multiple of 4, so this refusal only arises in bytes, e.g. a
    // size byte of 10.
    if (size % 4 != 0) return {Cut::Kind::Refused, 0, "a packet of " + std::to_string(size) + " bytes, not a multiple of 4"};
    if (stream.size() < size) return {};
    return {Cut::Kind::Packet, size, {}};
}

// A TINY is only the header, with its subtype in the fourth byte.
PacketBytes encodeTiny(std::uint8_t subType, std::uint8_t reqI, SizeUnit unit) {
    return header(kTinySize, ISP_TINY, reqI, subType, unit);
}

// The 32-bit value follows the header at bytes 4 to 7.
PacketBytes encodeSmall(std::uint8_t subType, std::uint32_t value, std::uint8_t reqI, SizeUnit unit) {
    PacketBytes packet = header(kSmallSize, ISP_SMALL, reqI, subType, unit);
    putU32(packet, 4, value);
    return packet;
}

// An 8-byte version with no terminator, a 6-byte product ending in zero, and the InSim version at
// 18; byte 19 stays zero.
PacketBytes encodeVer(const ReleaseVoice& voice, std::uint8_t reqI, SizeUnit unit) {
    PacketBytes packet = header(kVerSize, ISP_VER, reqI, 0, unit);
    putText(packet, 4, 8, voice.version, false);
    putText(packet, 12, 6, voice.product, true);
    packet[18] = voice.insimVersion;
    return packet;
}

PacketBytes encodeSta(const State& state, std::uint8_t reqI, SizeUnit unit) {
    PacketBytes packet = header(kStaSize, ISP_STA, reqI, 0, unit);
    const float replaySpeed = 1.0F;
    // Replay speed is always 1; memcpy copies the float's bytes in the host's order.
    std::memcpy(packet.data() + 4, &replaySpeed, sizeof replaySpeed);
    putU16(packet, 8, state.flags);
    packet[10] = state.inGameCam;
    packet[11] = state.viewPlid;
    packet[12] = state.numP;
    packet[13] = state.numConns;
    packet[14] = 0;  // NumFinished
    packet[15] = state.raceInProg;
    // Track at 20 fills 6 bytes with no terminator; bytes 16 to 19 and 26 to 27 stay zero.
    putText(packet, 20, 6, state.track, false);
    return packet;
}

PacketBytes encodeNpl(const Player& player, std::uint8_t reqI, SizeUnit unit) {
    // The player ID goes in the fourth header byte.
    PacketBytes packet = header(kNplSize, ISP_NPL, reqI, player.plid, unit);
    packet[4] = player.ucid;
    packet[5] = player.ptype;
    // Name gets 23 bytes and a zero, plate 8 unterminated, car 4, skin 15 and a zero; bytes 60 to
    // 72 stay zero.
    putText(packet, 8, 24, player.name, true);
    putText(packet, 32, 8, player.plate, false);
    putText(packet, 40, 4, player.car, false);
    putText(packet, 44, 16, player.skin, true);
    packet[73] = player.numP;
    return packet;
}

// ReqI is always 0 here; the leaving player's ID is the fourth byte.
PacketBytes encodePlayerLeft(PacketType type, std::uint8_t plid, SizeUnit unit) {
    return header(kTinySize, type, 0, plid, unit);
}

// Only an exactly 44-byte packet of type ISI decodes; admin and name are 16-byte fields read up to
// their first zero.
std::optional<Isi> decodeIsi(std::span<const std::uint8_t> p) {
    if (p.size() != kIsiSize || p[1] != ISP_ISI) return std::nullopt;
    Isi isi;
    isi.reqI = p[2];
    isi.udpPort = u16At(p, 4);
    isi.flags = u16At(p, 6);
    isi.insimVersion = p[8];
    isi.prefix = p[9];
    isi.interval = u16At(p, 10);
    isi.admin = textAt(p, 12, 16);
    isi.name = textAt(p, 28, 16);
    return isi;
}

std::optional<TextMessage> decodeText(std::span<const std::uint8_t> p) {
    // Fewer than 8 bytes cannot hold the header and any text.
    if (p.size() < 8) return std::nullopt;
    std::size_t full = 0;
    if (p[1] == ISP_MSL) full = kMslSize;
    else if (p[1] == ISP_MST) full = kMstSize;
    else if (p[1] == ISP_MSX) full = kMsxSize;
    // An unknown type, or a packet longer than its type's full size, is refused; a shorter one is
    // read as far as it goes.
    if (full == 0 || p.size() > full) return std::nullopt;
    TextMessage message;
    message.type = static_cast<PacketType>(p[1]);
    // Only IS_MSL carries a sound, in the fourth byte; the others report 0.
    message.sound = p[1] == ISP_MSL ? p[3] : 0;
    // The last byte of the full field is always the terminator.
    message.text = textAt(p, 4, full - 4 - 1);
    return message;
}

// Exactly 8 bytes of type SMALL: ReqI, subtype and the 32-bit value.
std::optional<Small> decodeSmall(std::span<const std::uint8_t> p) {
    if (p.size() != kSmallSize || p[1] != ISP_SMALL) return std::nullopt;
    return Small{p[2], p[3], u32At(p, 4)};
}

// Fewer than 4 bytes gives "{}". Decoders are tried in the order ISI, text, SMALL, TINY, and the
// first that accepts names the line. Anything else, including a known type of the wrong size,
// falls to the last form.
std::string describePacket(std::span<const std::uint8_t> p) {
    if (p.size() < 4) return "{}";
    // Appends one field as ,"Name":value.
    const auto field = [](const char* name, long long value) { return std::string(",\"") + name + "\":" + std::to_string(value); };
    if (const auto isi = decodeIsi(p))
        return "{\"type\":\"ISI\"" + field("ReqI", isi->reqI) + field("UDPPort", isi->udpPort) +
               field("Flags", isi->flags) + field("InSimVer", isi->insimVersion) + field("Prefix", isi->prefix) +
               field("Interval", isi->interval) + ",\"Admin\":" + jsonText(isi->admin) +
               ",\"IName\":" + jsonText(isi->name) + "}";
    if (const auto text = decodeText(p)) {
        const char* name = text->type == ISP_MSL ? "MSL" : text->type == ISP_MST ? "MST" : "MSX";
        std::string out = std::string("{\"type\":\"") + name + "\"";
        if (text->type == ISP_MSL) out += field("Sound", text->sound);
        return out + ",\"Msg\":" + jsonText(text->text) + "}";
    }
    if (const auto small = decodeSmall(p))
        return "{\"type\":\"SMALL\"" + field("ReqI", small->reqI) + field("SubT", small->subType) +
               field("UVal", small->value) + "}";
    if (p[1] == ISP_TINY && p.size() == kTinySize)
        return "{\"type\":\"TINY\"" + field("ReqI", p[2]) + field("SubT", p[3]) + "}";
    // A 12-byte packet of type 9 with ReqI 0 gives {"type":9,"ReqI":0,"Size":12}.
    return "{\"type\":" + std::to_string(p[1]) + field("ReqI", p[2]) + field("Size", static_cast<long long>(p.size())) + "}";
}

// Two lowercase digits per byte, high nibble first: bytes 0x0A, 0xFF give "0aff".
std::string hexOf(std::span<const std::uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const auto byte : bytes) {
        out += kDigits[byte >> 4];
        out += kDigits[byte & 0xF];
    }
    return out;
}

}  // namespace gw::sim::insim
