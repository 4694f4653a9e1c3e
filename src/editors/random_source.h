// The program's pseudo-random generator, behind a seam so tests can script the numbers it draws.
#pragma once

#include <cstdint>
#include <random>

namespace gw {

class RandomSource {
public:
    virtual ~RandomSource() = default;
    // A uniform draw from 0 to bound - 1; bound is at least 1.
    virtual std::uint32_t below(std::uint32_t bound) = 0;
};

// Seeded once, from the clock when the program starts or from a fixed seed in tests.
class SeededRandom final : public RandomSource {
public:
    explicit SeededRandom(std::uint64_t seed) : engine_(seed) {}
    // Seeded from the system clock.
    static std::uint64_t clockSeed();

    std::uint32_t below(std::uint32_t bound) override;

private:
    std::mt19937_64 engine_;
};

}  // namespace gw
