// The mixer's voices and its summing loop.
#include "qf/sound/kit/Mixer.h"

#include <algorithm>
#include <cmath>

namespace qf::sound::kit {

namespace {

// Voice gains are fixed-point with this many fraction bits, so the inner
// loop multiplies integers only.
constexpr int kGainBits = 14;
constexpr int32_t kUnityGain = 1 << kGainBits;

int32_t GainOf(float volume)
{
    if (!(volume > 0.0f))
        return 0;
    return int32_t(std::lround(std::min(volume, 4.0f) * float(kUnityGain)));
}

int16_t Clamp16(int32_t value)
{
    return int16_t(std::clamp<int32_t>(value, INT16_MIN, INT16_MAX));
}

// The inner loop of a voice at the output's rate: its frames scaled and added
// in. Whole blocks of a fixed length first: the compiler vectorises a loop
// of known length at the build's optimisation level, not one of any length.
template <int Channels>
void AddScaledFrames(const int16_t* __restrict in, int32_t* __restrict out, int count, int32_t gain)
{
    auto add = [gain](const int16_t* __restrict from, int32_t* __restrict to, int frames) {
        for (int i = 0; i < frames; ++i) {
            if constexpr (Channels == 2) {
                to[2 * i] += (int32_t(from[2 * i]) * gain) >> kGainBits;
                to[2 * i + 1] += (int32_t(from[2 * i + 1]) * gain) >> kGainBits;
            } else {
                const int32_t value = (int32_t(from[i]) * gain) >> kGainBits;
                to[2 * i] += value;
                to[2 * i + 1] += value;
            }
        }
    };
    constexpr int kBlock = 64;
    for (; count >= kBlock; count -= kBlock, in += kBlock * Channels, out += kBlock * 2)
        add(in, out, kBlock);
    add(in, out, count);
}

void AddScaled(const int16_t* in, int32_t* out, int count, int channels, int32_t gain)
{
    if (channels == 2)
        AddScaledFrames<2>(in, out, count, gain);
    else
        AddScaledFrames<1>(in, out, count, gain);
}

void ClampInto(const int32_t* __restrict sum, int16_t* __restrict out, size_t count)
{
    constexpr size_t kBlock = 64;
    size_t i = 0;
    for (; i + kBlock <= count; i += kBlock) {
        for (size_t j = 0; j < kBlock; ++j)
            out[i + j] = Clamp16(sum[i + j]);
    }
    for (; i < count; ++i)
        out[i] = Clamp16(sum[i]);
}

} // namespace

struct Mixer::Voice {
    VoiceId m_Id = kNoVoice;
    bool m_Loop = false;
    bool m_Paused = false;
    int32_t m_Gain = kUnityGain;
    // Decoded whole ...
    std::shared_ptr<const DecodedSample> m_Sample;
    // ... or streamed: the chunk decoded last and the stream behind it.
    std::unique_ptr<SampleStream> m_Stream;
    std::vector<int16_t, KitAllocator<int16_t>> m_Chunk;
    int64_t m_ChunkFrames = 0;
    // Set when the voice reached its end (or its stream failed): it leaves
    // the mixer after this pass.
    bool m_Ended = false;
    // Source frames: the current frame and its fraction (1 << 32 is one frame).
    int64_t m_Frame = 0;
    uint64_t m_Fraction = 0;
    uint64_t m_Step = uint64_t(1) << 32;
    int m_Channels = 1;
    int m_SourceRate = 0;

    const int16_t* Data() const { return m_Sample ? m_Sample->m_Frames.data() : m_Chunk.data(); }
    int64_t Frames() const { return m_Sample ? m_Sample->GetFrameCount() : m_ChunkFrames; }
};

Mixer::Mixer(int sampleRate, int maxVoices) : m_SampleRate(std::max(sampleRate, 1)), m_MaxVoices(maxVoices) {}

Mixer::~Mixer() = default;

void Mixer::SetSampleRate(int sampleRate)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_SampleRate = std::max(sampleRate, 1);
    for (std::unique_ptr<Voice>& voice : m_Voices)
        voice->m_Step = (uint64_t(voice->m_SourceRate) << 32) / uint64_t(m_SampleRate);
}

Mixer::VoiceId Mixer::Play(std::shared_ptr<const DecodedSample> sample, bool loop, float volume, bool paused)
{
    if (!sample || sample->GetFrameCount() == 0)
        return kNoVoice;
    auto voice = std::make_unique<Voice>();
    voice->m_Channels = sample->m_Channels;
    voice->m_SourceRate = sample->m_SampleRate;
    voice->m_Sample = std::move(sample);
    voice->m_Loop = loop;
    voice->m_Paused = paused;
    voice->m_Gain = GainOf(volume);
    return Add(std::move(voice));
}

Mixer::VoiceId Mixer::PlayStream(std::unique_ptr<SampleStream> stream, bool loop, float volume, bool paused)
{
    if (!stream)
        return kNoVoice;
    auto voice = std::make_unique<Voice>();
    voice->m_Channels = stream->GetChannels();
    voice->m_SourceRate = stream->GetSampleRate();
    voice->m_Stream = std::move(stream);
    voice->m_Chunk.resize(size_t(kStreamChunkFrames) * size_t(voice->m_Channels));
    voice->m_Loop = loop;
    voice->m_Paused = paused;
    voice->m_Gain = GainOf(volume);
    // The first chunk is decoded here, on the caller's thread, so a file
    // that holds no frames is refused at once.
    if (!FillStream(*voice))
        return kNoVoice;
    return Add(std::move(voice));
}

