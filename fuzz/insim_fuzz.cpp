// The InSim decoder: any bytes from a host split into packets or a refusal, every packet decodes or is
// refused without reading past it, and the client fed the same bytes in pieces ends connected or not,
// never crashed, stuck or holding a text that is no UTF-8. The first byte picks the framing and how the
// rest arrives.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "game/insim_client.h"
#include "game/insim_packets.h"
#include "platform/fake/fake_tcp.h"

namespace {

// Checks only the byte structure: the lead byte sets the length and every following byte must
// match 10xxxxxx. For C3 A9, 0xC3 gives length 2 and 0xA9 & 0xC0 is 0x80, so it passes; a lone
// 0x80 as lead gives length 0 and fails.
bool validUtf8(const std::string& text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
        if (length == 0 || i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0U) != 0x80U) return false;
        }
        i += length;
    }
    return true;
}

// Walks the stream frame by frame and stops at the first frame that is not a packet; only a
// refusal has to carry a reason.
void splitAndDecode(std::span<const std::uint8_t> stream, gw::insim::Framing framing) {
    std::size_t at = 0;
    while (at < stream.size()) {
        const gw::insim::Frame frame = gw::insim::nextFrame(stream.subspan(at), framing);
        if (frame.kind != gw::insim::Frame::Kind::Packet) {
            if (frame.kind == gw::insim::Frame::Kind::Refused) FUZZ_CHECK(!frame.reason.empty());
            return;
        }
        // These bounds keep the subspan below inside both the stream and the framing's largest
        // packet.
        FUZZ_CHECK(frame.length >= 4 && frame.length % 4 == 0);
        FUZZ_CHECK(frame.length <= gw::insim::maxPacketSize(framing));
        FUZZ_CHECK(at + frame.length <= stream.size());
        const auto packet = stream.subspan(at, frame.length);
        if (const auto version = gw::insim::decodeVersion(packet)) FUZZ_CHECK(version->version.size() <= 8);
        // A value differs from itself only when it is NaN, so this checks that the replay speed is
        // not NaN.
        if (const auto state = gw::insim::decodeState(packet)) FUZZ_CHECK(state->replaySpeed == state->replaySpeed);
        if (const auto player = gw::insim::decodeNewPlayer(packet)) FUZZ_CHECK(player->plate.size() <= 8);
        (void)gw::insim::decodePlayerId(packet);
        at += frame.length;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The first byte is the choice, so an empty input has nothing to run.
    if (size == 0) return 0;
    const std::uint8_t choice = data[0];
    const std::span<const std::uint8_t> stream(data + 1, size - 1);
    splitAndDecode(stream, gw::insim::Framing::Quarters);
    splitAndDecode(stream, gw::insim::Framing::Bytes);

    gw::FakeTcpConnector connector;
    gw::ManualClock clock;
    gw::InSimClient client(connector, clock);
    client.setPort(29999);
    // The low two bits pick the framing: 0 expects Bytes, 1 Quarters, 2 and 3 expect none. The
    // other six bits plus one give the piece size, 1 to 64. For example, 0x09 gives Quarters and
    // pieces of 3 bytes.
    const std::optional<gw::insim::Framing> expected =
        (choice & 3U) == 0 ? std::optional(gw::insim::Framing::Bytes)
                           : (choice & 3U) == 1 ? std::optional(gw::insim::Framing::Quarters) : std::nullopt;
    const std::size_t piece = 1 + (choice >> 2U);
    client.tick(true, expected);
    std::size_t at = 0;
    int ticks = 0;
    // The tick cap ends the loop when no live peer takes bytes and `at` stops moving.
    while (at < stream.size() && ticks < 10000) {
        const auto peer = connector.last();
        // Bytes go only to a connection that is still open. The clock moves 500 ms every round
        // either way, so the client's timers run on.
        if (peer && !peer->dropped) {
            const std::size_t count = std::min(piece, stream.size() - at);
            peer->push(std::vector<std::uint8_t>(stream.begin() + static_cast<std::ptrdiff_t>(at),
                                                 stream.begin() + static_cast<std::ptrdiff_t>(at + count)));
            at += count;
        }
        clock.advance(std::chrono::milliseconds(500));
        client.tick(true, expected);
        ++ticks;
        // A client that reports itself connected must already hold a version.
        FUZZ_CHECK(!client.connected() || client.version().has_value());
        if (const auto& player = client.localPlayer()) FUZZ_CHECK(validUtf8(player->name) && validUtf8(player->plate));
        if (const auto& state = client.state()) FUZZ_CHECK(validUtf8(state->track));
        // A message is sent every round so that the outgoing path runs in whatever state the
        // client has reached.
        client.sendLocalMessage("^3Gearwick:^2 fuzz");
    }
    // A tick that says the game is not running must leave the client disconnected.
    client.tick(false, expected);
    FUZZ_CHECK(!client.connected());
    return 0;
}
