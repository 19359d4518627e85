// The engine's music over the scripted sound-event layer: streamed tracks and
// their fades, music cues, pause and resume, and the user's own music, with
// time passing only through the updates' timesteps.
#include "qf/sound/SoundManager.h"

#include "ScriptedSoundKit.h"
#include "TestSupport.h"
#include "qf/Platform.h"
#include "qf/PlatformSettings.h"
#include "qf/Timestep.h"
#include "qf/VFS.h"
#include "qf/sound/kit/KitTypes.h"

#include <gtest/gtest.h>

namespace {

using qf::sound::SoundManager;
namespace kit = qf::sound::kit;

// A real SoundManager runs here over ScriptedSoundKit, which logs the layer's calls as text and
// exposes its channels, cues and pause flag for the checks. SetUp puts three dummy files behind a
// mounted folder and names them in the manager's track table, so StartMusic reaches a streamed
// track by a "home_" name and a cue of the kit by a "music/" name. The tests then compare three
// views of one request: the manager's hardware state, what the kit was told, and m_Ended, the
// count of ended calls.
class SoundManagerMusicTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The playback state sits in a process-wide object and outlasts a test. A 1 left there
        // would make the next manager hold its music back for the user's.
        qf::PlatformSettings::Get().StoreMusicPlaybackState(0);
        m_Folder = zt::MakeTempDir("music");
        // The files hold plain text, not audio: the layer is scripted, so nothing in these tests
        // decodes them.
        for (const char* track : { "a.ogg", "b.ogg", "c.ogg" })
            ASSERT_TRUE(zt::WriteFile(m_Folder + "/" + track, "track"));
        qf::VFS::GetVFS()->Mount(qf::Platform::GetFileSystem(), m_Folder.c_str(), "/musictest");
        m_Kit.AddCategory("music");
        m_Kit.AddCue("music/loading");
        m_Kit.AddCue("music/club");
        m_Manager = std::make_unique<SoundManager>();
        ASSERT_TRUE(m_Manager->Initialize(0, 32));
        auto& table = m_Manager->GetHardwareMusicTable();
        // The key is the name StartMusic is given and the value a path inside the mount. The kit
        // logs the path on disk instead, which is why the checks go through Native().
        table["home_a"] = "/musictest/a.ogg";
        table["home_b"] = "/musictest/b.ogg";
        table["home_c"] = "/musictest/c.ogg";
        // The handler captures the fixture, so the manager that holds it must not outlive the
        // fixture's members.
        m_Manager->SetHardwareMusicEndedHandler([this] { ++m_Ended; });
    }
    void TearDown() override
    {
        // The manager goes while the kit is still alive, since its event system belongs to the
        // kit.
        m_Manager.reset();
        qf::PlatformSettings::Get().StoreMusicPlaybackState(0);
    }

    std::string Native(const char* track) const { return m_Folder + "/" + track; }
    // The scripted channel of the newest play of a track, or null.
    zt::ScriptedSoundKit::ChannelState* Channel(const char* track) { return m_Kit.FindChannel(Native(track)); }
    // Counts how often a track was opened, by matching the kit's log line: the call, the path on
    // disk and the mode number. The mode is part of the match, so a track opened as anything but a
    // hardware stream is not counted.
    int Created(const char* track) const
    {
        return m_Kit.CountCalls("System::createSound " + Native(track) + " " +
                                std::to_string(kit::kModeCreateStream | kit::kModeHardware));
    }
    void Update(int milliseconds) { m_Manager->Update(qf::Timestep(milliseconds)); }
    // Storing the state is not enough, as the manager reads it only in an update after the signal
    // was raised. The update has a timestep of zero, so the change takes effect without moving a
    // running fade.
    void SetUserMusic(bool playing)
    {
        qf::PlatformSettings::Get().StoreMusicPlaybackState(playing ? 1 : 0);
        m_Manager->OnMusicPlayerStateChange();
        Update(0);
    }

    std::string m_Folder;
    zt::ScriptedSoundKit m_Kit;
    std::unique_ptr<SoundManager> m_Manager;
    int m_Ended = 0;
};

