// The engine sound manager over the scripted sound-event layer: start-up and
// its flags, projects, one-shot sounds, categories and the listener.
#include "qf/sound/SoundManager.h"

#include "ScriptedSoundKit.h"
#include "TestSupport.h"
#include "qf/Platform.h"
#include "qf/PlatformSettings.h"
#include "qf/Timestep.h"
#include "qf/VFS.h"
#include "qf/sound/Sound.h"
#include "qf/sound/kit/KitTypes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using qf::sound::Sound;
using qf::sound::SoundManager;
using Vectormath::Aos::Vector3;
namespace kit = qf::sound::kit;

// These tests cover the manager apart from its music, checking each public call against what the
// scripted kit recorded. The kit is filled in SetUp with one short event, one looping event and
// two categories, before a manager exists. Most tests take the shared manager from Manager() and
// initialise it themselves, while the tests of start-up build their own in a loop over one kit.
// Time passes only in Update, which is also where finished sounds are dropped and platform signals
// are read.
class SoundManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qf::PlatformSettings::Get().StoreMusicPlaybackState(0);
        // The number is the length in milliseconds; the negative one below marks an event that
        // loops and does not end by itself.
        m_Kit.AddEvent("sound/ui/generic/buyitem", 250);
        m_Kit.AddEvent("sound/ambient/bath", -1);
        m_Kit.AddCategory("sfx");
        m_Kit.AddCategory("music");
    }
    void TearDown() override { m_Manager.reset(); }

    // Made on first use, so that a test with local managers has no second event system in the kit.
    // The check that no system is left alive depends on that.
    SoundManager& Manager()
    {
        if (!m_Manager)
            m_Manager = std::make_unique<SoundManager>();
        return *m_Manager;
    }

    zt::ScriptedSoundKit m_Kit;
    // Made after the kit and gone before it: its event system is the kit's.
    std::unique_ptr<SoundManager> m_Manager;
};

