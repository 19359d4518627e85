// The mixing event system over project and sample files on disk, with an
// output on the test's own clock: events play and finish as time passes,
// categories scale what is heard, music cues and streamed channels play.
#include "qf/sound/kit/Event.h"
#include "qf/sound/kit/EventSystem.h"
#include "qf/sound/kit/KitMemory.h"
#include "qf/sound/kit/Mixer.h"
#include "qf/sound/kit/MusicSystem.h"
#include "qf/sound/kit/Output.h"
#include "qf/sound/kit/ProjectFile.h"
#include "qf/sound/kit/System.h"
#include "qf/sound/kit/WavTestSupport.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace qf::sound::kit;

// Mixes a set number of frames per update and keeps the last block.
class StepOutput final : public Output {
public:
    explicit StepOutput(int* framesPerUpdate, std::vector<int16_t>* heard)
        : m_FramesPerUpdate(framesPerUpdate), m_Heard(heard)
    {
    }
    Result Start(Mixer& mixer) override
    {
        m_Mixer = &mixer;
        return kOK;
    }
    void Stop() override { m_Mixer = nullptr; }
    void Update() override
    {
        if (!m_Mixer || *m_FramesPerUpdate <= 0)
            return;
        m_Heard->assign(size_t(*m_FramesPerUpdate) * 2, 0);
        m_Mixer->Mix(m_Heard->data(), *m_FramesPerUpdate);
    }
    const char* GetName() const override { return "step"; }

private:
    int* m_FramesPerUpdate;
    std::vector<int16_t>* m_Heard;
    Mixer* m_Mixer = nullptr;
};

int s_Finished = 0;

Result CountFinished(Event*, int type, void*, void*, void*)
{
    if (type == kEventCallbackFinished)
        ++s_Finished;
    return kOK;
}

int s_ChannelEnds = 0;

Result CountChannelEnds(Channel*, int type, void*, void*)
{
    if (type == kChannelCallbackEnd)
        ++s_ChannelEnds;
    return kOK;
}

class MixingEventSystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        s_Finished = 0;
        s_ChannelEnds = 0;
        m_Folder = zt::MakeTempDir("soundkit");
        // 4800 frames of a constant 1000 at 48 kHz: a tenth of a second.
        ASSERT_TRUE(zt::WriteFile(m_Folder + "/tone.wav", zt::MakeWav(std::vector<int16_t>(4800, 1000), 1, 48000)));
        ASSERT_TRUE(zt::WriteFile(m_Folder + "/bed.wav", zt::MakeWav(std::vector<int16_t>(100, 2000), 1, 48000)));
        ASSERT_TRUE(zt::WriteFile(m_Folder + "/song.wav", zt::MakeWav(zt::Ramp(9000), 1, 48000)));
        ProjectData project;
        project.m_Name = "test";
        project.m_Categories = { { "sfx", 1.0f }, { "music", 1.0f } };
        ProjectEvent tone;
        tone.m_Path = "sound/ui/tone";
        tone.m_Files = { "tone.wav" };
        ProjectEvent bed;
        bed.m_Path = "sound/ambient/bed";
        bed.m_Loop = true;
        bed.m_Volume = 0.5f;
        bed.m_Files = { "bed.wav" };
        project.m_Events = { tone, bed };
        project.m_Cues = { { "music/song", "song.wav", false } };
        const std::vector<uint8_t> bytes = WriteProjectFile(project);
        ASSERT_TRUE(zt::WriteFile(m_Folder + "/test.fev", std::string(bytes.begin(), bytes.end())));

        m_System = CreateMixingEventSystem(std::make_unique<StepOutput>(&m_FramesPerUpdate, &m_Heard));
        ASSERT_EQ(m_System->init(8, kInitRightHanded3D | kInitVirtualVoices, nullptr, 0), kOK);
        EventProject* loaded = nullptr;
        ASSERT_EQ(m_System->load((m_Folder + "/test.fev").c_str(), nullptr, &loaded), kOK);
        ASSERT_NE(loaded, nullptr);
    }
    void TearDown() override
    {
        if (m_System)
            m_System->release();
    }

    Event* MakeEvent(const char* name)
    {
        Event* event = nullptr;
        EXPECT_EQ(m_System->getEvent(name, 0, &event), kOK);
        return event;
    }

    std::string m_Folder;
    int m_FramesPerUpdate = 0;
    std::vector<int16_t> m_Heard;
    EventSystem* m_System = nullptr;
};