TEST_F(SoundManagerMusicTest, TheSameTrackAgainChangesNothing)
{
    ASSERT_TRUE(m_Manager->StartMusic("home_a", false, 100));
    // Only the priority differs from the first call. The channel still at 100 below shows that a
    // repeated request returns true without touching what plays.
    ASSERT_TRUE(m_Manager->StartMusic("home_a", false, 128));
    EXPECT_EQ(m_Manager->GetHardwareState(), SoundManager::kHardwarePlaying);
    EXPECT_EQ(Created("a.ogg"), 1);
    ASSERT_NE(Channel("a.ogg"), nullptr);
    EXPECT_EQ(Channel("a.ogg")->m_Priority, 100);
    EXPECT_EQ(Channel("a.ogg")->m_Volume, 1.0f);
}

TEST_F(SoundManagerMusicTest, AnotherTrackFadesTheFirstOverOneSecondThenStartsFromItsBeginning)
{
    ASSERT_TRUE(m_Manager->SetVolume("music", 0.5f));
    ASSERT_TRUE(m_Manager->StartMusic("home_a", false, 128));
    EXPECT_EQ(Channel("a.ogg")->m_Volume, 0.5f);
    ASSERT_TRUE(m_Manager->StartMusic("home_b", false, 128));
    EXPECT_EQ(m_Manager->GetHardwareState(), SoundManager::kHardwareFadingOut);
    // The fade level is 0.5 after 500 of 1000 ms, and 0.5 times the music volume of 0.5 gives
    // 0.25.
    Update(500);
    EXPECT_FLOAT_EQ(Channel("a.ogg")->m_Volume, 0.25f) << "half the fade, times the music volume";
    EXPECT_EQ(Created("b.ogg"), 0);
    // This makes 1100 ms in all, past the fade's second. The same update ends the first track and
    // opens the second, with no update in between where nothing plays.
    Update(600);
    EXPECT_FALSE(Channel("a.ogg")->m_Playing);
    EXPECT_EQ(Created("b.ogg"), 1);
    EXPECT_TRUE(Channel("b.ogg")->m_Playing);
    EXPECT_EQ(Channel("b.ogg")->m_Volume, 0.5f);
    EXPECT_EQ(m_Manager->GetHardwareState(), SoundManager::kHardwarePlaying);
    EXPECT_EQ(m_Ended, 1) << "the replaced track's end is told once";
    Update(16);
    EXPECT_EQ(m_Ended, 1);
    EXPECT_EQ(m_Manager->GetHardwareState(), SoundManager::kHardwarePlaying) << "and the new track plays on";
}

TEST_F(SoundManagerMusicTest, OnlyTheLastTrackAskedForDuringAFadeStarts)
{
    ASSERT_TRUE(m_Manager->StartMusic("home_a", false, 128));
    ASSERT_TRUE(m_Manager->StartMusic("home_b", false, 128));
    Update(300);
    // A request during a fade replaces the waiting track but does not restart the fade. 300 and
    // 800 ms make 1100; had the second begun again here, only 800 ms would have passed and c would
    // not be open yet.
    ASSERT_TRUE(m_Manager->StartMusic("home_c", false, 128));
    Update(800);
    EXPECT_EQ(Created("b.ogg"), 0);
    EXPECT_EQ(Created("c.ogg"), 1);
    EXPECT_EQ(m_Manager->GetHardwarePath(), "/musictest/c.ogg");
}

TEST_F(SoundManagerMusicTest, TheFadeWaitsWhileTheMusicIsPaused)
{
    ASSERT_TRUE(m_Manager->StartMusic("home_a", false, 128));
    ASSERT_TRUE(m_Manager->StartMusic("home_b", false, 128));
    m_Manager->PauseMusic();
    EXPECT_TRUE(Channel("a.ogg")->m_Paused);
    // Five times the length of the fade, yet the level stays at full: time spent paused does not
    // count.
    Update(5000);
    EXPECT_EQ(m_Manager->GetFadeLevel(), 1.0f);
    EXPECT_EQ(Created("b.ogg"), 0);
    m_Manager->ResumeMusic();
    // The whole second is still to run after the resume, so just over 1000 ms is needed before b
    // opens.
    Update(1001);
    EXPECT_EQ(Created("b.ogg"), 1);
}