TEST_F(SoundManagerTest, InitialisationFollowsItsFlags)
{
    struct Case {
        const char* name;
        int flags;
        int speakerMode;
        int softwareRate;
        int audioCategory;
        unsigned initFlags;
    };
    // The first row is the baseline, and each other row sets one flag and differs from it in one
    // expected value. Profiling, for example, adds 0x20 to the init flags, turning 0x82 into 0xa2.
    const Case cases[] = {
        { "the game's flags", 0, kit::kSpeakerModeStereo, 0, 1, 0x82 },
        { "mono", SoundManager::kFlagMono, kit::kSpeakerModeMono, 0, 1, 0x82 },
        { "solo category", SoundManager::kFlagSoloCategory, kit::kSpeakerModeStereo, 0, 2, 0x82 },
        { "profiling", SoundManager::kFlagProfile, kit::kSpeakerModeStereo, 0, 1, 0xa2 },
        { "24 kHz", SoundManager::kFlagSoftwareFormat24k, kit::kSpeakerModeStereo, 24000, 1, 0x82 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The kit lives through all rounds, so a rate set in one would still be there in the next.
        // Zero here means that no software format was set.
        m_Kit.m_SoftwareRate = 0;
        m_Kit.ClearCalls();
        // Local to the round: its destructor gives the event system back before the next manager
        // asks for one.
        SoundManager manager;
        ASSERT_TRUE(manager.Initialize(c.flags, 32));
        EXPECT_TRUE(manager.IsInitialized());
        EXPECT_EQ(m_Kit.m_InitChannels, 32);
        EXPECT_EQ(m_Kit.m_InitFlags, c.initFlags);
        EXPECT_EQ(m_Kit.m_SpeakerMode, c.speakerMode);
        EXPECT_EQ(m_Kit.m_SoftwareRate, c.softwareRate);
        EXPECT_EQ(m_Kit.m_ExtraDriverData.audioCategory, c.audioCategory);
        EXPECT_FALSE(m_Kit.m_ExtraDriverData.forceSpeakerOutput);
        if (c.softwareRate) {
            EXPECT_EQ(m_Kit.CountCalls("System::setSoftwareFormat 24000 2 0 2 1"), 1);
        }
        // Again: true, and nothing happens.
        const size_t calls = m_Kit.m_Calls.size();
        // The arguments differ from the first call on purpose. The stored flags staying as they
        // were shows that a second call does not take over its own.
        EXPECT_TRUE(manager.Initialize(8, 4));
        EXPECT_EQ(m_Kit.m_Calls.size(), calls);
        EXPECT_EQ(manager.GetInitializationFlags(), c.flags);
    }
    EXPECT_EQ(m_Kit.m_LiveSystems, 0) << "each manager released its event system";
}

TEST_F(SoundManagerTest, AFailedStepLeavesItUninitialisedAndSilent)
{
    for (const char* call : { "EventSystem::init", "EventSystem::getMusicSystem", "System::setSpeakerMode" }) {
        SCOPED_TRACE(call);
        // One step of the start-up fails in each round: the event system's own start, a later
        // query, or a setting made on the way.
        m_Kit.Fail(call, kit::kErrOutputInit);
        SoundManager manager;
        EXPECT_FALSE(manager.Initialize(0, 32));
        EXPECT_FALSE(manager.IsInitialized());
        // Checked while the manager still exists, so it is Initialize that gives the system up on
        // failure, not the destructor.
        EXPECT_EQ(m_Kit.m_LiveSystems, 0) << "shut down again";
        // From here on the manager has no event system. Calls with a result must report failure,
        // and the update must simply return.
        EXPECT_FALSE(manager.CreateSound("sound/ui/generic/buyitem"));
        EXPECT_FALSE(manager.SetMute(true));
        EXPECT_FALSE(manager.SetVolume("sfx", 0.5f));
        EXPECT_FALSE(manager.LoadEventProject("/published/sound/sound.fev"));
        manager.Update(qf::Timestep(16));
    }
}

TEST_F(SoundManagerTest, AProjectLoadsOnceUnderEverySpellingOfItsPath)
{
    const std::string folder = zt::MakeTempDir("sound project");
    ASSERT_TRUE(zt::WriteFile(folder + "/sound.fev", "scripted"));
    qf::VFS::GetVFS()->Mount(qf::Platform::GetFileSystem(), folder.c_str(), "/soundtest");
    ASSERT_TRUE(Manager().Initialize(0, 32));
    EXPECT_TRUE(Manager().LoadEventProject("/soundtest/sound.fev"));
    // The dot is dropped and "x/.." cancels out, which leaves /soundtest/sound.fev. No folder x
    // was made, so the path is resolved as text and not by looking at the disk.
    EXPECT_TRUE(Manager().LoadEventProject("/soundtest/./x/../sound.fev"));
    // One load for two requests, and the layer is given the path on disk, not the one inside the
    // mount.
    EXPECT_EQ(m_Kit.m_LoadedProjects, std::vector<std::string> { folder + "/sound.fev" });
    // The count is kept under the resolved path, so a third spelling, with a doubled slash, finds
    // both loads.
    EXPECT_EQ(Manager().GetEventProjectRefCount("/soundtest//sound.fev"), 2);
    EXPECT_FALSE(Manager().LoadEventProject("/soundtest/missing.fev")) << "not recorded";
    m_Kit.Fail("EventSystem::load", kit::kErrFormat);
    EXPECT_FALSE(Manager().LoadEventProject("/soundtest/../soundtest/other.fev"));
    EXPECT_EQ(Manager().GetEventProjectRefCount("/soundtest/other.fev"), 0);
}

TEST_F(SoundManagerTest, AOneShotLivesWhileItPlaysAndGoesAtTheNextUpdateAfterItFinished)
{
    ASSERT_TRUE(Manager().Initialize(0, 32));
    Manager().PlaySound("sound/ui/generic/buyitem", 0.5f, Vector3(1.0f, 2.0f, 3.0f), Vector3(0.0f),
                        Vector3(0.0f, 0.0f, -1.0f));
    // This record belongs to the kit and stays readable after the event is released, which the
    // check of m_Released further down relies on.
    zt::ScriptedSoundKit::EventState* played = m_Kit.FindEvent("sound/ui/generic/buyitem");
    ASSERT_NE(played, nullptr);
    EXPECT_TRUE(played->m_Playing);
    EXPECT_EQ(played->m_Volume, 0.5f);
    EXPECT_EQ(played->m_Position.y, 2.0f);
    EXPECT_EQ(Manager().GetOneShotSoundCount(), 1u);

    Manager().Update(qf::Timestep(16));
    EXPECT_EQ(Manager().GetOneShotSoundCount(), 1u) << "still playing";
    EXPECT_FALSE(played->m_Released);

    // It finishes inside the layer's update; the entry goes in the same
    // update's last step, and the sound with it.
    m_Kit.FinishEvent("sound/ui/generic/buyitem");
    Manager().Update(qf::Timestep(16));
    EXPECT_EQ(Manager().GetOneShotSoundCount(), 0u);
    EXPECT_TRUE(played->m_Released);

    Manager().PlaySound("sound/ui/missing", 1.0f, Vector3(0.0f), Vector3(0.0f), Vector3(0.0f));
    EXPECT_EQ(Manager().GetOneShotSoundCount(), 0u) << "no event, no sound";

    // A looping event would stay in the list through any number of updates, so only the explicit
    // stop can empty it here.
    Manager().PlaySound("sound/ambient/bath", 1.0f, Vector3(0.0f), Vector3(0.0f), Vector3(0.0f));
    Manager().StopAllOneShotSounds();
    EXPECT_EQ(Manager().GetOneShotSoundCount(), 0u);
    // An immediate stop is logged with the word "immediate" before the name and would not match.
    // The sound is thus allowed its authored fade.
    EXPECT_EQ(m_Kit.CountCalls("Event::stop sound/ambient/bath"), 1) << "stopped, not cut";
}

TEST_F(SoundManagerTest, MusicVolumeIsRememberedEvenWithoutTheCategory)
{
    ASSERT_TRUE(Manager().Initialize(0, 32));
    EXPECT_TRUE(Manager().SetVolume("sfx", 0.25f));
    EXPECT_EQ(m_Kit.m_Categories["sfx"].m_Volume, 0.25f);
    EXPECT_TRUE(Manager().SetVolume("music", 0.5f));
    EXPECT_EQ(Manager().GetMusicVolume(), 0.5f);

    // Taking the category away separates the two things SetVolume does for music: setting the
    // category's volume, which now fails, and storing the value for streamed tracks, which still
    // happens.
    m_Kit.m_Categories.erase("music");
    EXPECT_FALSE(Manager().SetVolume("music", 0.75f)) << "the projects have no music category";
    EXPECT_EQ(Manager().GetMusicVolume(), 0.75f) << "yet the streamed music takes it";

    EXPECT_TRUE(Manager().SetMute(true));
    EXPECT_TRUE(Manager().IsMuted());
    // Muting acts on the master category, so the volumes set on sfx and music above are not
    // involved.
    EXPECT_TRUE(m_Kit.m_Categories["master"].m_Mute);
    EXPECT_TRUE(Manager().SetMute(false));
    EXPECT_FALSE(Manager().IsMuted());
}

TEST_F(SoundManagerTest, TheListenersUpIsMadePerpendicularToForwardAndOfUnitLength)
{
    ASSERT_TRUE(Manager().Initialize(0, 32));
    struct Case {
        Vector3 forward;
        Vector3 up;
        Vector3 expectedUp;
    };
    // The first row only needs its length brought to one. In the third, the part of up along
    // forward is 3, so (3, 0, 4) becomes (0, 0, 4), and dividing by its length of 4 gives (0, 0,
    // 1).
    const Case cases[] = {
        { Vector3(0.0f, 0.0f, -1.0f), Vector3(0.0f, 2.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f) },
        { Vector3(0.0f, 0.0f, -1.0f), Vector3(0.0f, 1.0f, -1.0f), Vector3(0.0f, 1.0f, 0.0f) },
        { Vector3(1.0f, 0.0f, 0.0f), Vector3(3.0f, 0.0f, 4.0f), Vector3(0.0f, 0.0f, 1.0f) },
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Manager().SetListenerAttributes(Vector3(5.0f, 0.0f, 0.0f), Vector3(0.0f), c.forward, c.up));
        const kit::Vector up = m_Kit.m_ListenerUp;
        EXPECT_NEAR(up.x, c.expectedUp.getX(), 1e-5f);
        EXPECT_NEAR(up.y, c.expectedUp.getY(), 1e-5f);
        EXPECT_NEAR(up.z, c.expectedUp.getZ(), 1e-5f);
        EXPECT_NEAR(std::sqrt(up.x * up.x + up.y * up.y + up.z * up.z), 1.0f, 1e-5f);
        // Compared exactly, unlike up, because no arithmetic is done on forward.
        EXPECT_EQ(m_Kit.m_ListenerForward.x, c.forward.getX()) << "forward goes on as given";
    }
}

