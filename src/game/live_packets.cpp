/*
 * Decodes the game's OutGauge and OutSim datagrams from raw bytes. decodeLiveDatagram treats a
 * leading "LFST" as the mark of an optioned OutSim packet; otherwise it sorts datagrams by the
 * fixed sizes of the plain ones. Reader pulls little-endian fields in sequence and notes any
 * non-finite float, so each decoder reads its whole layout and refuses only at the end. An
 * optioned packet's options come from the caller, from a few usual layouts, or from a size table
 * built once. That table accepts a size only when all its option sets put the blocks Gearwick
 * keeps at the same offsets.
 */
#include "game/live_packets.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

namespace gw {

namespace {

// These four bytes at the start mark an optioned OutSim packet; the plain packets decoded below
// start with their time instead.
constexpr std::array<char, 4> kOutSimHeader = {'L', 'F', 'S', 'T'};

struct Block {
    std::uint32_t bit;
    std::size_t size;
};

// The blocks of an optioned packet in the order they appear.
constexpr std::array<Block, 9> kBlocks = {{
    {outsim_opts::Header, 4},
    {outsim_opts::Id, 4},
    {outsim_opts::Time, 4},
    {outsim_opts::Main, 60},
    {outsim_opts::Inputs, 20},
    {outsim_opts::Drive, 12},
    {outsim_opts::Distance, 8},
    {outsim_opts::Wheels, 160},
    {outsim_opts::Extra, 8},
}};

// Reads little-endian fields one after another; every float read is remembered for the finite check.
class Reader {
public:
    // No read checks the span's end: each decoder is reached only after the datagram's size
    // matched its layout, so that size bounds every read.
    Reader(std::span<const std::uint8_t> bytes, std::size_t at = 0) : bytes_(bytes), at_(at) {}

