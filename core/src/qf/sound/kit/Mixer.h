// Sums the playing voices into 16-bit interleaved stereo frames. Voices play
// decoded samples (shared, read-only) or streams read a chunk at a time, at
// their own rate (resampled linearly) and volume; the sum is clamped to the
// 16-bit range. The output calls Mix on its own thread (the audio device's),
// everything else runs on the update thread: one lock guards the voices.
#pragma once

#include "qf/sound/kit/SampleDecoder.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace qf::sound::kit {

class Mixer {
public:
    using VoiceId = uint32_t;
    static constexpr VoiceId kNoVoice = 0;
    static constexpr int kOutputChannels = 2;
    // Frames a streamed voice decodes at a time.
    static constexpr int kStreamChunkFrames = 4096;

    Mixer(int sampleRate, int maxVoices);
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    int GetSampleRate() const { return m_SampleRate; }
    void SetSampleRate(int sampleRate);
    int GetMaxVoices() const { return m_MaxVoices; }

    // kNoVoice when every voice is taken or the source is empty.
    VoiceId Play(std::shared_ptr<const DecodedSample> sample, bool loop, float volume, bool paused);
    VoiceId PlayStream(std::unique_ptr<SampleStream> stream, bool loop, float volume, bool paused);

    // False for a voice that ended or never was.
    bool SetVolume(VoiceId voice, float volume);
    bool SetPaused(VoiceId voice, bool paused);
    bool GetPaused(VoiceId voice, bool& paused);
    bool Stop(VoiceId voice);
    bool IsPlaying(VoiceId voice);
    // Pauses every voice at once (the whole output), without touching the
    // voices' own pause.
    void SetAllPaused(bool paused);

    // The voices that ended by themselves or were stopped since the last call.
    std::vector<VoiceId> TakeEnded();
    // The same into `into`, whose room the mixer keeps for the next ends: a
    // caller that asks every frame allocates on neither side once warm.
    void TakeEnded(std::vector<VoiceId>& into);
    size_t GetVoiceCount();

    // Adds the voices into `frames` stereo frames of `out` (which it
    // overwrites). Called by the output.
    void Mix(int16_t* out, int frames);
    int64_t GetFramesMixed() const { return m_FramesMixed.load(std::memory_order_relaxed); }

private:
    struct Voice;

    VoiceId Add(std::unique_ptr<Voice> voice);
    Voice* Find(VoiceId id);
    void MixVoice(Voice& voice, int32_t* accumulator, int frames);
    bool FillStream(Voice& voice);

    std::mutex m_Lock;
    int m_SampleRate;
    int m_MaxVoices;
    bool m_AllPaused = false;
    VoiceId m_NextId = 1;
    std::vector<std::unique_ptr<Voice>> m_Voices;
    std::vector<VoiceId> m_Ended;
    std::vector<int32_t, KitAllocator<int32_t>> m_Accumulator;
    std::atomic<int64_t> m_FramesMixed { 0 };
};

} // namespace qf::sound::kit