TEST_F(SoundManagerTest, ThePlatformsCallbacksOnlyRaiseTheSignalThatUpdatePolls)
{
    ASSERT_TRUE(Manager().Initialize(0, 32));
    qf::PlatformSettings::Get().StoreMusicPlaybackState(1); // the user's music plays
    // Storing the state does not reach the manager by itself; it goes on with the value it read
    // last.
    EXPECT_FALSE(Manager().IsUserMusicPlaying());
    // The callback runs on another thread, as it may on the platform. The join makes sure the
    // signal is raised before the next check, so the unchanged answer is due to the missing update
    // and not to timing.
    std::thread main([this] { Manager().OnMusicPlayerStateChange(); });
    main.join();
    EXPECT_FALSE(Manager().IsUserMusicPlaying()) << "nothing until the update";
    Manager().Update(qf::Timestep(16));
    EXPECT_TRUE(Manager().IsUserMusicPlaying());
    EXPECT_TRUE(Manager().IsMusicSuspended());
    qf::PlatformSettings::Get().StoreMusicPlaybackState(0);
    // Becoming active raises the same signal, so a change made while the application was away is
    // picked up without a callback of the music player.
    Manager().OnActivate();
    Manager().Update(qf::Timestep(16));
    EXPECT_FALSE(Manager().IsUserMusicPlaying());
    EXPECT_FALSE(Manager().IsMusicSuspended());
}

} // namespace
