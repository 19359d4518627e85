// libsndfile through its virtual-I/O interface over a byte buffer.
#include "qf/sound/kit/SampleDecoder.h"

#include <sndfile.h>

#include <cstring>

namespace qf::sound::kit {

struct SampleStream::Source {
    const uint8_t* m_Data = nullptr;
    sf_count_t m_Size = 0;
    sf_count_t m_Offset = 0;
    std::vector<uint8_t> m_Owned;
};

namespace {

using Source = SampleStream::Source;

sf_count_t GetLength(void* user)
{
    return static_cast<Source*>(user)->m_Size;
}

sf_count_t Seek(sf_count_t offset, int whence, void* user)
{
    Source* source = static_cast<Source*>(user);
    sf_count_t base = 0;
    switch (whence) {
    case SEEK_SET: base = 0; break;
    case SEEK_CUR: base = source->m_Offset; break;
    case SEEK_END: base = source->m_Size; break;
    default: return -1;
    }
    // Guard the sum: a hostile header can ask for any offset.
    if ((offset > 0 && base > source->m_Size - offset) || base + offset < 0)
        return -1;
    source->m_Offset = base + offset;
    return source->m_Offset;
}

sf_count_t ReadBytes(void* out, sf_count_t count, void* user)
{
    Source* source = static_cast<Source*>(user);
    if (count <= 0 || source->m_Offset >= source->m_Size)
        return 0;
    const sf_count_t left = source->m_Size - source->m_Offset;
    if (count > left)
        count = left;
    std::memcpy(out, source->m_Data + source->m_Offset, size_t(count));
    source->m_Offset += count;
    return count;
}

sf_count_t WriteBytes(const void*, sf_count_t, void*)
{
    return 0;
}

sf_count_t Tell(void* user)
{
    return static_cast<Source*>(user)->m_Offset;
}

SF_VIRTUAL_IO s_Io = { GetLength, Seek, ReadBytes, WriteBytes, Tell };

bool Acceptable(const SF_INFO& info)
{
    return info.channels >= 1 && info.channels <= kMaxSampleChannels && info.samplerate >= kMinSampleRate &&
           info.samplerate <= kMaxSampleRate && info.frames >= 0 && info.frames <= kMaxSampleFrames;
}

SNDFILE* OpenSource(Source& source, SF_INFO& info)
{
    std::memset(&info, 0, sizeof info);
    SNDFILE* file = sf_open_virtual(&s_Io, SFM_READ, &info, &source);
    if (file == nullptr)
        return nullptr;
    if (!Acceptable(info)) {
        sf_close(file);
        return nullptr;
    }
    // Floating-point files are scaled to the 16-bit range rather than clipped.
    sf_command(file, SFC_SET_SCALE_FLOAT_INT_READ, nullptr, SF_TRUE);
    return file;
}

} // namespace

Result DecodeSample(const void* data, size_t size, DecodedSample& out)
{
    out = DecodedSample();
    if (data == nullptr || size == 0)
        return kErrFormat;
    Source source;
    source.m_Data = static_cast<const uint8_t*>(data);
    source.m_Size = sf_count_t(size);
    SF_INFO info;
    SNDFILE* file = OpenSource(source, info);
    if (file == nullptr)
        return kErrFormat;
    DecodedSample decoded;
    decoded.m_Channels = info.channels;
    decoded.m_SampleRate = info.samplerate;
    // The declared length is only a hint within the limit: read in chunks
    // and keep what the file really holds.
    constexpr sf_count_t kChunk = 4096;
    std::vector<int16_t> chunk(size_t(kChunk) * size_t(info.channels));
    for (;;) {
        const sf_count_t read = sf_readf_short(file, chunk.data(), kChunk);
        if (read <= 0)
            break;
        if (decoded.GetFrameCount() + read > kMaxSampleFrames) {
            sf_close(file);
            return kErrFormat;
        }
        decoded.m_Frames.insert(decoded.m_Frames.end(), chunk.begin(),
                                chunk.begin() + std::ptrdiff_t(read * info.channels));
    }
    const bool failed = sf_error(file) != SF_ERR_NO_ERROR;
    sf_close(file);
    if (failed || decoded.m_Frames.empty())
        return kErrFormat;
    out = std::move(decoded);
    return kOK;
}

SampleStream::~SampleStream()
{
    if (m_File)
        sf_close(static_cast<SNDFILE*>(m_File));
}

std::unique_ptr<SampleStream> SampleStream::Open(std::vector<uint8_t> bytes)
{
    if (bytes.empty())
        return nullptr;
    std::unique_ptr<SampleStream> stream(new SampleStream());
    stream->m_Source = std::make_unique<Source>();
    Source& source = *stream->m_Source;
    source.m_Owned = std::move(bytes);
    source.m_Data = source.m_Owned.data();
    source.m_Size = sf_count_t(source.m_Owned.size());
    SF_INFO info;
    SNDFILE* file = OpenSource(source, info);
    if (file == nullptr)
        return nullptr;
    stream->m_File = file;
    stream->m_Channels = info.channels;
    stream->m_SampleRate = info.samplerate;
    stream->m_FrameCount = info.frames;
    return stream;
}

int64_t SampleStream::Read(int16_t* out, int64_t frames)
{
    if (m_File == nullptr || frames <= 0)
        return 0;
    const sf_count_t read = sf_readf_short(static_cast<SNDFILE*>(m_File), out, frames);
    return read > 0 ? read : 0;
}

bool SampleStream::Rewind()
{
    return m_File && sf_seek(static_cast<SNDFILE*>(m_File), 0, SEEK_SET) == 0;
}

} // namespace qf::sound::kit
