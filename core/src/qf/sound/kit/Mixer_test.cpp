// The mixer on real 16-bit buffers: sums, clamps, loops, resamples, streams
// in chunks, and takes changes from one thread while another mixes.
#include "qf/sound/kit/Mixer.h"

#include "qf/sound/kit/WavTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using qf::sound::kit::DecodedSample;
using qf::sound::kit::Mixer;
using qf::sound::kit::SampleStream;

// Drives a mixer by hand, calling Mix where an audio device would, and checks the exact 16-bit
// values that come out. The helpers build a mono sample and run one mixing pass; the tests then
// look at the voices still playing and at the list of ended ones. Mixing moves the voices forward,
// so the order of passes and of pause, stop and take calls is part of what is checked. The last
// test mixes on a second thread instead.
std::shared_ptr<const DecodedSample> MonoSample(std::vector<int16_t> frames, int rate = 48000)
{
    auto sample = std::make_shared<DecodedSample>();
    sample->m_Channels = 1;
    sample->m_SampleRate = rate;
    sample->m_Frames.assign(frames.begin(), frames.end());
    return sample;
}

// Returns two values per frame, left then right, so a mono frame of 5 shows up as 5, 5. A second
// call continues where the first one left off.
std::vector<int16_t> MixFrames(Mixer& mixer, int frames)
{
    std::vector<int16_t> out(size_t(frames) * 2, 1234); // overwritten, never added to
    mixer.Mix(out.data(), frames);
    return out;
}