TEST_F(SoundManagerMusicTest, TheEndOfATrackCallsTheEndedHandlerOnce)
{
    ASSERT_TRUE(m_Manager->StartMusic("home_a", false, 128));
    m_Kit.EndChannel(Native("a.ogg"));
    Update(16);
    // A second update would raise the count to two if the end was reported for as long as the
    // channel is found stopped.
    Update(16);
    EXPECT_EQ(m_Ended, 1);
    EXPECT_EQ(m_Manager->GetHardwareState(), SoundManager::kHardwareIdle);
}

TEST_F(SoundManagerMusicTest, ATrackWaitsForTheUsersMusicAndStartsAgainFromItsBeginning)
{
    ASSERT_TRUE(m_Manager->StartMusic("home_a", false, 128));
    SetUserMusic(true);
    EXPECT_TRUE(m_Manager->IsMusicSuspended());
    EXPECT_EQ(m_Manager->GetHardwareState(), SoundManager::kHardwareWaiting);
    EXPECT_FALSE(Channel("a.ogg")->m_Playing) << "released, to restart from its beginning";

    // Even with no channel sounding, a new track goes through the fading state first. The next
    // update, only 16 ms long, leaves that state because there is nothing to turn down.
    ASSERT_TRUE(m_Manager->StartMusic("home_b", false, 128));
    EXPECT_EQ(m_Manager->GetHardwareState(), SoundManager::kHardwareFadingOut);
    Update(16);
    EXPECT_EQ(m_Manager->GetHardwareState(), SoundManager::kHardwareWaiting) << "nothing to fade: b waits";
    EXPECT_EQ(Created("b.ogg"), 0);

    SetUserMusic(false);
    EXPECT_FALSE(m_Manager->IsMusicSuspended());
    EXPECT_EQ(m_Manager->GetHardwareState(), SoundManager::kHardwarePlaying);
    EXPECT_EQ(Created("b.ogg"), 1);
    // Still the one opening from before the user's music: b took a's place while waiting, so a
    // does not come back.
    EXPECT_EQ(Created("a.ogg"), 1);
}

// The user's music cuts a fade short: the track that faded is gone, and its
// end is told as a finished fade tells it; the track it made way for waits.
TEST_F(SoundManagerMusicTest, TheUsersMusicCuttingAFadeTellsTheReplacedTracksEndOnce)
{
    ASSERT_TRUE(m_Manager->StartMusic("home_a", false, 128));
    EXPECT_FALSE(m_Manager->IsHardwareMusicFadingOut());
    ASSERT_TRUE(m_Manager->StartMusic("home_b", false, 128));
    EXPECT_TRUE(m_Manager->IsHardwareMusicFadingOut());
    // The fade is 300 ms in, with a still sounding, when the user's music cuts it.
    Update(300);
    SetUserMusic(true);
    EXPECT_EQ(m_Ended, 1);
    EXPECT_FALSE(Channel("a.ogg")->m_Playing);
    EXPECT_EQ(m_Manager->GetHardwareState(), SoundManager::kHardwareWaiting);
    EXPECT_FALSE(m_Manager->IsHardwareMusicFadingOut());
    // Longer than the rest of the fade, so a fade still running behind the user's music would show
    // up as a second end.
    Update(2000);
    SetUserMusic(false);
    EXPECT_EQ(m_Ended, 1) << "told once";
    EXPECT_EQ(Created("b.ogg"), 1);
    EXPECT_EQ(m_Manager->GetHardwareState(), SoundManager::kHardwarePlaying);
    // A track held back has no end to tell when it is cut.
    SetUserMusic(true);
    EXPECT_EQ(m_Ended, 1);
}

