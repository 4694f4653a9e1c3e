// The game's two live-data datagrams, OutGauge (the dashboard) and OutSim (the car's motion and, with
// its options, inputs and the engine's drive data), decoded from the bytes the game sends. A datagram
// of a size neither has, or carrying a float that is no finite number, is refused whole: nothing of it
// reaches a chart or a field.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace gw {

inline constexpr std::size_t kOutGaugeSize = 92;
inline constexpr std::size_t kOutGaugeSizeWithId = 96;
inline constexpr std::size_t kOutSimPlainSize = 64;
inline constexpr std::size_t kOutSimPlainSizeWithId = 68;
// The largest datagram either stream sends: every OutSim block chosen.
inline constexpr std::size_t kLiveDatagramLimit = 280;

struct OutGaugePacket {
    std::uint32_t time = 0;  // ms
    std::string car;         // up to 4 bytes
    std::uint16_t flags = 0;
    std::uint8_t gear = 0;  // 0 reverse, 1 neutral, 2 first ...
    std::uint8_t playerId = 0;
    float speed = 0.0f;  // m/s
    float rpm = 0.0f;
    float turbo = 0.0f;  // bar
    float engineTemperature = 0.0f;
    float fuel = 0.0f;
    float oilPressure = 0.0f;
    float oilTemperature = 0.0f;
    std::uint32_t dashLights = 0;
    std::uint32_t showLights = 0;
    float throttle = 0.0f;  // 0 to 1
    float brake = 0.0f;
    float clutch = 0.0f;
    std::string display1;
    std::string display2;
    std::optional<std::int32_t> id;
};

struct OutSimMain {
    std::array<float, 3> angularVelocity{};
    float heading = 0.0f;
    float pitch = 0.0f;
    float roll = 0.0f;
    std::array<float, 3> acceleration{};  // m/s²
    std::array<float, 3> velocity{};      // m/s
    std::array<std::int32_t, 3> position{};  // 65536 = 1 m
};

struct OutSimInputs {
    float throttle = 0.0f;  // 0 to 1
    float brake = 0.0f;
    float inputSteer = 0.0f;
    float clutch = 0.0f;
    float handbrake = 0.0f;
};

struct OutSimDrive {
    std::uint8_t gear = 0;  // 0 reverse, 1 neutral, 2 first ...
    float engineAngularVelocity = 0.0f;  // rad/s
    float maxTorqueAtVelocity = 0.0f;    // N·m at full throttle at that engine speed
};

struct OutSimPacket {
    std::optional<std::int32_t> id;
    std::optional<std::uint32_t> time;
    std::optional<OutSimMain> main;
    std::optional<OutSimInputs> inputs;
    std::optional<OutSimDrive> drive;
};

// The blocks of an optioned OutSim packet (the cfg.txt line "OutSim Opts", hexadecimal), in the order
// they follow one another.
namespace outsim_opts {
inline constexpr std::uint32_t Header = 0x1;  // "LFST"
inline constexpr std::uint32_t Id = 0x2;
inline constexpr std::uint32_t Time = 0x4;
inline constexpr std::uint32_t Main = 0x8;
inline constexpr std::uint32_t Inputs = 0x10;
inline constexpr std::uint32_t Drive = 0x20;
inline constexpr std::uint32_t Distance = 0x40;
inline constexpr std::uint32_t Wheels = 0x80;
inline constexpr std::uint32_t Extra = 0x100;
inline constexpr std::uint32_t All = 0x1FF;
}  // namespace outsim_opts

// The options Gearwick asks for: header, time, main block, inputs and drive data.
inline constexpr std::uint32_t kGearwickOutSimOpts = 0x3D;

// The size of an optioned packet with `opts`.
std::size_t outSimOptionedSize(std::uint32_t opts);

enum class DatagramRefusal : std::uint8_t {
    WrongSize,       // no size either stream sends, or not the size its options give
    NotFinite,       // a float is NaN or infinite
    AmbiguousLayout, // an optioned OutSim packet whose blocks its size does not tell apart
};

// "a wrong size" and the like, for a diagnostic line.
std::string_view refusalText(DatagramRefusal refusal);

using LiveDatagram = std::variant<OutGaugePacket, OutSimPacket, DatagramRefusal>;

// Decodes one datagram of either stream. `outSimOpts` is what the game's cfg.txt sets, when known: an
// optioned packet must then have that layout; when unknown, its size must tell where its blocks lie.
LiveDatagram decodeLiveDatagram(std::span<const std::uint8_t> bytes,
                                std::optional<std::uint32_t> outSimOpts = std::nullopt);

}  // namespace gw
