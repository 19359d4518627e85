// Decoding sample files from memory: whole and streamed, and refusing damaged
// files and impossible formats before allocating for them.
#include "qf/sound/kit/SampleDecoder.h"

#include "qf/sound/kit/WavTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace qf::sound::kit;

TEST(SampleDecoder, AWavFileDecodesToItsFrames)
{
    const std::vector<int16_t> stereo = { 1, -1, 300, -300, 32767, -32768 };
    const std::string wav = zt::MakeWav(stereo, 2, 22050);
    DecodedSample sample;
    ASSERT_EQ(DecodeSample(wav.data(), wav.size(), sample), kOK);
    EXPECT_EQ(sample.m_Channels, 2);
    EXPECT_EQ(sample.m_SampleRate, 22050);
    EXPECT_EQ(sample.GetFrameCount(), 3);
    EXPECT_EQ(sample.m_Frames, stereo);
}

TEST(SampleDecoder, DamagedAndImpossibleFilesAreRefused)
{
    const std::string good = zt::MakeWav(zt::Ramp(64), 1, 48000);
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        { "empty", std::string() },
        { "not a sound file", std::string(200, 'x') },
        { "header only, cut", good.substr(0, 30) },
        { "six channels", zt::MakeWav(zt::Ramp(60), 6, 48000) },
        { "rate too low", zt::MakeWav(zt::Ramp(8), 1, 100) },
        { "no frames", zt::MakeWav({}, 1, 48000) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DecodedSample sample;
        EXPECT_EQ(DecodeSample(c.bytes.data(), c.bytes.size(), sample), kErrFormat);
        EXPECT_TRUE(sample.m_Frames.empty());
        const bool opened = SampleStream::Open(std::vector<uint8_t>(c.bytes.begin(), c.bytes.end())) != nullptr;
        // A file without frames opens as a stream (it reads nothing); the rest do not.
        EXPECT_EQ(opened, std::string(c.name) == "no frames");
    }
}

TEST(SampleDecoder, AStreamReadsInPiecesRewindsAndStopsAtTheEnd)
{
    const std::vector<int16_t> ramp = zt::Ramp(1000);
    const std::string wav = zt::MakeWav(ramp, 1, 48000);
    std::unique_ptr<SampleStream> stream = SampleStream::Open(std::vector<uint8_t>(wav.begin(), wav.end()));
    ASSERT_TRUE(stream);
    EXPECT_EQ(stream->GetFrameCount(), 1000);
    std::vector<int16_t> read;
    int16_t piece[333];
    while (int64_t got = stream->Read(piece, 333))
        read.insert(read.end(), piece, piece + got);
    EXPECT_EQ(read, ramp);
    ASSERT_TRUE(stream->Rewind());
    ASSERT_EQ(stream->Read(piece, 2), 2);
    EXPECT_EQ(piece[0], ramp[0]);
    EXPECT_EQ(piece[1], ramp[1]);
}

} // namespace
