// The output that is heard nowhere.
#include "qf/sound/kit/Mixer.h"
#include "qf/sound/kit/Output.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace qf::sound::kit {

namespace {

// Runs the mixer without a device: each Update turns the time since the last one into a number of
// frames and mixes them into a scratch buffer that is never read. Mixing happens on the thread
// that calls Update, and only between Start and Stop. The clock counts microseconds; the caller
// may supply it, and an empty one is replaced by the steady clock.
int64_t SteadyMicroseconds()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

class SilentOutput final : public Output {
public:
    explicit SilentOutput(OutputClock clock) : m_Clock(clock ? std::move(clock) : OutputClock(SteadyMicroseconds)) {}

    Result Start(Mixer& mixer) override
    {
        m_Mixer = &mixer;
        m_Last = m_Clock();
        m_Remainder = 0;
        return kOK;
    }
    void Stop() override { m_Mixer = nullptr; }
    void Update() override
    {
        if (m_Mixer == nullptr)
            return;
        const int64_t now = m_Clock();
        int64_t elapsed = now - m_Last;
        m_Last = now;
        if (elapsed <= 0)
            return;
        // After a long stall the time beyond a quarter of a second is dropped, not made up later:
        // at 48000 Hz one update mixes at most 12000 frames.
        if (elapsed > kMaxCatchUpMicroseconds)
            elapsed = kMaxCatchUpMicroseconds;
        // Whole frames only; the fraction is carried to the next update so
        // that many short updates add up to the time that passed.
        const int64_t scaled = elapsed * m_Mixer->GetSampleRate() + m_Remainder;
        // At 44100 Hz, 1000 microseconds give 44 frames and carry 100000; the tenth such update
        // mixes 45.
        int64_t frames = scaled / 1000000;
        m_Remainder = scaled % 1000000;
        while (frames > 0) {
            const int block = int(std::min<int64_t>(frames, kBlockFrames));
            m_Mixer->Mix(m_Scratch, block);
            frames -= block;
        }
    }
    const char* GetName() const override { return "silent"; }

private:
    static constexpr int64_t kMaxCatchUpMicroseconds = 250000;
    static constexpr int kBlockFrames = 1024;

    OutputClock m_Clock;
    Mixer* m_Mixer = nullptr;
    int64_t m_Last = 0;
    int64_t m_Remainder = 0;
    int16_t m_Scratch[kBlockFrames * 2] = {};
};

} // namespace

std::unique_ptr<Output> CreateSilentOutput(OutputClock clock)
{
    return std::make_unique<SilentOutput>(std::move(clock));
}

} // namespace qf::sound::kit
