// The game's static random draws.
#include "game/Random.h"

#include "VNStdC/RandomLinearCongruential.h"

namespace qf::app::Random {

RandomGenerator s_Rng(VN::StdC::RandomLinearCongruential::kSeedFromClock);

int GetInt(int low, int high)
{
    // A range that is empty or reversed still takes its step, then gives low.
    const uint32_t span = high > low ? uint32_t(high) - uint32_t(low) : 0u;
    return int(uint32_t(low) + s_Rng.RandomUint32Uniform(span));
}

int GetPercent()
{
    return int(s_Rng.RandomUint32Uniform(100));
}

float GetFloat(float low, float high)
{
    const double value = double(low) + s_Rng.RandomDoubleUniform() * (double(high) - double(low));
    if (value >= double(high))
        return high;
    if (value < double(low))
        return low;
    return float(value);
}

bool GetBool()
{
    return ((s_Rng.Step() >> 47) & 1u) != 0;
}

void Seed(uint32_t seed)
{
    s_Rng.SetSeed(seed);
}

} // namespace qf::app::Random
