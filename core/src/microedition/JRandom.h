// The scene graph's random numbers: a 48-bit linear congruential generator
// (the drand48 recurrence), so one seed gives one sequence on every platform.
#pragma once

#include "microedition/Object.h"

#include <cstdint>

namespace midp {

class JRandom : public Object {
public:
    // Seeded from the wall clock in milliseconds.
    JRandom();
    explicit JRandom(long long seed);

    void SetSeed(long long seed);

    // Uniform over all 32-bit values.
    int32_t NextInt();
    // Uniform in [0, bound); 0 for a bound of 0. The bound must not be negative.
    int32_t NextInt(int32_t bound);
    // Uniform in [0, 1).
    float NextFloat();

private:
    // The top `bits` bits of the next 48-bit state.
    int32_t Next(int bits);

    uint32_t m_SeedLow;
    uint16_t m_SeedHigh;
};

} // namespace midp