TEST(Mixer, TwoVoicesAreSummedAndClampedToSixteenBits)
{
    struct Case {
        const char* name;
        int16_t a;
        int16_t b;
        float volumeA;
        int16_t expected;
    };
    // Half volume is a gain of 8192 out of 16384: 8000 becomes 4000, and 100 more makes 4100. The
    // clamped rows sum to 40000 and -40000 in 32 bits before being cut to the 16-bit range. A
    // voice at volume 0 adds nothing but still plays through and ends.
    const Case cases[] = {
        { "plain sum", 1000, 2000, 1.0f, 3000 },
        { "opposite signs cancel", 12000, -12000, 1.0f, 0 },
        { "half volume", 8000, 100, 0.5f, 4100 },
        { "clamped high", 30000, 10000, 1.0f, 32767 },
        { "clamped low", -30000, -10000, 1.0f, -32768 },
        { "silent voice", 30000, -5, 0.0f, -5 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mixer mixer(48000, 4);
        ASSERT_NE(mixer.Play(MonoSample({ c.a, c.a }), false, c.volumeA, false), Mixer::kNoVoice);
        ASSERT_NE(mixer.Play(MonoSample({ c.b, c.b }), false, 1.0f, false), Mixer::kNoVoice);
        // One frame more than the samples hold, so the last pair must be silence rather than the
        // buffer's filler.
        const std::vector<int16_t> out = MixFrames(mixer, 3);
        EXPECT_EQ(out, (std::vector<int16_t> { c.expected, c.expected, c.expected, c.expected, 0, 0 }));
        EXPECT_EQ(mixer.GetVoiceCount(), 0u) << "both ended with their data";
        EXPECT_EQ(mixer.TakeEnded().size(), 2u);
    }
}

TEST(Mixer, AStreamedTrackReadInChunksEqualsTheFile)
{
    // More than three chunks, and mixed in pieces that never line up with them.
    const int frames = Mixer::kStreamChunkFrames * 3 + 517;
    const std::vector<int16_t> ramp = zt::Ramp(frames);
    const std::string wav = zt::MakeWav(ramp, 1, 48000);
    std::unique_ptr<SampleStream> stream = SampleStream::Open(std::vector<uint8_t>(wav.begin(), wav.end()));
    ASSERT_TRUE(stream);
    Mixer mixer(48000, 2);
    const Mixer::VoiceId voice = mixer.PlayStream(std::move(stream), false, 1.0f, false);
    ASSERT_NE(voice, Mixer::kNoVoice);

    std::vector<int16_t> heard;
    // The track is 4096 * 3 + 517 = 12805 frames, so it takes 13 passes. The last one runs out
    // after 805 frames, finds no further chunk and ends the voice, leaving 195 silent frames.
    while (mixer.IsPlaying(voice)) {
        const std::vector<int16_t> out = MixFrames(mixer, 1000);
        heard.insert(heard.end(), out.begin(), out.end());
        // Two values are heard per frame, so this limit is twice the track's length; it keeps a
        // stream that never ends from looping forever.
        ASSERT_LT(heard.size(), size_t(frames) * 4) << "the stream never ended";
    }
    ASSERT_GE(heard.size(), size_t(frames) * 2);
    for (int i = 0; i < frames; ++i) {
        ASSERT_EQ(heard[size_t(i) * 2], ramp[size_t(i)]) << "frame " << i;
        ASSERT_EQ(heard[size_t(i) * 2 + 1], ramp[size_t(i)]) << "frame " << i;
    }
    for (size_t i = size_t(frames) * 2; i < heard.size(); ++i)
        ASSERT_EQ(heard[i], 0) << "silence after the end";
    EXPECT_EQ(mixer.TakeEnded(), std::vector<Mixer::VoiceId> { voice });
}

TEST(Mixer, LoopsWrapAndStereoKeepsItsSides)
{
    Mixer mixer(48000, 2);
    auto stereo = std::make_shared<DecodedSample>();
    stereo->m_Channels = 2;
    stereo->m_SampleRate = 48000;
    stereo->m_Frames = { 1, -1, 2, -2 };
    const Mixer::VoiceId voice = mixer.Play(stereo, true, 1.0f, false);
    // Five frames of a two-frame loop wrap twice inside one pass: frames 0, 1, 0, 1, 0.
    EXPECT_EQ(MixFrames(mixer, 5), (std::vector<int16_t> { 1, -1, 2, -2, 1, -1, 2, -2, 1, -1 }));
    EXPECT_TRUE(mixer.IsPlaying(voice)) << "a loop does not end";
    EXPECT_TRUE(mixer.Stop(voice));
    EXPECT_FALSE(mixer.IsPlaying(voice));
    // Stop removes the voice at once, so the next pass has nothing to add.
    EXPECT_EQ(MixFrames(mixer, 1), (std::vector<int16_t> { 0, 0 }));
}

TEST(Mixer, AnotherRateIsResampledLinearly)
{
    // 24 kHz into 48 kHz: twice the frames, the new ones halfway between.
    Mixer mixer(48000, 1);
    const Mixer::VoiceId voice = mixer.Play(MonoSample({ 0, 1000, 2000, 3000 }, 24000), false, 1.0f, false);
    // Each output frame moves the source by half a frame. Position 0.5 gives 0 + 1000 / 2 = 500.
    // Position 3.5 has no frame after it, so frame 3 is held and 3000 comes twice; position 4 is
    // past the end, which gives the final 0.
    const std::vector<int16_t> out = MixFrames(mixer, 9);
    const std::vector<int16_t> left = { out[0], out[2], out[4], out[6], out[8], out[10], out[12], out[14], out[16] };
    EXPECT_EQ(left, (std::vector<int16_t> { 0, 500, 1000, 1500, 2000, 2500, 3000, 3000, 0 }));
    EXPECT_FALSE(mixer.IsPlaying(voice));
}

TEST(Mixer, PausedVoicesHoldTheirPlaceAndFullMixersRefuse)
{
    Mixer mixer(48000, 1);
    const Mixer::VoiceId voice = mixer.Play(MonoSample({ 5, 6 }), false, 1.0f, true);
    // A paused voice still occupies its place, so the mixer counts as full.
    EXPECT_EQ(mixer.Play(MonoSample({ 1 }), false, 1.0f, false), Mixer::kNoVoice) << "one voice only";
    EXPECT_EQ(MixFrames(mixer, 1), (std::vector<int16_t> { 0, 0 }));
    ASSERT_TRUE(mixer.SetPaused(voice, false));
    // The first frame comes out now: the pass mixed during the pause did not move the voice.
    EXPECT_EQ(MixFrames(mixer, 1), (std::vector<int16_t> { 5, 5 }));
    mixer.SetAllPaused(true);
    EXPECT_EQ(MixFrames(mixer, 1), (std::vector<int16_t> { 0, 0 }));
    mixer.SetAllPaused(false);
    EXPECT_EQ(MixFrames(mixer, 1), (std::vector<int16_t> { 6, 6 }));
    // The voice left the mixer in the very pass that played its last frame, so its id is no longer
    // found.
    EXPECT_FALSE(mixer.SetVolume(voice, 1.0f)) << "ended";
}

// Ends taken into a list the caller keeps come once each, and the list
// holds only the latest ends.
TEST(Mixer, EndsTakenIntoAKeptListComeOnceEach)
{
    Mixer mixer(48000, 8);
    auto sample = MonoSample(zt::Ramp(100));
    const Mixer::VoiceId first = mixer.Play(sample, false, 1.0f, false);
    const Mixer::VoiceId second = mixer.Play(sample, true, 1.0f, false);
    // The stale 99 must disappear: TakeEnded empties the caller's list before filling it.
    std::vector<Mixer::VoiceId> kept { 99 };
    ASSERT_TRUE(mixer.Stop(second));
    mixer.TakeEnded(kept);
    EXPECT_EQ(kept, std::vector<Mixer::VoiceId> { second });
    int16_t out[200 * 2];
    // 200 frames outlast the 100-frame sample, so the first voice ends by itself here, while the
    // second was reported through Stop.
    mixer.Mix(out, 200);
    mixer.TakeEnded(kept);
    EXPECT_EQ(kept, std::vector<Mixer::VoiceId> { first });
    mixer.TakeEnded(kept);
    EXPECT_TRUE(kept.empty());
}

// The audio device's thread mixes while the update thread starts, changes
// and stops voices (run under the thread sanitizer).
TEST(Mixer, VoicesChangeWhileAnotherThreadMixes)
{
    Mixer mixer(48000, 8);
    std::atomic<bool> done { false };
    std::thread device([&] {
        int16_t out[256 * 2];
        while (!done.load())
            mixer.Mix(out, 256);
    });
    auto sample = MonoSample(zt::Ramp(2000));
    std::vector<Mixer::VoiceId> kept;
    // Rounds 2, 6, 10 and so on start loops that nobody stops, so the mixer fills up along the
    // way. Play then returns kNoVoice, and the calls made with that id find no voice and return
    // false.
    for (int round = 0; round < 200; ++round) {
        const Mixer::VoiceId voice = mixer.Play(sample, round % 2 == 0, 0.5f, false);
        mixer.SetVolume(voice, 0.25f);
        mixer.SetPaused(voice, round % 3 == 0);
        if (round % 4 == 0)
            mixer.Stop(voice);
        // Both forms: the kept list's room goes back and forth with the mixer's.
        if (round % 2 == 0)
            mixer.TakeEnded();
        else
            mixer.TakeEnded(kept);
    }
    // Wait for the device to have mixed something after the last change.
    const int64_t seen = mixer.GetFramesMixed();
    // Mix adds to the count while holding the lock, so a rise after this reading comes from a pass
    // that began after the loop's last locked call.
    while (mixer.GetFramesMixed() <= seen)
        std::this_thread::yield();
    // The thread uses the mixer and the flag by reference, so it must be joined before they go out
    // of scope.
    done = true;
    device.join();
    EXPECT_LE(mixer.GetVoiceCount(), 8u);
}

} // namespace
