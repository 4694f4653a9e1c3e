/*
 * Converts between a car pose and its 48-byte position block, and moves a pose along a circle.
 * Encoding stores X, Y and Z as little-endian signed fixed point, followed from byte 12 by a
 * rotation matrix of floats built from the heading alone. Decoding reverses this and recovers the
 * heading from the first matrix row. driven and poseText work on poses only and never touch the
 * bytes.
 */
#include "sim/car_position.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <limits>

namespace gw::sim {
namespace {

void putU32(CarPositionBytes& bytes, std::size_t at, std::uint32_t value) {
    // Puts the least significant byte first, whatever the host's byte order.
    for (std::size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t getU32(const CarPositionBytes& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) value |= static_cast<std::uint32_t>(bytes[at + i]) << (8 * i);
    return value;
}

std::uint32_t fixedPoint(double metres) {
    // Multiplies metres by 65536, rounds, and clamps to the int32 range, so huge values saturate.
    // For example, 1.5 m becomes 98304, and 1e6 m clamps to 2147483647.
    const double raw = std::clamp(std::round(metres * kFixedPointPerMetre),
                                  static_cast<double>(std::numeric_limits<std::int32_t>::min()),
                                  static_cast<double>(std::numeric_limits<std::int32_t>::max()));
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(raw));
}

// Reads the bits back as signed, so 0xFFFF0000 is -1 m.
double metresOf(std::uint32_t fixed) { return static_cast<double>(static_cast<std::int32_t>(fixed)) / kFixedPointPerMetre; }

void putFloat(CarPositionBytes& bytes, std::size_t at, double value) {
    putU32(bytes, at, std::bit_cast<std::uint32_t>(static_cast<float>(value)));
}

double getFloat(const CarPositionBytes& bytes, std::size_t at) {
    return static_cast<double>(std::bit_cast<float>(getU32(bytes, at)));
}

constexpr std::size_t kMatrixStart = 12;

}  // namespace

CarPose gridPose(int slot) {
    const double s = static_cast<double>(slot);
    // Each later slot stands 2.9 m further toward -X and 6.5 m further toward -Y, and is turned
    // 0.05 rad more.
    return {-(103.4187 + 2.9 * s), 84.2391 - 6.5 * s, 1.5273, 0.6109 + 0.05 * s};
}

CarPositionBytes encodeCarPosition(const CarPose& pose) {
    CarPositionBytes bytes{};
    putU32(bytes, 0, fixedPoint(pose.x));
    for (std::size_t i = 0; i < 2; ++i)
        if (bytes[i] == 0) bytes[i] = 1;
    putU32(bytes, 4, fixedPoint(pose.y));
    putU32(bytes, 8, fixedPoint(pose.z));
    const double c = std::cos(pose.heading);
    const double s = std::sin(pose.heading);
    // Rows of a rotation about Z by the heading: (cos, sin, 0), then (-sin, cos, 0), then the up
    // row (0, 0, 1).
    const std::array<double, 9> matrix = {c, s, 0.0, -s, c, 0.0, 0.0, 0.0, 1.0};
    for (std::size_t i = 0; i < matrix.size(); ++i) putFloat(bytes, kMatrixStart + 4 * i, matrix[i]);
    return bytes;
}

CarPose decodeCarPosition(const CarPositionBytes& bytes) {
    CarPose pose;
    pose.x = metresOf(getU32(bytes, 0));
    pose.y = metresOf(getU32(bytes, 4));
    pose.z = metresOf(getU32(bytes, 8));
    // The right vector's direction; a matrix of zeros (a block someone cleared) faces +Y.
    pose.heading = std::atan2(getFloat(bytes, kMatrixStart + 4), getFloat(bytes, kMatrixStart));
    return pose;
}

CarPose driven(const CarPose& pose, double metres) {
    // Along the arc: the chord leaves at half the turn.
    const double turn = metres / kCircleRadiusMetres;
    const double chordHeading = pose.heading + turn / 2.0;
    // The chord is 2r·sin(turn/2). With r at 25 m, driving 25 m turns 1 rad and moves the car
    // about 23.97 m in a straight line.
    const double chord = 2.0 * kCircleRadiusMetres * std::sin(turn / 2.0);
    CarPose next = pose;
    // The heading is measured anticlockwise from +Y, so the forward direction is (-sin, cos).
    next.x -= chord * std::sin(chordHeading);
    next.y += chord * std::cos(chordHeading);
    // remainder keeps the heading between -π and π.
    next.heading = std::remainder(pose.heading + turn, 2.0 * std::acos(-1.0));
    return next;
}

std::string poseText(const CarPose& pose) {
    char text[96];
    std::snprintf(text, sizeof text, "X %.2f  Y %.2f  Z %.2f m", pose.x, pose.y, pose.z);
    return text;
}

}  // namespace gw::sim
