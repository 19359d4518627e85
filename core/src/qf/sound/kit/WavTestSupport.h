// Writes 16-bit PCM WAV files byte by byte, so that the decoding tests hold
// exactly the frames they compare against, and can damage any header field.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zt {

inline void PutLE(std::string& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(char((value >> (8 * i)) & 0xff));
}

// `frames` interleaved; `declaredChannels` 0 means `channels`.
inline std::string MakeWav(const std::vector<int16_t>& frames, int channels, int sampleRate,
                           int declaredChannels = 0)
{
    const int headerChannels = declaredChannels ? declaredChannels : channels;
    const uint32_t dataBytes = uint32_t(frames.size() * 2);
    std::string out = "RIFF";
    PutLE(out, 36 + dataBytes, 4);
    out += "WAVEfmt ";
    PutLE(out, 16, 4);
    PutLE(out, 1, 2); // PCM
    PutLE(out, uint32_t(headerChannels), 2);
    PutLE(out, uint32_t(sampleRate), 4);
    PutLE(out, uint32_t(sampleRate * headerChannels * 2), 4);
    PutLE(out, uint32_t(headerChannels * 2), 2);
    PutLE(out, 16, 2);
    out += "data";
    PutLE(out, dataBytes, 4);
    for (int16_t value : frames)
        PutLE(out, uint16_t(value), 2);
    return out;
}

// A mono ramp whose every frame differs, so an offset or a dropped frame shows.
inline std::vector<int16_t> Ramp(int frames, int step = 7)
{
    std::vector<int16_t> out(static_cast<size_t>(frames), 0);
    for (int i = 0; i < frames; ++i)
        out[size_t(i)] = int16_t(((i * step) % 20000) - 10000);
    return out;
}

} // namespace zt
