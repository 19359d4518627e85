// The game's random draws. The generator's own fraction can reach 1.0, which
// the draws here exclude, so GetFloat never returns hi for hi above lo and
// GetInt never returns hi.
#include "game/Random.h"

#include "VNStdC/RandomLinearCongruential.h"

#include <algorithm>
#include <mutex>

namespace qf::app::Random {

namespace {

// The game draws on its game thread; the lock keeps a stray draw from
// another thread from corrupting the sequence.
std::mutex s_RandomLock;
VN::StdC::RandomLinearCongruential s_RandomGenerator(VN::StdC::RandomLinearCongruential::kSeedFromClock);

} // namespace

double GetFraction()
{
    // 2^24 equally likely steps below 1: exact in both float and double.
    constexpr uint32_t kSteps = 1u << 24;
    std::lock_guard<std::mutex> lock(s_RandomLock);
    return double(s_RandomGenerator.RandomUint32Uniform(kSteps)) / double(kSteps);
}

int GetInt(int lo, int hi)
{
    if (hi <= lo)
        return lo;
    const uint32_t span = uint32_t(int64_t(hi) - int64_t(lo));
    std::lock_guard<std::mutex> lock(s_RandomLock);
    return int(int64_t(lo) + int64_t(s_RandomGenerator.RandomUint32Uniform(span)));
}

float GetFloat(float lo, float hi)
{
    const double value = double(lo) + GetFraction() * (double(hi) - double(lo));
    const float low = std::min(lo, hi);
    const float high = std::max(lo, hi);
    return std::clamp(float(value), low, high);
}

bool GetBool()
{
    return GetInt(0, 2) == 1;
}

void Seed(uint32_t seed)
{
    std::lock_guard<std::mutex> lock(s_RandomLock);
    s_RandomGenerator.SetSeed(seed);
}

} // namespace qf::app::Random
