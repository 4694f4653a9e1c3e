/*
 * Turns a LiveView into OutGauge and OutSim datagrams and sends them on schedule. Writer appends
 * values least significant byte first, and the encoders write fields in packet order, with fixed
 * values for what the drive model lacks. LiveStreams keeps one Stream per kind: request starts,
 * replaces or stops it for a program, and forget clears a program's streams. tick, called
 * repeatedly, sends each stream whose next time has come and lets send move that time on.
 */
#include "sim/live_streams.h"

#include "sim/insim_packets.h"
#include "sim/stand_in_car.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace gw::sim {
namespace {

constexpr std::uint16_t OG_KM = 16384;
constexpr std::uint16_t OG_BAR = 32768;
// Written as the vertical load of every wheel.
constexpr float kVerticalLoad = 2900.0F;

class Writer {
public:
    void u8(std::uint8_t value) { bytes_.push_back(value); }
    void u16(std::uint16_t value) {
        u8(static_cast<std::uint8_t>(value & 0xFF));
        u8(static_cast<std::uint8_t>(value >> 8));
    }
    void u32(std::uint32_t value) {
        for (int i = 0; i < 4; ++i) u8(static_cast<std::uint8_t>(value >> (8 * i)));
    }
    void i32(std::int32_t value) { u32(static_cast<std::uint32_t>(value)); }
    // The float's bits go out whole as a u32, in the same byte order as the integers.
    void f32(float value) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        u32(bits);
    }
    void text(const std::string& value, std::size_t field) {
        // Pads with zeros to exactly `field` bytes and drops what does not fit: "XRG" in 4 bytes
        // gives X, R, G, 0, and a 4-character name leaves no zero.
        for (std::size_t i = 0; i < field; ++i) u8(i < value.size() ? static_cast<std::uint8_t>(value[i]) : 0);
    }
    // Hands the bytes over by move.
    std::vector<std::uint8_t> take() { return std::move(bytes_); }

private:
    std::vector<std::uint8_t> bytes_;
};

// Maps 0..255 to 0..1: 255 gives 1.0, 128 about 0.502.
float pedal(std::uint8_t value) { return static_cast<float>(value) / 255.0F; }
// 0 reverse, 1 neutral, 2 first gear.
std::uint8_t gaugeGear(int gear) { return static_cast<std::uint8_t>(std::max(0, gear + 1)); }
// Speed divided by half of kWheelDiameter, the wheel's radius.
float wheelSpeed(float speed) { return speed / (kWheelDiameter / 2.0F); }

// The car drives a circle to the left: forward along its heading, turning at speed / radius.
void mainBlock(Writer& w, const LiveView& v) {
    const double heading = v.pose.heading;
    const double speed = v.sample.speed;
    // Forward is (-sin h, cos h): heading 0 points along +Y, heading π/2 along -X.
    const double forwardX = -std::sin(heading);
    const double forwardY = std::cos(heading);
    // The yaw rate of the circle at this speed, written as the third angular velocity.
    const double turnRate = speed / kCircleRadiusMetres;
    const double sideways = speed * turnRate;  // towards the centre, to the car's left
    w.f32(0.0F);
    w.f32(0.0F);
    w.f32(static_cast<float>(turnRate));
    w.f32(static_cast<float>(heading));
    w.f32(0.0F);  // pitch
    w.f32(0.0F);  // roll
    // Left of forward (fx, fy) is (-fy, fx), scaled by speed × turnRate, i.e. speed² / radius; at
    // heading 0 the acceleration is (-sideways, 0).
    w.f32(static_cast<float>(-forwardY * sideways));
    w.f32(static_cast<float>(forwardX * sideways));
    w.f32(0.0F);
    w.f32(static_cast<float>(forwardX * speed));
    w.f32(static_cast<float>(forwardY * speed));
    w.f32(0.0F);
    // Position as 32-bit fixed point: metres times kFixedPointPerMetre, rounded to nearest.
    for (const double metres : {v.pose.x, v.pose.y, v.pose.z})
        w.i32(static_cast<std::int32_t>(std::lround(metres * kFixedPointPerMetre)));
}

}  // namespace

// The body is 92 bytes: 12 for time, car, flags, gear and PLID, seven floats, two 32-bit light
// masks, three pedals and two 16-byte empty strings. A non-zero id appends four more, making 96.
std::vector<std::uint8_t> encodeOutGauge(const LiveView& v, std::int32_t id) {
    Writer w;
    w.u32(v.timeMs);
    w.text(v.car, 4);
    w.u16(OG_KM | OG_BAR);
    w.u8(gaugeGear(v.sample.gear));
    w.u8(1);  // PLID
    w.f32(v.sample.speed);
    // engineSpeed scaled by kRpmFactor.
    w.f32(v.sample.engineSpeed * kRpmFactor);
    w.f32(0.0F);    // turbo
    w.f32(90.0F);   // engine temperature
    w.f32(0.5F);    // fuel
    w.f32(4.0F);    // oil pressure
    w.f32(95.0F);   // oil temperature
    w.u32(0x3FF);   // dash lights it has
    w.u32(0);       // dash lights on
    w.f32(pedal(v.sample.throttle));
    w.f32(pedal(v.sample.brake));
    w.f32(0.0F);  // clutch
    w.text("", 16);
    w.text("", 16);
    std::vector<std::uint8_t> bytes = w.take();
    if (id != 0) {
        Writer tail;
        tail.i32(id);
        const auto more = tail.take();
        bytes.insert(bytes.end(), more.begin(), more.end());
    }
    return bytes;
}

