#include "graph/live_data.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace gw {

namespace {

using Entry = const MapEntry MemoryMap::*;

constexpr std::array<Entry, 9> kLiveEntries = {
    &MemoryMap::SpeedOffset,    &MemoryMap::TorqueOffset,    &MemoryMap::EngineSpeedOffset,
    &MemoryMap::GearOffset,     &MemoryMap::GearRatioOffset, &MemoryMap::ThrottleOffset,
    &MemoryMap::RaceStartOffset, &MemoryMap::BrakeOffset,    &MemoryMap::RaceFinishedOffset,
};

// The car's live fields lie a few kilobytes apart behind two pointers. At a 10 ms interval each read
// of another process's memory is a system call, so the car is resolved once and its live span read
// in one piece; when that span cannot be read whole, each field is read on its own.
class CarReader {
public:
    explicit CarReader(const GameSession& session) : memory_(session.memory()), map_(session.map()) {
        // Offset 0 of the player's car: the car record itself.
        car_ = memory_.resolve(playerCarField(map_, session.place(), MapEntry{0}));
        if (!car_) return;
        std::uint32_t first = UINT32_MAX;
        std::uint32_t end = 0;
        for (Entry entry : kLiveEntries) {
            if (!(map_.*entry)) continue;
            first = std::min(first, *(map_.*entry));
            end = std::max(end, *(map_.*entry) + 4);
        }
        if (end <= first) return;
        block_.resize(end - first);
        if (memory_.readInto(GameLocation::absolute(static_cast<GameAddress>(*car_ + first)), block_)) {
            blockStart_ = first;
        } else {
            block_.clear();
        }
    }

    bool defines(Entry entry) const { return (map_.*entry).has_value(); }

    // A value that is no finite number reads as 0, like a failed read: it would be charted and shown.
    float readFloat(Entry entry) const {
        float value = 0.0f;
        if (const std::uint8_t* bytes = inBlock(entry, sizeof value)) {
            std::memcpy(&value, bytes, sizeof value);
        } else {
            value = memory_.readFloat(field(entry));
        }
        return std::isfinite(value) ? value : 0.0f;
    }

    std::uint8_t readByte(Entry entry) const {
        if (const std::uint8_t* bytes = inBlock(entry, 1)) return *bytes;
        return memory_.readByte(field(entry));
    }

private:
    GameLocation field(Entry entry) const {
        const MapEntry& offset = map_.*entry;
        if (!car_ || !offset) return GameLocation::invalid();
        return GameLocation::absolute(static_cast<GameAddress>(*car_ + *offset));
    }

    const std::uint8_t* inBlock(Entry entry, std::size_t size) const {
        const MapEntry& offset = map_.*entry;
        if (block_.empty() || !offset || *offset < blockStart_ || *offset - blockStart_ + size > block_.size()) {
            return nullptr;
        }
        return block_.data() + (*offset - blockStart_);
    }

    const GameMemory& memory_;
    const MemoryMap& map_;
    std::optional<GameAddress> car_;
    std::vector<std::uint8_t> block_;
    std::uint32_t blockStart_ = 0;
};

}  // namespace

LiveReading readLiveData(const GameSession& session) {
    const CarReader car(session);
    LiveReading reading;
    reading.speed = car.readFloat(&MemoryMap::SpeedOffset);
    reading.torque = car.readFloat(&MemoryMap::TorqueOffset);
    reading.engineSpeed = car.readFloat(&MemoryMap::EngineSpeedOffset);
    if (car.defines(&MemoryMap::GearOffset)) reading.gearByte = car.readByte(&MemoryMap::GearOffset);
    reading.gearRatio = car.readFloat(&MemoryMap::GearRatioOffset);
    reading.throttle = car.readByte(&MemoryMap::ThrottleOffset);
    reading.raceStart = car.readByte(&MemoryMap::RaceStartOffset);
    reading.brake = car.readByte(&MemoryMap::BrakeOffset);
    reading.raceFinished = car.readByte(&MemoryMap::RaceFinishedOffset);
    return reading;
}

namespace {

// A pedal pressed at least this far counts as pressed, as the game's own pedal bytes do.
constexpr float kPedalPressed = 0.05f;

std::optional<std::uint8_t> streamGear(const OutSimPacket* outSim, const OutGaugePacket* outGauge) {
    // Both streams count 0 reverse, 1 neutral, 2 first: the game's gear byte.
    if (outSim && outSim->drive) return outSim->drive->gear;
    if (outGauge) return outGauge->gear;
    return std::nullopt;
}

}  // namespace

LiveReading readStreamData(const OutSimPacket* outSim, const OutGaugePacket* outGauge) {
    LiveReading reading;
    if (outSim && outSim->main) {
        const auto& v = outSim->main->velocity;
        reading.speed = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    } else if (outGauge) {
        reading.speed = outGauge->speed;
    }
    if (outSim && outSim->drive) {
        reading.engineSpeed = outSim->drive->engineAngularVelocity;
        reading.torque = outSim->drive->maxTorqueAtVelocity;
    } else if (outGauge) {
        reading.engineSpeed = outGauge->rpm / kRpmPerRadianPerSecond;
    }
    reading.gearByte = streamGear(outSim, outGauge);
    float throttle = 0.0f;
    float brake = 0.0f;
    if (outSim && outSim->inputs) {
        throttle = outSim->inputs->throttle;
        brake = outSim->inputs->brake;
    } else if (outGauge) {
        throttle = outGauge->throttle;
        brake = outGauge->brake;
    }
    reading.throttle = throttle >= kPedalPressed ? 1 : 0;
    reading.brake = brake >= kPedalPressed ? 2 : 0;
    // Finite floats can still make a speed beyond the float range.
    if (!std::isfinite(reading.speed)) reading.speed = 0.0f;
    return reading;
}

void fillFromStreams(LiveReading& reading, const OutSimPacket* outSim, const OutGaugePacket* outGauge) {
    if (!reading.gearByte) reading.gearByte = streamGear(outSim, outGauge);
}

LiveValues showLiveData(GraphFields& fields, const LiveReading& reading) {
    // A value too large for its unit shows as the failure value too.
    const auto shown = [](float value) { return static_cast<double>(std::isfinite(value) ? value : 0.0f); };
    fields.veSpeed.setValue(shown(reading.speed * kKmhPerMetrePerSecond));
    fields.veTorque.setValue(static_cast<double>(reading.torque));
    fields.veRPM.setValue(shown(reading.engineSpeed * kRpmPerRadianPerSecond));
    fields.veGraphGearRatio.setValue(static_cast<double>(reading.gearRatio));

    LiveValues values;
    if (reading.gearByte) {
        values.gear = static_cast<int>(*reading.gearByte) - 1;
        fields.veGear.setValue(*values.gear);
        fields.veGear.setEnabled(true);
    } else {
        fields.veGear.setEnabled(false);
    }
    values.speed = static_cast<float>(fields.veSpeed.value());
    values.torque = static_cast<float>(fields.veTorque.value());
    values.rpm = static_cast<float>(fields.veRPM.value());
    values.gearRatio = static_cast<float>(fields.veGraphGearRatio.value());
    values.throttlePressed = reading.throttle != 0;
    values.raceStarted = reading.raceStart >= 2;
    values.brakePressed = reading.brake >= 2;
    values.raceFinished = reading.raceFinished == 1;
    return values;
}

}  // namespace gw
