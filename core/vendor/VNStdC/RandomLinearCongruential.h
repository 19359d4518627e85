// A 32-bit linear congruential pseudo-random generator whose sequence is the
// same on every platform for a given seed.
#pragma once

#include <cstdint>

namespace VN::StdC {

class RandomLinearCongruential {
public:
    // Seeds that ask for the clock instead of a fixed sequence.
    static constexpr uint32_t kSeedFromClock = 0xFFFFFFFFu;

    explicit RandomLinearCongruential(uint32_t seed = 0) { SetSeed(seed); }

    // 0 stores 0xAAAAAAAA; kSeedFromClock stores the low 32 bits of the
    // monotonic tick count; anything else is stored as it is.
    void SetSeed(uint32_t seed);
    uint32_t GetState() const { return m_State; }

    // A value in [0, limit); 0 for a limit of 0.
    uint32_t RandomUint32Uniform(uint32_t limit);
    // A value in [0, 1], computed in single precision (so 1.0 can occur).
    double RandomDoubleUniform();

private:
    uint32_t m_State = 0;
};

} // namespace VN::StdC
