// The 48-byte position block of a car as the stand-in game keeps it: X, Y and Z as signed 32-bit fixed
// point (65536 to the metre), then the car's orientation as a 3 x 3 matrix of Singles (right, forward
// and up vectors). The car drives round a circle, so it never leaves the patch of track it starts on.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace gw::sim {

inline constexpr std::size_t kCarPositionSize = 48;
using CarPositionBytes = std::array<std::uint8_t, kCarPositionSize>;

inline constexpr double kFixedPointPerMetre = 65536.0;
// The circle the stand-in car drives: tight enough that a car placed anywhere on the start grid keeps X
// between -250 m and -5 m, where the upper two bytes of X are never zero.
inline constexpr double kCircleRadiusMetres = 25.0;

struct CarPose {
    double x = 0.0;  // metres
    double y = 0.0;
    double z = 0.0;
    double heading = 0.0;  // radians, anticlockwise from +Y
};

// Where a car of car-list slot `slot` stands when the game starts.
CarPose gridPose(int slot);

// X never starts with a zero byte: the positions file counts a slot whose first four bytes hold a zero
// as empty, so a zero in the two low bytes of X is moved to the next 1/65536 m.
CarPositionBytes encodeCarPosition(const CarPose& pose);
CarPose decodeCarPosition(const CarPositionBytes& bytes);

// The pose after driving `metres` forward along the circle (turning left).
CarPose driven(const CarPose& pose, double metres);

// "X -110.52  Y 83.10  Z 1.52 m"
std::string poseText(const CarPose& pose);

}  // namespace gw::sim
