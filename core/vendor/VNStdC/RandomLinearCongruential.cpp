// The generator's steps and its clock seeding.
#include "VNStdC/RandomLinearCongruential.h"

#include <ctime>

namespace VN::StdC {

namespace {

// Keeps one 32-bit state that integer and double requests advance with different multipliers, so
// mixing the two kinds of call changes the sequence. The clock supplies a state when the seed asks
// for it or when a double is requested in state zero.
uint32_t MonotonicTicksLow32()
{
    struct timespec now;
    if (clock_gettime(CLOCK_MONOTONIC, &now) != 0)
        return 0;
    const uint64_t nanoseconds = static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
    return static_cast<uint32_t>(nanoseconds);
}

} // namespace

void RandomLinearCongruential::SetSeed(uint32_t seed)
{
    if (seed == 0)
        m_State = 0xAAAAAAAAu;
    else if (seed == kSeedFromClock)
        m_State = MonotonicTicksLow32();
    else
        m_State = seed;
}

uint32_t RandomLinearCongruential::RandomUint32Uniform(uint32_t limit)
{
    const uint64_t w = static_cast<uint64_t>(m_State) * 1103515245u + 12345u;
    m_State = static_cast<uint32_t>(w);
    // Bits 16-47 of w: the low bits of an LCG are its weakest.
    const uint32_t r = static_cast<uint32_t>(w >> 16);
    // Takes the high half of the product, which is below `limit` without a division.
    return static_cast<uint32_t>((static_cast<uint64_t>(r) * limit) >> 32);
}

double RandomLinearCongruential::RandomDoubleUniform()
{
    // Zero times the multiplier stays zero, so each later result would be 0.5.
    if (m_State == 0)
        m_State = MonotonicTicksLow32();
    m_State *= 663608941u;
    const float scale = 1.0f / 4294967296.0f;
    // Read as signed, the state scales to -0.5 to 0.5: 0x80000000 gives 0.0.
    const float value = static_cast<float>(static_cast<int32_t>(m_State)) * scale + 0.5f;
    return static_cast<double>(value);
}

} // namespace VN::StdC
