// Decoding sample files (WAV, Ogg Vorbis and what else the decoding library
// reads) into 16-bit interleaved frames: whole, for effects, or a chunk at a
// time, for streamed music. Files are read from memory, so the same code
// serves files on disk and damaged buffers in tests alike.
#pragma once

#include "qf/sound/kit/KitTypes.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace qf::sound::kit {

// Refused before anything is allocated for it.
constexpr int kMaxSampleChannels = 2;
constexpr int kMinSampleRate = 1000;
constexpr int kMaxSampleRate = 192000;
// Ten minutes of 48 kHz stereo.
constexpr int64_t kMaxSampleFrames = int64_t(48000) * 600;

struct DecodedSample {
    int m_Channels = 0;
    int m_SampleRate = 0;
    // Interleaved frames.
    std::vector<int16_t> m_Frames;
    int64_t GetFrameCount() const { return m_Channels ? int64_t(m_Frames.size()) / m_Channels : 0; }
};

// Whole file; kErrFormat (and `out` empty) for anything the decoder refuses
// or that breaks the limits above.
Result DecodeSample(const void* data, size_t size, DecodedSample& out);

// Reads a file a chunk at a time. The stream keeps its own copy of the bytes.
class SampleStream {
public:
    ~SampleStream();
    SampleStream(const SampleStream&) = delete;
    SampleStream& operator=(const SampleStream&) = delete;

    // Null for a file the decoder refuses.
    static std::unique_ptr<SampleStream> Open(std::vector<uint8_t> bytes);

    int GetChannels() const { return m_Channels; }
    int GetSampleRate() const { return m_SampleRate; }
    int64_t GetFrameCount() const { return m_FrameCount; }
    // Up to `frames` interleaved frames; fewer only at the end (0 after it)
    // or on a decoding error.
    int64_t Read(int16_t* out, int64_t frames);
    bool Rewind();

    struct Source;

private:
    SampleStream() = default;

    std::unique_ptr<Source> m_Source;
    void* m_File = nullptr;
    int m_Channels = 0;
    int m_SampleRate = 0;
    int64_t m_FrameCount = 0;
};

} // namespace qf::sound::kit
