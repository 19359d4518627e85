// The SDL2 output on SDL's dummy audio driver, which pulls frames on its own
// thread as a device does: the mixer runs there while voices change here.
#include "qf/sound/kit/Mixer.h"
#include "qf/sound/kit/Output.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <thread>

namespace {

using namespace qf::sound::kit;

TEST(SdlOutput, TheDevicesThreadPullsMixedFramesUntilStopped)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::unique_ptr<Output> output = CreateSdlOutput();
    ASSERT_TRUE(output);
    Mixer mixer(48000, 4);
    ASSERT_EQ(output->Start(mixer), kOK);
    EXPECT_STREQ(output->GetName(), "SDL2");
    auto sample = std::make_shared<DecodedSample>();
    sample->m_Channels = 1;
    sample->m_SampleRate = 22050;
    sample->m_Frames.assign(2205, 1000);
    Mixer::VoiceId voice = mixer.Play(sample, true, 1.0f, false);
    ASSERT_NE(voice, Mixer::kNoVoice);
    // Waits for the device's thread, however slowly it comes round.
    while (mixer.GetFramesMixed() < 4096) {
        mixer.SetVolume(voice, 0.5f);
        output->Update();
        std::this_thread::yield();
    }
    EXPECT_TRUE(mixer.Stop(voice));
    output->Stop();
    const int64_t after = mixer.GetFramesMixed();
    std::this_thread::yield();
    EXPECT_EQ(mixer.GetFramesMixed(), after) << "nothing pulls once stopped";
}

} // namespace
