// OutGauge and OutSim datagrams built byte by byte as the game lays them out, for tests, fuzz seeds and
// benchmarks.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "game/live_packets.h"

namespace gw::testing {

class DatagramWriter {
public:
    DatagramWriter& u8(std::uint8_t value) {
        bytes.push_back(value);
        return *this;
    }
    DatagramWriter& u16(std::uint16_t value) { return u8(static_cast<std::uint8_t>(value)).u8(static_cast<std::uint8_t>(value >> 8)); }
    DatagramWriter& u32(std::uint32_t value) {
        for (int i = 0; i < 4; ++i) u8(static_cast<std::uint8_t>(value >> (8 * i)));
        return *this;
    }
    DatagramWriter& f32(float value) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        return u32(bits);
    }
    DatagramWriter& text(std::string_view value, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i) u8(i < value.size() ? static_cast<std::uint8_t>(value[i]) : 0);
        return *this;
    }
    std::vector<std::uint8_t> bytes;
};

struct StreamCar {
    float speed = 20.0f;         // m/s, along X
    float engineSpeed = 500.0f;  // rad/s
    float torque = 180.0f;       // N·m
    std::uint8_t gear = 5;       // 0 reverse, 1 neutral, 2 first
    float throttle = 1.0f;
    float brake = 0.0f;
};

// An OutSim packet with the blocks of `opts` (the header included when it has 0x1).
inline std::vector<std::uint8_t> outSimDatagram(std::uint32_t opts, const StreamCar& car = {}) {
    DatagramWriter out;
    if (opts & outsim_opts::Header) out.text("LFST", 4);
    if (opts & outsim_opts::Id) out.u32(7);
    if (opts & outsim_opts::Time) out.u32(123456);
    if (opts & outsim_opts::Main) {
        for (int i = 0; i < 6; ++i) out.f32(0.0f);  // angular velocity, heading, pitch, roll
        for (int i = 0; i < 3; ++i) out.f32(0.0f);  // acceleration
        out.f32(car.speed).f32(0.0f).f32(0.0f);
        for (int i = 0; i < 3; ++i) out.u32(65536);
    }
    if (opts & outsim_opts::Inputs) out.f32(car.throttle).f32(car.brake).f32(0.0f).f32(0.0f).f32(0.0f);
    if (opts & outsim_opts::Drive) out.u8(car.gear).u8(0).u8(0).u8(0).f32(car.engineSpeed).f32(car.torque);
    if (opts & outsim_opts::Distance) out.f32(100.0f).f32(100.0f);
    if (opts & outsim_opts::Wheels)
        for (int i = 0; i < 40; ++i) out.f32(0.0f);
    if (opts & outsim_opts::Extra) out.f32(0.5f).f32(0.0f);
    return out.bytes;
}

// The plain OutSim packet of releases before options: time and the main block (and an ID).
inline std::vector<std::uint8_t> plainOutSimDatagram(const StreamCar& car = {}, bool withId = false) {
    auto bytes = outSimDatagram(outsim_opts::Time | outsim_opts::Main, car);
    if (withId) bytes.insert(bytes.end(), {9, 0, 0, 0});
    return bytes;
}

inline std::vector<std::uint8_t> outGaugeDatagram(const StreamCar& car = {}, bool withId = false) {
    DatagramWriter out;
    out.u32(1000).text("XRT", 4).u16(0xC000).u8(car.gear).u8(1);
    out.f32(car.speed).f32(car.engineSpeed * 9.5493f).f32(0.0f).f32(90.0f).f32(0.5f).f32(4.0f).f32(100.0f);
    out.u32(0).u32(0).f32(car.throttle).f32(car.brake).f32(0.0f);
    out.text("display one", 16).text("display two", 16);
    if (withId) out.u32(42);
    return out.bytes;
}

}  // namespace gw::testing
