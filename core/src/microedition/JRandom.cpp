// The generator step: seed = (seed * 0x5DEECE66D + 11) mod 2^48, results
// taken from the high bits, bounded draws by rejection so every value in the
// range is equally likely.
#include "microedition/JRandom.h"

#include "qf/Platform.h"

#include <cassert>

namespace midp {

namespace {

constexpr uint64_t kMultiplier = 0x5DEECE66DULL;
constexpr uint64_t kIncrement = 11;
constexpr uint64_t kMask = (uint64_t(1) << 48) - 1;

} // namespace

JRandom::JRandom()
{
    SetSeed(qf::Platform::GetTime());
}

JRandom::JRandom(long long seed)
{
    SetSeed(seed);
}

void JRandom::SetSeed(long long seed)
{
    const uint64_t scrambled = (static_cast<uint64_t>(seed) ^ kMultiplier) & kMask;
    m_SeedLow = static_cast<uint32_t>(scrambled);
    m_SeedHigh = static_cast<uint16_t>(scrambled >> 32);
}

int32_t JRandom::Next(int bits)
{
    uint64_t seed = (uint64_t(m_SeedHigh) << 32) | m_SeedLow;
    seed = (seed * kMultiplier + kIncrement) & kMask;
    m_SeedLow = static_cast<uint32_t>(seed);
    m_SeedHigh = static_cast<uint16_t>(seed >> 32);
    return static_cast<int32_t>(static_cast<uint32_t>(seed >> (48 - bits)));
}

int32_t JRandom::NextInt()
{
    return Next(32);
}

int32_t JRandom::NextInt(int32_t bound)
{
    assert(bound >= 0);
    const uint32_t unsignedBound = static_cast<uint32_t>(bound);
    // Powers of two (and 0) take the high bits directly: no rejection needed.
    if ((unsignedBound & (0u - unsignedBound)) == unsignedBound)
        return static_cast<int32_t>((static_cast<int64_t>(bound) * Next(31)) >> 31);
    int32_t bits;
    int32_t value;
    do {
        bits = Next(31);
        value = bits % bound;
        // A draw from the incomplete last span of the range would favour
        // small values; such draws overflow this sum and are drawn again.
    } while (static_cast<int64_t>(bits) - value + (bound - 1) > INT32_MAX);
    return value;
}

float JRandom::NextFloat()
{
    return static_cast<float>(Next(24)) * (1.0f / 16777216.0f);
}

} // namespace midp