// With options 0: time, the 60-byte main block and a non-zero id, so 64 or 68 bytes. Otherwise
// each chosen block in bit order, and OSO_ID writes the id even when it is 0.
std::vector<std::uint8_t> encodeOutSim(const LiveView& v, std::uint32_t options, std::int32_t id) {
    Writer w;
    if (options == 0) {
        w.u32(v.timeMs);
        mainBlock(w, v);
        if (id != 0) w.i32(id);
        return w.take();
    }
    // The four letters with no terminator.
    if ((options & OSO_HEADER) != 0) w.text("LFST", 4);
    if ((options & OSO_ID) != 0) w.i32(id);
    if ((options & OSO_TIME) != 0) w.u32(v.timeMs);
    if ((options & OSO_MAIN) != 0) mainBlock(w, v);
    if ((options & OSO_INPUTS) != 0) {
        w.f32(pedal(v.sample.throttle));
        w.f32(pedal(v.sample.brake));
        w.f32(0.0F);  // steering input
        w.f32(0.0F);  // clutch
        w.f32(0.0F);  // handbrake
    }
    if ((options & OSO_DRIVE) != 0) {
        w.u8(gaugeGear(v.sample.gear));
        w.u8(0);
        w.u8(0);
        w.u8(0);
        w.f32(v.sample.engineSpeed);
        w.f32(v.maxTorque);
    }
    if ((options & OSO_DISTANCE) != 0) {
        w.f32(0.0F);
        w.f32(0.0F);
    }
    if ((options & OSO_WHEELS) != 0) {
        // Each wheel block is 40 bytes, 160 for all four.
        for (int wheel = 0; wheel < 4; ++wheel) {
            w.f32(0.05F);  // suspension deflection
            w.f32(0.0F);   // steer
            w.f32(0.0F);   // X force
            w.f32(0.0F);   // Y force
            w.f32(kVerticalLoad);
            w.f32(wheelSpeed(v.sample.speed));
            w.f32(0.0F);  // lean relative to the road
            w.u8(20);     // air temperature
            w.u8(0);      // slip fraction
            w.u8(1);      // touching the ground
            w.u8(0);
            w.f32(0.0F);  // slip ratio
            w.f32(0.0F);  // tangent of the slip angle
        }
    }
    if ((options & OSO_EXTRA) != 0) {
        w.f32(0.0F);  // steering torque
        w.f32(0.0F);
    }
    return w.take();
}

std::string LiveStreams::request(std::uint8_t stream, std::uint32_t interval, std::uint16_t port, int owner,
                                 Clock::time_point now) {
    // Any stream other than SMALL_SSP is taken for OutGauge.
    Stream& target = stream == insim::SMALL_SSP ? outSim_ : outGauge_;
    const char* name = stream == insim::SMALL_SSP ? "OutSim" : "OutGauge";
    if (interval == 0) {
        // Only the holder can stop a stream; a stop from another program leaves it running.
        if (target.owner == owner) target = {};
        return {};
    }
    // The stream is left as it was.
    if (port == 0) return std::string(name) + " asked for by a program whose IS_ISI gave no UDP port: nothing is sent";
    // Replaces any holder; next is now, so it sends on the first on-track tick.
    target = {interval, port, owner, now};
    return {};
}

void LiveStreams::forget(int owner) {
    for (Stream* stream : {&outSim_, &outGauge_})
        if (stream->owner == owner) *stream = {};
}

void LiveStreams::tick(Clock::time_point now, const LiveView& view) {
    // Off track nothing is sent and next stays put, so streams that fell due meanwhile send as
    // soon as the car is back.
    if (!view.onTrack) return;
    if (outGauge_.interval != 0 && now >= outGauge_.next) send(outGauge_, now, encodeOutGauge(view, settings_.outGaugeId));
    if (outSim_.interval != 0 && now >= outSim_.next)
        send(outSim_, now, encodeOutSim(view, settings_.outSimOptions, settings_.outSimId));
}

void LiveStreams::send(Stream& stream, Clock::time_point now, const std::vector<std::uint8_t>& datagram) {
    // Without a sender the schedule still advances. With an interval of 10 (100 ms), due at t and
    // ticked at t + 250, next becomes t + 250 rather than t + 100, so one send follows instead of
    // a run of catch-up sends.
    if (sender_) sender_->sendTo(stream.port, datagram);
    // From the time it was due, so the rate holds; a late tick does not send twice.
    stream.next = std::max(stream.next + std::chrono::milliseconds(10) * stream.interval, now);
}

}  // namespace gw::sim