TEST_F(MixingEventSystemTest, AnEventPlaysItsLengthThenFinishesInsideUpdate)
{
    Event* tone = MakeEvent("sound/ui/tone");
    ASSERT_NE(tone, nullptr);
    EventInfo info;
    ASSERT_EQ(tone->getInfo(&info), kOK);
    EXPECT_STREQ(info.name, "sound/ui/tone");
    EXPECT_EQ(info.lengthMs, 100);
    ASSERT_EQ(tone->setCallback(CountFinished, nullptr), kOK);
    ASSERT_EQ(tone->start(), kOK);
    unsigned state = 0;
    ASSERT_EQ(tone->getState(&state), kOK);
    EXPECT_EQ(state, kEventStatePlaying);

    m_FramesPerUpdate = 4000;
    ASSERT_EQ(m_System->update(), kOK);
    EXPECT_EQ(m_Heard[0], 1000);
    EXPECT_EQ(s_Finished, 0) << "800 frames are left";
    ASSERT_EQ(m_System->update(), kOK);
    EXPECT_EQ(s_Finished, 1);
    ASSERT_EQ(tone->getState(&state), kOK);
    EXPECT_EQ(state, 0u);
    EXPECT_EQ(tone->release(true, false), kOK);
}

TEST_F(MixingEventSystemTest, CategoriesAndMuteScaleWhatIsHeard)
{
    Event* bed = MakeEvent("sound/ambient/bed");
    ASSERT_NE(bed, nullptr);
    EventInfo info;
    ASSERT_EQ(bed->getInfo(&info), kOK);
    EXPECT_LT(info.lengthMs, 0) << "a loop has no length";
    ASSERT_EQ(bed->start(), kOK);
    EventCategory* sfx = nullptr;
    EventCategory* master = nullptr;
    ASSERT_EQ(m_System->getCategory("sfx", &sfx), kOK);
    ASSERT_EQ(m_System->getCategory("master", &master), kOK);
    EventCategory* missing = nullptr;
    EXPECT_NE(m_System->getCategory("voices", &missing), kOK);

    struct Step {
        const char* name;
        float sfxVolume;
        bool masterMute;
        float eventVolume;
        int16_t expected;
    };
    const Step steps[] = {
        { "authored half volume", 1.0f, false, 1.0f, 1000 },
        { "category halves it again", 0.5f, false, 1.0f, 500 },
        { "event volume", 0.5f, false, 0.25f, 125 },
        { "master mute", 0.5f, true, 0.25f, 0 },
        { "unmuted", 1.0f, false, 1.0f, 1000 },
    };
    m_FramesPerUpdate = 10;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        ASSERT_EQ(sfx->setVolume(step.sfxVolume), kOK);
        ASSERT_EQ(master->setMute(step.masterMute), kOK);
        ASSERT_EQ(bed->setVolume(step.eventVolume), kOK);
        ASSERT_EQ(m_System->update(), kOK);
        EXPECT_EQ(m_Heard[0], step.expected);
    }
    EXPECT_EQ(s_Finished, 0);
}

// An event released while it plays leaves its storage to the next one: the
// next is new in every way (name, volume, mute, callback), and the end the
// released one's voice reports reaches nobody.
TEST_F(MixingEventSystemTest, AnEventMadeAfterAReleaseIsNewAndHearsNoEndOfTheReleasedOne)
{
    Event* tone = MakeEvent("sound/ui/tone");
    ASSERT_NE(tone, nullptr);
    ASSERT_EQ(tone->setCallback(CountFinished, nullptr), kOK);
    ASSERT_EQ(tone->setVolume(0.25f), kOK);
    ASSERT_EQ(tone->setMute(true), kOK);
    ASSERT_EQ(tone->start(), kOK);
    ASSERT_EQ(tone->release(true, false), kOK);

    Event* again = MakeEvent("sound/ui/tone");
    Event* bed = MakeEvent("sound/ambient/bed");
    ASSERT_NE(again, nullptr);
    ASSERT_NE(bed, nullptr);
    EventInfo info;
    ASSERT_EQ(bed->getInfo(&info), kOK);
    EXPECT_STREQ(info.name, "sound/ambient/bed");
    EXPECT_LT(info.lengthMs, 0);
    bool paused = true;
    ASSERT_EQ(again->getPaused(&paused), kOK);
    EXPECT_FALSE(paused);
    ASSERT_EQ(again->start(), kOK);
    m_FramesPerUpdate = 10;
    ASSERT_EQ(m_System->update(), kOK);
    EXPECT_EQ(m_Heard[0], 1000) << "neither quieted nor muted";
    EXPECT_EQ(s_Finished, 0);
    unsigned state = 0;
    ASSERT_EQ(again->getState(&state), kOK);
    EXPECT_EQ(state, kEventStatePlaying);
    ASSERT_EQ(again->setCallback(CountFinished, nullptr), kOK);
    m_FramesPerUpdate = 4800;
    ASSERT_EQ(m_System->update(), kOK);
    EXPECT_EQ(s_Finished, 1) << "its own end";
    EXPECT_EQ(again->release(true, false), kOK);
    EXPECT_EQ(bed->release(true, false), kOK);
}

