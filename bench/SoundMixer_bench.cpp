// One mixer frame (1024 stereo frames, the audio device's buffer) with 32
// playing voices, against a plain loop that adds the same decoded buffers
// and clamps them.
#include "BenchSupport.h"

#include "qf/sound/kit/Mixer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

using qf::sound::kit::DecodedSample;
using qf::sound::kit::Mixer;

constexpr int kVoices = 32;
constexpr int kFrames = 1024;
// One second at the samples' rate.
constexpr int kSampleFrames = 48000;

std::vector<std::shared_ptr<const DecodedSample>> MakeSamples()
{
    std::vector<std::shared_ptr<const DecodedSample>> samples;
    for (int v = 0; v < kVoices; ++v) {
        auto sample = std::make_shared<DecodedSample>();
        sample->m_Channels = 1;
        sample->m_SampleRate = 48000;
        sample->m_Frames.resize(kSampleFrames);
        // A sawtooth from -2000 to 1999, steeper for each voice: for v = 0, i = 1000 gives 3000 -
        // 2000 = 1000. The largest product, 47999 * 34, fits an int.
        for (int i = 0; i < kSampleFrames; ++i)
            sample->m_Frames[size_t(i)] = int16_t(((i * (v + 3)) % 4000) - 2000);
        samples.push_back(sample);
    }
    return samples;
}

void BM_MixerFrame32Voices(benchmark::State& state)
{
    Mixer mixer(48000, kVoices);
    for (const auto& sample : MakeSamples())
        mixer.Play(sample, true, 0.5f, false);
    // Interleaved stereo: two values a frame.
    std::vector<int16_t> out(size_t(kFrames) * 2);
    for (auto _ : state) {
        mixer.Mix(out.data(), kFrames);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_MixerFrame32Voices);

void BM_PlainLoopAdding32Buffers(benchmark::State& state)
{
    const auto samples = MakeSamples();
    // Summed in 32 bits because 32 halved voices can in general leave the 16-bit range. These
    // samples reach at most 32 * 1000 = 32000, so the clamp costs time but changes nothing.
    std::vector<int32_t> sum(size_t(kFrames) * 2);
    std::vector<int16_t> out(size_t(kFrames) * 2);
    size_t position = 0;
    for (auto _ : state) {
        std::fill(sum.begin(), sum.end(), 0);
        for (const auto& sample : samples) {
            const int16_t* in = sample->m_Frames.data() + position;
            for (int i = 0; i < kFrames; ++i) {
                // Halved to match the 0.5f given to Mixer::Play, then added to left and right
                // alike, since the samples are mono.
                const int32_t value = in[i] / 2;
                sum[size_t(2 * i)] += value;
                sum[size_t(2 * i + 1)] += value;
            }
        }
        for (size_t i = 0; i < sum.size(); ++i)
            out[i] = int16_t(std::clamp<int32_t>(sum[i], INT16_MIN, INT16_MAX));
        benchmark::DoNotOptimize(out.data());
        // The modulus, 46976, keeps position + kFrames below the sample's end, so the inner loop
        // needs no wrap test. From 46080 the next position is 47104 % 46976 = 128.
        position = (position + kFrames) % (kSampleFrames - kFrames);
    }
}
BENCHMARK(BM_PlainLoopAdding32Buffers);

const zt::bench::RegisterRatio kMixerRatio(
    "a mixer frame of 32 voices over a plain loop adding the same decoded buffers", "BM_MixerFrame32Voices",
    "BM_PlainLoopAdding32Buffers", zt::bench::AtMost(1.5));

} // namespace