    std::uint8_t u8() { return bytes_[at_++]; }
    std::uint16_t u16() {
        // Low byte first: 0x34, 0x12 reads as 0x1234.
        const auto value = static_cast<std::uint16_t>(bytes_[at_] | bytes_[at_ + 1] << 8);
        at_ += 2;
        return value;
    }
    std::uint32_t u32() {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < 4; ++i) value |= static_cast<std::uint32_t>(bytes_[at_ + i]) << (8 * i);
        at_ += 4;
        return value;
    }
    // The same bits as a signed value: 0xFFFFFFFF reads as -1.
    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
    float f32() {
        const std::uint32_t bits = u32();
        float value = 0.0f;
        std::memcpy(&value, &bits, sizeof value);
        // Reading goes on after a bad float so later fields still land at their offsets; the
        // decoder refuses at the end.
        if (!std::isfinite(value)) finite_ = false;
        return value;
    }
    // A zero-padded text of `size` bytes that need not end in a zero.
    std::string text(std::size_t size) {
        const auto begin = bytes_.begin() + static_cast<std::ptrdiff_t>(at_);
        // "XRT" followed by a zero gives "XRT"; four bytes without a zero give all four.
        const auto end = std::find(begin, begin + static_cast<std::ptrdiff_t>(size), std::uint8_t{0});
        // Advances the full width whatever the text's length.
        at_ += size;
        return std::string(begin, end);
    }
    void skip(std::size_t size) { at_ += size; }
    bool finite() const { return finite_; }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t at_;
    bool finite_ = true;
};

// Field widths add up to 92 bytes. They are 4 for time, 4 for the car, 2 for flags, 2 for gear and
// player, 28 for seven floats, 8 for the lights, 12 for the pedals and 32 for the displays. The
// 96-byte form adds the id.
LiveDatagram decodeOutGauge(std::span<const std::uint8_t> bytes) {
    Reader in(bytes);
    OutGaugePacket packet;
    packet.time = in.u32();
    packet.car = in.text(4);
    packet.flags = in.u16();
    packet.gear = in.u8();
    packet.playerId = in.u8();
    packet.speed = in.f32();
    packet.rpm = in.f32();
    packet.turbo = in.f32();
    packet.engineTemperature = in.f32();
    packet.fuel = in.f32();
    packet.oilPressure = in.f32();
    packet.oilTemperature = in.f32();
    packet.dashLights = in.u32();
    packet.showLights = in.u32();
    packet.throttle = in.f32();
    packet.brake = in.f32();
    packet.clutch = in.f32();
    packet.display1 = in.text(16);
    packet.display2 = in.text(16);
    if (bytes.size() == kOutGaugeSizeWithId) packet.id = in.i32();
    if (!in.finite()) return DatagramRefusal::NotFinite;
    return packet;
}

// Sixty bytes, the size of the main block: five groups of three four-byte values.
OutSimMain readMain(Reader& in) {
    OutSimMain main;
    for (float& value : main.angularVelocity) value = in.f32();
    main.heading = in.f32();
    main.pitch = in.f32();
    main.roll = in.f32();
    for (float& value : main.acceleration) value = in.f32();
    for (float& value : main.velocity) value = in.f32();
    for (std::int32_t& value : main.position) value = in.i32();
    return main;
}

// Four bytes of time and the 60-byte main block make the 64-byte size.
LiveDatagram decodeOutSimPlain(std::span<const std::uint8_t> bytes) {
    Reader in(bytes);
    OutSimPacket packet;
    packet.time = in.u32();
    packet.main = readMain(in);
    if (bytes.size() == kOutSimPlainSizeWithId) packet.id = in.i32();
    if (!in.finite()) return DatagramRefusal::NotFinite;
    return packet;
}

// The caller must have matched the size to outSimOptionedSize(opts), with the header bit set.
// Blocks are read in kBlocks order. The distance and extra floats are read though nothing keeps
// them, so a non-finite value there still refuses the datagram.
LiveDatagram decodeOutSimOptioned(std::span<const std::uint8_t> bytes, std::uint32_t opts) {
    Reader in(bytes);
    OutSimPacket packet;
    in.skip(4);  // "LFST"
    if (opts & outsim_opts::Id) packet.id = in.i32();
    if (opts & outsim_opts::Time) packet.time = in.u32();
    if (opts & outsim_opts::Main) packet.main = readMain(in);
    if (opts & outsim_opts::Inputs) {
        OutSimInputs inputs;
        inputs.throttle = in.f32();
        inputs.brake = in.f32();
        inputs.inputSteer = in.f32();
        inputs.clutch = in.f32();
        inputs.handbrake = in.f32();
        packet.inputs = inputs;
    }
    if (opts & outsim_opts::Drive) {
        OutSimDrive drive;
        drive.gear = in.u8();
        // Three padding bytes fill the 12-byte drive block after the one-byte gear.
        in.skip(3);
        drive.engineAngularVelocity = in.f32();
        drive.maxTorqueAtVelocity = in.f32();
        packet.drive = drive;
    }
    if (opts & outsim_opts::Distance) {
        in.f32();
        in.f32();
    }
    // The wheels are of no use here; the extra block's steering torque is checked like every float.
    if (opts & outsim_opts::Wheels) in.skip(160);
    if (opts & outsim_opts::Extra) {
        in.f32();
        in.f32();
    }
    if (!in.finite()) return DatagramRefusal::NotFinite;
    return packet;
}

// Where the blocks Gearwick reads start; two option sets with the same places decode alike.
struct Places {
    // Byte offsets from the packet's start, header included; -1 when the block is absent.
    int id = -1;
    int time = -1;
    int main = -1;
    int inputs = -1;
    int drive = -1;
    bool operator==(const Places&) const = default;
};

// Adds block sizes in kBlocks order: 0x3D puts time at 4, main at 8, inputs at 68 and drive at 88,
// in 100 bytes.
Places placesOf(std::uint32_t opts) {
    Places places;
    int at = 0;
    for (const Block& block : kBlocks) {
        if (!(opts & block.bit)) continue;
        if (block.bit == outsim_opts::Id) places.id = at;
        if (block.bit == outsim_opts::Time) places.time = at;
        if (block.bit == outsim_opts::Main) places.main = at;
        if (block.bit == outsim_opts::Inputs) places.inputs = at;
        if (block.bit == outsim_opts::Drive) places.drive = at;
        at += static_cast<int>(block.size);
    }
    return places;
}

// The options an optioned packet of `size` bytes can have been sent with, when its size leaves no
// doubt where the blocks lie. ID and time are both 4 bytes: a packet with one of them reads as time.
std::optional<std::uint32_t> optsForSize(std::size_t size) {
    // Built on the first call from all 256 option sets that include the header, grouped by size.
    static const std::map<std::size_t, std::optional<std::uint32_t>> table = [] {
        std::map<std::size_t, std::vector<std::uint32_t>> candidates;
        for (std::uint32_t rest = 0; rest <= (outsim_opts::All >> 1); ++rest) {
            const std::uint32_t opts = outsim_opts::Header | (rest << 1);
            candidates[outSimOptionedSize(opts)].push_back(opts);
        }
        std::map<std::size_t, std::optional<std::uint32_t>> unique;
        for (const auto& [bytes, options] : candidates) {
            // Of ID and time alone, the time is the likelier and harmless either way.
            std::vector<std::uint32_t> kept;
            for (std::uint32_t opts : options) {
                // The swapped set always has the same size. So every set with ID but not time is
                // dropped and its time twin kept, which also leaves kept non-empty.
                if ((opts & outsim_opts::Id) && !(opts & outsim_opts::Time) &&
                    std::find(options.begin(), options.end(), (opts & ~outsim_opts::Id) | outsim_opts::Time) !=
                        options.end()) {
                    continue;
                }
                kept.push_back(opts);
            }
            const Places first = placesOf(kept.front());
            const bool agree = std::all_of(kept.begin(), kept.end(), [&](std::uint32_t opts) {
                Places places = placesOf(opts);
                // ID and time offsets are ignored; only main, inputs and drive must lie alike.
                places.id = first.id;
                places.time = first.time;
                return places == first;
            });
            // The kept set with the lowest value stands for its size, as sets were added in rising
            // order.
            unique[bytes] = agree ? std::optional<std::uint32_t>(kept.front()) : std::nullopt;
        }
        return unique;
    }();
    const auto found = table.find(size);
    // A size no set gives is absent and yields nothing too; the caller tells the two cases apart.
    return found == table.end() ? std::nullopt : found->second;
}

// Layouts that players set up for engine data, taken by their size before any other that size allows:
// Gearwick's own, then header-time-drive and the same with the main block or the inputs.
constexpr std::array<std::uint32_t, 4> kUsualOpts = {kGearwickOutSimOpts, 0x25, 0x2D, 0x35};

}  // namespace