TEST_F(MixingEventSystemTest, UnknownEventsAndDamagedProjectsAreRefused)
{
    Event* event = nullptr;
    EXPECT_EQ(m_System->getEvent("sound/ui/missing", 0, &event), kErrEventNotFound);
    EXPECT_EQ(event, nullptr);
    ASSERT_TRUE(zt::WriteFile(m_Folder + "/damaged.fev", "ZSEP\x01\x00\x00\x00\xff"));
    EventProject* project = nullptr;
    EXPECT_EQ(m_System->load((m_Folder + "/damaged.fev").c_str(), nullptr, &project), kErrFormat);
    EXPECT_EQ(m_System->load((m_Folder + "/absent.fev").c_str(), nullptr, &project), kErrFileNotFound);
    EXPECT_EQ(project, nullptr);
}

TEST_F(MixingEventSystemTest, ACueAndAStreamedChannelPlayAndEnd)
{
    MusicSystem* music = nullptr;
    ASSERT_EQ(m_System->getMusicSystem(&music), kOK);
    std::vector<MusicEntry> cues;
    ASSERT_EQ(music->getCues("music/song", &cues), kOK);
    ASSERT_EQ(cues.size(), 1u);
    MusicPrompt* prompt = nullptr;
    ASSERT_EQ(music->prepareCue(cues[0].id, &prompt), kOK);
    ASSERT_EQ(prompt->begin(), kOK);
    m_FramesPerUpdate = 3;
    ASSERT_EQ(m_System->update(), kOK);
    EXPECT_EQ(m_Heard, (std::vector<int16_t> { -10000, -10000, -9993, -9993, -9986, -9986 }));
    ASSERT_EQ(music->setPaused(true), kOK);
    ASSERT_EQ(m_System->update(), kOK);
    EXPECT_EQ(m_Heard[0], 0) << "paused";
    ASSERT_EQ(prompt->end(), kOK);
    ASSERT_EQ(prompt->release(), kOK);

    System* system = nullptr;
    ASSERT_EQ(m_System->getSystemObject(&system), kOK);
    Sound* sample = nullptr;
    EXPECT_EQ(system->createSound((m_Folder + "/absent.ogg").c_str(), kModeCreateStream, &sample),
              kErrFileNotFound);
    ASSERT_EQ(system->createSound((m_Folder + "/song.wav").c_str(), kModeCreateStream | kModeHardware, &sample),
              kOK);
    Channel* channel = nullptr;
    ASSERT_EQ(system->playSound(kChannelFree, sample, false, &channel), kOK);
    ASSERT_EQ(channel->setCallback(CountChannelEnds), kOK);
    ASSERT_EQ(channel->setVolume(0.5f), kOK);
    m_FramesPerUpdate = 5000;
    ASSERT_EQ(m_System->update(), kOK);
    EXPECT_EQ(m_Heard[0], -5000);
    EXPECT_EQ(s_ChannelEnds, 0);
    ASSERT_EQ(m_System->update(), kOK);
    EXPECT_EQ(s_ChannelEnds, 1);
    EXPECT_EQ(channel->stop(), kErrInvalidHandle) << "an ended channel is gone";
    EXPECT_EQ(sample->release(), kOK);
}

TEST(SilentOutput, MixesTheTimeThatPassedOnItsClock)
{
    int64_t now = 0;
    std::unique_ptr<Output> output = CreateSilentOutput([&now] { return now; });
    Mixer mixer(48000, 1);
    ASSERT_EQ(output->Start(mixer), kOK);
    struct Step {
        int64_t advanceMicroseconds;
        int64_t expectedTotal;
    };
    // A third of a millisecond is 16 frames: the fractions add up.
    const Step steps[] = { { 0, 0 }, { 1000, 48 }, { 333, 63 }, { 333, 79 }, { 334, 96 }, { 2000000, 12096 } };
    for (const Step& step : steps) {
        now += step.advanceMicroseconds;
        output->Update();
        EXPECT_EQ(mixer.GetFramesMixed(), step.expectedTotal) << "after " << now << " us";
    }
}

} // namespace
