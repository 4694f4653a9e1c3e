/*
 * Seeds a 64-bit Mersenne Twister from the system clock's tick count and draws uniform integers
 * from 0 to bound - 1.
 */
#include "editors/random_source.h"

#include <chrono>

namespace gw {

std::uint64_t SeededRandom::clockSeed() {
    return static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
}

std::uint32_t SeededRandom::below(std::uint32_t bound) {
    std::uniform_int_distribution<std::uint32_t> draw(0, bound - 1);
    return draw(engine_);
}

}  // namespace gw