// 0x3D gives 100 bytes; every bit set gives 280, kLiveDatagramLimit.
std::size_t outSimOptionedSize(std::uint32_t opts) {
    std::size_t size = 0;
    for (const Block& block : kBlocks)
        if (opts & block.bit) size += block.size;
    return size;
}

std::string_view refusalText(DatagramRefusal refusal) {
    switch (refusal) {
        case DatagramRefusal::WrongSize: return "a wrong size";
        case DatagramRefusal::NotFinite: return "a value that is no finite number";
        case DatagramRefusal::AmbiguousLayout: return "blocks its size does not tell apart";
    }
    // Reached only for a value outside the enum.
    return "a fault";
}

LiveDatagram decodeLiveDatagram(std::span<const std::uint8_t> bytes, std::optional<std::uint32_t> outSimOpts) {
    if (bytes.size() >= kOutSimHeader.size() &&
        std::equal(kOutSimHeader.begin(), kOutSimHeader.end(), bytes.begin(),
                   [](char expected, std::uint8_t got) { return static_cast<std::uint8_t>(expected) == got; })) {
        std::optional<std::uint32_t> opts;
        // The caller's options count only when they have the header bit; bits above All are masked
        // off.
        if (outSimOpts && (*outSimOpts & outsim_opts::Header)) {
            opts = *outSimOpts & outsim_opts::All;
            if (outSimOptionedSize(*opts) != bytes.size()) return DatagramRefusal::WrongSize;
        } else {
            // Nothing larger than every block together can be an optioned OutSim packet.
            if (bytes.size() > kLiveDatagramLimit) return DatagramRefusal::WrongSize;
            // The usual sets win their sizes: 20 bytes read as header-time-drive, even though
            // header, ID, time and distance give 20 too.
            for (std::uint32_t usual : kUsualOpts) {
                if (outSimOptionedSize(usual) == bytes.size()) {
                    opts = usual;
                    break;
                }
            }
            if (!opts) opts = optsForSize(bytes.size());
            if (!opts) {
                // A size no set of options gives is simply wrong; one that several give is ambiguous.
                for (std::uint32_t rest = 0; rest <= (outsim_opts::All >> 1); ++rest) {
                    if (outSimOptionedSize(outsim_opts::Header | (rest << 1)) == bytes.size())
                        return DatagramRefusal::AmbiguousLayout;
                }
                return DatagramRefusal::WrongSize;
            }
        }
        return decodeOutSimOptioned(bytes, *opts);
    }
    // Without the header only the four fixed sizes decode; a datagram starting with "LFST" never
    // reaches here.
    switch (bytes.size()) {
        case kOutGaugeSize:
        case kOutGaugeSizeWithId: return decodeOutGauge(bytes);
        case kOutSimPlainSize:
        case kOutSimPlainSizeWithId: return decodeOutSimPlain(bytes);
        default: return DatagramRefusal::WrongSize;
    }
}

}  // namespace gw
