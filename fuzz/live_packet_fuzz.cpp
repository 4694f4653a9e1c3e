// The OutGauge/OutSim decoder: any datagram either decodes to packets whose every float is a finite
// number, of a size the game sends, or is refused; the same bytes read the same with the options they
// were sent with. The first byte of the input picks the options the decoder is told (none for 0).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz_check.h"
#include "game/live_packets.h"

namespace {

bool finite(const gw::OutSimPacket& packet) {
    bool all = true;
    const auto check = [&all](float value) { all = all && std::isfinite(value); };
    if (packet.main) {
        for (float value : packet.main->angularVelocity) check(value);
        for (float value : packet.main->acceleration) check(value);
        for (float value : packet.main->velocity) check(value);
        check(packet.main->heading);
        check(packet.main->pitch);
        check(packet.main->roll);
    }
    if (packet.inputs) {
        for (float value : {packet.inputs->throttle, packet.inputs->brake, packet.inputs->inputSteer,
                            packet.inputs->clutch, packet.inputs->handbrake})
            check(value);
    }
    if (packet.drive) {
        check(packet.drive->engineAngularVelocity);
        check(packet.drive->maxTorqueAtVelocity);
    }
    return all;
}

bool finite(const gw::OutGaugePacket& packet) {
    for (float value : {packet.speed, packet.rpm, packet.turbo, packet.engineTemperature, packet.fuel,
                        packet.oilPressure, packet.oilTemperature, packet.throttle, packet.brake, packet.clutch})
        if (!std::isfinite(value)) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // 0: unknown; else a set of blocks with or without the header.
    const std::optional<std::uint32_t> opts =
        data[0] == 0 ? std::nullopt : std::optional<std::uint32_t>((data[0] * 2u + 1u) & gw::outsim_opts::All);
    const std::span<const std::uint8_t> bytes(data + 1, size - 1);
    const gw::LiveDatagram datagram = gw::decodeLiveDatagram(bytes, opts);
    const bool header = bytes.size() >= 4 && bytes[0] == 'L' && bytes[1] == 'F' && bytes[2] == 'S' && bytes[3] == 'T';
    if (const auto* gauge = std::get_if<gw::OutGaugePacket>(&datagram)) {
        FUZZ_CHECK(!header);
        FUZZ_CHECK(bytes.size() == gw::kOutGaugeSize || bytes.size() == gw::kOutGaugeSizeWithId);
        FUZZ_CHECK(finite(*gauge));
        FUZZ_CHECK(gauge->car.size() <= 4 && gauge->display1.size() <= 16 && gauge->display2.size() <= 16);
    } else if (const auto* sim = std::get_if<gw::OutSimPacket>(&datagram)) {
        FUZZ_CHECK(finite(*sim));
        if (!header) {
            FUZZ_CHECK(bytes.size() == gw::kOutSimPlainSize || bytes.size() == gw::kOutSimPlainSizeWithId);
        } else {
            FUZZ_CHECK(bytes.size() <= gw::kLiveDatagramLimit);
            if (opts && (*opts & gw::outsim_opts::Header)) FUZZ_CHECK(bytes.size() == gw::outSimOptionedSize(*opts));
        }
    } else {
        FUZZ_CHECK(!gw::refusalText(std::get<gw::DatagramRefusal>(datagram)).empty());
    }
    return 0;
}