TEST_F(SoundManagerMusicTest, ACueAskedForDuringTheUsersMusicStartsWhenItStops)
{
    ASSERT_TRUE(m_Manager->StartMusic("music/loading", false, 128));
    // The kit keeps one prompt for each cue begun, so the size of this list tells a cue that goes
    // on from one begun anew. It must hold one entry before the first is read.
    ASSERT_EQ(m_Kit.m_Prompts.size(), 1u);
    EXPECT_TRUE(m_Kit.m_Prompts[0]->m_Begun);
    EXPECT_TRUE(m_Manager->StartMusic("music/loading", false, 128)) << "plays already";
    EXPECT_EQ(m_Kit.m_Prompts.size(), 1u);

    SetUserMusic(true);
    EXPECT_TRUE(m_Kit.m_MusicPaused);
    // A cue that is held back returns false, while a track held back in the same way returns true.
    // The stored name is what shows that the request was kept.
    EXPECT_FALSE(m_Manager->StartMusic("music/club", false, 128)) << "stored for later";
    EXPECT_EQ(m_Manager->GetCurrentMusicName(), "music/club");
    // The old cue ends when the new one is asked for, not when the user's music stops, so it
    // cannot sound again for a moment at the resume.
    EXPECT_TRUE(m_Kit.m_Prompts[0]->m_Ended);
    EXPECT_EQ(m_Kit.m_Prompts.size(), 1u);

    SetUserMusic(false);
    EXPECT_FALSE(m_Kit.m_MusicPaused);
    ASSERT_EQ(m_Kit.m_Prompts.size(), 2u);
    EXPECT_EQ(m_Kit.m_Prompts[1]->m_Cue, "music/club");
    EXPECT_TRUE(m_Kit.m_Prompts[1]->m_Begun);
}

TEST_F(SoundManagerMusicTest, PausingAndResumingWithoutAChangeKeepsTheCue)
{
    ASSERT_TRUE(m_Manager->StartMusic("music/loading", false, 128));
    EXPECT_TRUE(m_Manager->PauseMusic());
    EXPECT_TRUE(m_Manager->ResumeMusic());
    // Still a single prompt, and not ended: the resume continues the old cue and does not begin it
    // a second time.
    EXPECT_EQ(m_Kit.m_Prompts.size(), 1u);
    EXPECT_FALSE(m_Kit.m_Prompts[0]->m_Ended);
    EXPECT_FALSE(m_Manager->StartMusic("music/none", false, 128)) << "neither a track nor a cue";
    EXPECT_FALSE(m_Kit.m_Prompts[0]->m_Ended) << "and what plays goes on";
}

TEST_F(SoundManagerMusicTest, ATrackChosenWhilePausedStillPlaysAfterTheResume)
{
    ASSERT_TRUE(m_Manager->StartMusic("music/loading", false, 128));
    m_Manager->PauseMusic();
    // The track takes the place of the paused cue, so the stored cue name must be empty. Otherwise
    // the resume would have a cue to bring back over the track.
    ASSERT_TRUE(m_Manager->StartMusic("home_a", false, 128));
    EXPECT_TRUE(m_Manager->GetCurrentMusicName().empty());
    m_Manager->ResumeMusic();
    EXPECT_EQ(m_Manager->GetHardwareState(), SoundManager::kHardwarePlaying);
    ASSERT_NE(Channel("a.ogg"), nullptr);
    EXPECT_TRUE(Channel("a.ogg")->m_Playing);
    // Playing and paused are separate flags in the kit, so a channel can count as playing and
    // still be held. Both are checked.
    EXPECT_FALSE(Channel("a.ogg")->m_Paused);
}

TEST_F(SoundManagerMusicTest, ATrackTheLayerCannotStartLeavesTheMusicIdleAndCanBeAskedAgain)
{
    for (const char* failing : { "System::createSound", "System::playSound" }) {
        SCOPED_TRACE(failing);
        // The scripted failure strikes one call only: the second StartMusic below succeeds
        // although nothing clears it.
        m_Kit.Fail(failing, kit::kErrFormat);
        ASSERT_TRUE(m_Manager->StartMusic("home_a", false, 128)) << "the manager's state is as if it played";
        EXPECT_EQ(m_Manager->GetHardwareState(), SoundManager::kHardwareIdle);
        // Were the failed track remembered as playing, this would count as the same track again
        // and change nothing.
        ASSERT_TRUE(m_Manager->StartMusic("home_a", false, 128));
        EXPECT_EQ(m_Manager->GetHardwareState(), SoundManager::kHardwarePlaying);
        ASSERT_NE(Channel("a.ogg"), nullptr);
        EXPECT_TRUE(Channel("a.ogg")->m_Playing);
        // Asking for a cue drops the track at once, without a fade. The next round needs that,
        // because home_a still playing would make its first request a repeat that never reaches
        // the failing call.
        ASSERT_TRUE(m_Manager->StartMusic("music/loading", false, 128)); // back to idle hardware
        EXPECT_EQ(m_Manager->GetHardwareState(), SoundManager::kHardwareIdle);
    }
}

} // namespace
