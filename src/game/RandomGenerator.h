// The engine's linear congruential generator with its state in one atomic
// word, so that the run-loop thread and the loading thread may draw at the
// same time without losing or repeating a step. One thread alone sees
// exactly the engine generator's sequence.
#pragma once

#include <atomic>
#include <cstdint>

namespace qf::app {

class RandomGenerator {
public:
    // The engine's seed rules: 0 stores 0xAAAAAAAA, 0xFFFFFFFF a value from
    // the clock, anything else itself.
    explicit RandomGenerator(uint32_t seed);
    RandomGenerator(const RandomGenerator&) = delete;
    RandomGenerator& operator=(const RandomGenerator&) = delete;

    void SetSeed(uint32_t seed);
    uint32_t GetState() const { return m_State.load(std::memory_order_relaxed); }

    // One step: the 64-bit value state * 1103515245 + 12345, whose low 32
    // bits become the state.
    uint64_t Step();
    // (bits 16 to 47 of one step's value) * n / 2^32: 0 to n - 1, 0 for n 0.
    uint32_t RandomUint32Uniform(uint32_t n);
    // The multiplicative step (a state of 0 is first seeded from the clock),
    // the state read as signed, scaled by 2^-32 and offset by 0.5 in single
    // precision: [0, 1], where 1 is rare but possible.
    double RandomDoubleUniform();
    // From low to high, both included; low without a step when they are
    // equal. The caller keeps low <= high.
    int DrawInclusive(int low, int high);

private:
    std::atomic<uint32_t> m_State;
};

} // namespace qf::app
