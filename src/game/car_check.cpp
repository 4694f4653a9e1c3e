/*
 * Judges whether an address holds a car: carObjectSpan gives the byte range the map's fields
 * reach, and implausibleCar reads that range in one piece and tests the engine fields that fall
 * inside it against the values a car holds, returning a sentence that names the address and the
 * first field that failed.
 */
#include "game/car_check.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

namespace gw {
namespace {

// Engine speeds are radians per second. The engine page takes up to 99,000 rpm; no value it writes may
// make the car it has just written look like no car.
constexpr float kFastestEngine = 11000.0F;
constexpr std::uint8_t kTurboFlagOff = 12;
constexpr std::uint8_t kTurboFlagOn = 13;
constexpr std::uint8_t kLastEngineType = 2;

std::string hexAddress(GameAddress address) {
    char text[12];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(address));
    return text;
}

std::string hexByte(std::uint8_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(value));
    return text;
}

std::string number(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

}  // namespace

std::size_t carObjectSpan(const MemoryMap& map) {
    std::size_t span = 0;
    const auto reach = [&span](const MapEntry& field, std::size_t size) {
        // Fields the map leaves out do not widen the span; a car position at offset 0x100, for
        // example, makes it reach at least 0x100 + 48 = 0x130.
        if (field) span = std::max<std::size_t>(span, std::size_t{*field} + size);
    };
    for (const MapEntry& slot : map.TyreColourOffsets) reach(slot, 3);
    reach(map.WheelBlockPointerOffset, 4);
    reach(map.DrivetrainOffset, 1);
    reach(map.GearOffset, 1);
    reach(map.FinalDriveOffset, 4);
    reach(map.FuelLeftOffset, 4);
    reach(map.EngineHealthOffset, 4);
    reach(map.CarPositionOffset, 48);
    reach(map.CarPlateOffset, 8);
    return span;
}

std::optional<std::string> implausibleCar(ProcessMemory& memory, const MemoryMap& map, GameAddress car) {
    const std::string noCar = hexAddress(car) + " is no car of the game: ";
    const std::size_t span = carObjectSpan(map);
    // With no field mapped there is nothing to hold against the object, so it passes.
    if (span == 0) return std::nullopt;
    if (std::uint64_t{car} + span > 0x100000000ULL) return noCar + "it would end beyond the game's memory";
    // Only a definite no rejects; an unknown answer goes on to the read.
    if (memory.writableData(car, span) == false) return noCar + "it does not lie in the game's writable memory";
    std::vector<std::uint8_t> object(span);
    if (!memory.read(car, object))
        return noCar + "its " + std::to_string(span) + " bytes cannot all be read";
    // byteAt and floatAt index the local copy without a bounds check, so each call below comes
    // only after inside() has passed for that field.
    const auto byteAt = [&](const MapEntry& field) { return object[*field]; };
    const auto floatAt = [&](const MapEntry& field) {
        float value = 0;
        std::memcpy(&value, object.data() + *field, sizeof value);
        return value;
    };
    const auto inside = [span](const MapEntry& field, std::size_t size) {
        return field && std::size_t{*field} + size <= span;
    };
    // The engine fields do not count toward the span, so each is checked only when it lies inside
    // the bytes read; one reaching past the end is skipped, not refused.
    if (inside(map.TurboFlagOffset, 1)) {
        const std::uint8_t turbo = byteAt(map.TurboFlagOffset);
        if (turbo != kTurboFlagOff && turbo != kTurboFlagOn)
            return noCar + "its turbo flag reads " + hexByte(turbo) + ", not 12 or 13";
    }
    if (inside(map.EngineTypeOffset, 1) && byteAt(map.EngineTypeOffset) > kLastEngineType)
        return noCar + "its engine type reads " + hexByte(byteAt(map.EngineTypeOffset)) + ", not 0 to 2";
    const auto speed = [&](const MapEntry& field, std::string_view name) -> std::optional<std::string> {
        if (!inside(field, 4)) return std::nullopt;
        const float value = floatAt(field);
        if (!std::isfinite(value)) return noCar + "its " + std::string(name) + " is no number";
        // 99,000 rpm is 99000 × 2π / 60 ≈ 10,367 rad/s, so the 11,000 rad/s limit keeps every
        // value the engine page writes inside.
        if (value < 0 || value > kFastestEngine)
            return noCar + "its " + std::string(name) + " reads " + number(value) + " rad/s, not 0 to " +
                   number(kFastestEngine);
        return std::nullopt;
    };
    if (auto why = speed(map.RedlineOffset, "redline")) return why;
    if (auto why = speed(map.IdleOffset, "idle speed")) return why;
    return std::nullopt;
}

}  // namespace gw