Mixer::VoiceId Mixer::Add(std::unique_ptr<Voice> voice)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    if (int(m_Voices.size()) >= m_MaxVoices)
        return kNoVoice;
    voice->m_Step = (uint64_t(voice->m_SourceRate) << 32) / uint64_t(m_SampleRate);
    voice->m_Id = m_NextId++;
    if (m_NextId == kNoVoice)
        m_NextId = 1;
    const VoiceId id = voice->m_Id;
    m_Voices.push_back(std::move(voice));
    return id;
}

Mixer::Voice* Mixer::Find(VoiceId id)
{
    for (std::unique_ptr<Voice>& voice : m_Voices) {
        if (voice->m_Id == id)
            return voice.get();
    }
    return nullptr;
}

bool Mixer::SetVolume(VoiceId id, float volume)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    Voice* voice = Find(id);
    if (voice)
        voice->m_Gain = GainOf(volume);
    return voice != nullptr;
}

bool Mixer::SetPaused(VoiceId id, bool paused)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    Voice* voice = Find(id);
    if (voice)
        voice->m_Paused = paused;
    return voice != nullptr;
}

bool Mixer::GetPaused(VoiceId id, bool& paused)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    Voice* voice = Find(id);
    if (voice)
        paused = voice->m_Paused;
    return voice != nullptr;
}

bool Mixer::Stop(VoiceId id)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    auto found = std::find_if(m_Voices.begin(), m_Voices.end(),
                              [id](const std::unique_ptr<Voice>& voice) { return voice->m_Id == id; });
    if (found == m_Voices.end())
        return false;
    m_Voices.erase(found);
    m_Ended.push_back(id);
    return true;
}

bool Mixer::IsPlaying(VoiceId id)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return Find(id) != nullptr;
}

void Mixer::SetAllPaused(bool paused)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_AllPaused = paused;
}

std::vector<Mixer::VoiceId> Mixer::TakeEnded()
{
    std::vector<VoiceId> ended;
    TakeEnded(ended);
    return ended;
}

void Mixer::TakeEnded(std::vector<VoiceId>& into)
{
    into.clear();
    std::lock_guard<std::mutex> lock(m_Lock);
    into.swap(m_Ended);
}

size_t Mixer::GetVoiceCount()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Voices.size();
}

bool Mixer::FillStream(Voice& voice)
{
    voice.m_ChunkFrames = voice.m_Stream->Read(voice.m_Chunk.data(), kStreamChunkFrames);
    if (voice.m_ChunkFrames == 0 && voice.m_Loop && voice.m_Stream->Rewind())
        voice.m_ChunkFrames = voice.m_Stream->Read(voice.m_Chunk.data(), kStreamChunkFrames);
    voice.m_Ended = voice.m_ChunkFrames == 0;
    return !voice.m_Ended;
}

void Mixer::MixVoice(Voice& voice, int32_t* accumulator, int frames)
{
    const int32_t gain = voice.m_Gain;
    const int channels = voice.m_Channels;
    int written = 0;
    while (written < frames) {
        int64_t available = voice.Frames() - voice.m_Frame;
        if (available <= 0) {
            // The end of the data: the next chunk, the loop's start, or the end.
            if (voice.m_Stream) {
                if (!FillStream(voice))
                    return;
            } else if (!voice.m_Loop) {
                voice.m_Ended = true;
                return;
            }
            voice.m_Frame = 0;
            continue;
        }
        const int16_t* data = voice.Data();
        int32_t* out = accumulator + written * kOutputChannels;
        if (voice.m_Step == (uint64_t(1) << 32)) {
            // Same rate as the output: a plain scaled copy.
            const int count = int(std::min<int64_t>(available, frames - written));
            AddScaled(data + voice.m_Frame * channels, out, count, channels, gain);
            voice.m_Frame += count;
            written += count;
            continue;
        }
        // Another rate: linear interpolation between a frame and the next
        // (the last frame of the data is held rather than read past).
        while (written < frames && voice.m_Frame < voice.Frames()) {
            const int64_t next = std::min(voice.m_Frame + 1, voice.Frames() - 1);
            const int32_t t = int32_t(voice.m_Fraction >> 17); // 15 bits
            for (int c = 0; c < kOutputChannels; ++c) {
                const int source = channels == 2 ? c : 0;
                const int32_t a = data[voice.m_Frame * channels + source];
                const int32_t b = data[next * channels + source];
                const int32_t value = a + (((b - a) * t) >> 15);
                out[c] += (value * gain) >> kGainBits;
            }
            out += kOutputChannels;
            ++written;
            const uint64_t position = voice.m_Fraction + voice.m_Step;
            voice.m_Frame += int64_t(position >> 32);
            voice.m_Fraction = position & 0xffffffffu;
        }
    }
    // A decoded sample played to its last frame has ended now, not a pass later.
    if (!voice.m_Loop && !voice.m_Stream && voice.m_Frame >= voice.Frames())
        voice.m_Ended = true;
}

void Mixer::Mix(int16_t* out, int frames)
{
    if (frames <= 0)
        return;
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Accumulator.assign(size_t(frames) * kOutputChannels, 0);
    if (!m_AllPaused) {
        for (size_t i = 0; i < m_Voices.size();) {
            Voice& voice = *m_Voices[i];
            if (!voice.m_Paused)
                MixVoice(voice, m_Accumulator.data(), frames);
            if (voice.m_Ended) {
                m_Ended.push_back(voice.m_Id);
                m_Voices.erase(m_Voices.begin() + std::ptrdiff_t(i));
            } else {
                ++i;
            }
        }
    }
    ClampInto(m_Accumulator.data(), out, m_Accumulator.size());
    m_FramesMixed.fetch_add(frames, std::memory_order_relaxed);
}

} // namespace qf::sound::kit
