// The generator's steps, each a compare-and-swap on the state word.
#include "game/RandomGenerator.h"

#include "VNStdC/RandomLinearCongruential.h"

namespace qf::app {

namespace {

constexpr uint64_t kRandomMultiplier = 1103515245u;
constexpr uint64_t kRandomIncrement = 12345u;
constexpr uint32_t kRandomDoubleMultiplier = 0x278DDE6Du;

// The state the engine generator takes for a seed (its zero and clock rules).
uint32_t RandomStateForSeed(uint32_t seed)
{
    return VN::StdC::RandomLinearCongruential(seed).GetState();
}

} // namespace

RandomGenerator::RandomGenerator(uint32_t seed) : m_State(RandomStateForSeed(seed)) {}

void RandomGenerator::SetSeed(uint32_t seed)
{
    m_State.store(RandomStateForSeed(seed), std::memory_order_relaxed);
}

uint64_t RandomGenerator::Step()
{
    uint32_t state = m_State.load(std::memory_order_relaxed);
    uint64_t value;
    do {
        value = uint64_t(state) * kRandomMultiplier + kRandomIncrement;
    } while (!m_State.compare_exchange_weak(state, uint32_t(value), std::memory_order_relaxed));
    return value;
}

uint32_t RandomGenerator::RandomUint32Uniform(uint32_t n)
{
    const uint32_t bits = uint32_t(Step() >> 16);
    return uint32_t((uint64_t(bits) * n) >> 32);
}

double RandomGenerator::RandomDoubleUniform()
{
    uint32_t state = m_State.load(std::memory_order_relaxed);
    uint32_t next;
    do {
        // The multiplicative step never leaves 0.
        const uint32_t start = state != 0 ? state : RandomStateForSeed(VN::StdC::RandomLinearCongruential::kSeedFromClock);
        next = start * kRandomDoubleMultiplier;
    } while (!m_State.compare_exchange_weak(state, next, std::memory_order_relaxed));
    const float scale = 1.0f / 4294967296.0f;
    return double(float(int32_t(next)) * scale + 0.5f);
}

int RandomGenerator::DrawInclusive(int low, int high)
{
    if (low == high)
        return low;
    // Unsigned arithmetic: the full int range wraps to a span of 0 (which
    // draws 0) instead of overflowing.
    const uint32_t span = uint32_t(high) - uint32_t(low) + 1u;
    return int(uint32_t(low) + RandomUint32Uniform(span));
}

} // namespace qf::app
