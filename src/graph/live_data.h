// The player's car as the graph sees it: the raw values read once per sample, and their conversion into
// the live-data fields, whose shown values every later step of the sample uses.
#pragma once

#include <cstdint>
#include <optional>

#include "fields/graph_fields.h"
#include "game/game_session.h"
#include "game/live_packets.h"

namespace gw {

// Road speed m/s -> km/h and engine speed rad/s -> RPM, as the game's own Singles.
inline constexpr float kKmhPerMetrePerSecond = 3.6f;
inline constexpr float kRpmPerRadianPerSecond = 9.5493f;

struct LiveReading {
    float speed = 0.0f;        // m/s
    float torque = 0.0f;       // Nm
    float engineSpeed = 0.0f;  // rad/s
    // The engaged gear plus one; none when the release has no gear field.
    std::optional<std::uint8_t> gearByte;
    float gearRatio = 0.0f;
    std::uint8_t throttle = 0;
    std::uint8_t raceStart = 0;
    std::uint8_t brake = 0;
    std::uint8_t raceFinished = 0;
};

// The values as the fields show them, narrowed to Single for the graph's arithmetic.
struct LiveValues {
    float speed = 0.0f;  // km/h
    float torque = 0.0f;
    float rpm = 0.0f;
    std::optional<int> gear;  // -1 reverse, 0 neutral; none without a gear source
    float gearRatio = 0.0f;
    bool throttlePressed = false;
    bool raceStarted = false;
    bool brakePressed = false;
    bool raceFinished = false;
};

// Reads every live value of the player's car; unreadable values give 0 like any failed read.
LiveReading readLiveData(const GameSession& session);

// The same values from the game's UDP streams: engine speed, torque and gear from OutSim's drive block
// (torque is the full-throttle torque at that engine speed), the pedals from its inputs and the road
// speed from its velocity; OutGauge fills in what OutSim lacks (speed, engine speed, gear, pedals).
// The streams tell nothing of the race start or finish: those read 0. Either packet may be null.
LiveReading readStreamData(const OutSimPacket* outSim, const OutGaugePacket* outGauge);

// What the memory map of the running release cannot give, taken from the streams (the gear on a 0.6
// release).
void fillFromStreams(LiveReading& reading, const OutSimPacket* outSim, const OutGaugePacket* outGauge);

// Shows the reading in `veSpeed`, `veTorque`, `veRPM`, `veGear`, `veGraphGearRatio` and returns the
// shown values. Without a gear source `veGear` is disabled (unknown) rather than showing a made-up gear.
LiveValues showLiveData(GraphFields& fields, const LiveReading& reading);

}  // namespace gw
