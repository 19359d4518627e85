// Game music gives way to the user's music and comes back after it.
#include "qf/sound/SoundManager.h"

#include "qf/Platform.h"
#include "qf/PlatformSettings.h"

#include <gtest/gtest.h>

namespace {

using qf::sound::SoundManager;

TEST(SoundManager, ResumeRestartsTheInterruptedSampleOnlyAfterASuspension)
{
    struct Case {
        const char* name;
        bool playBefore;      // a sample plays when the user's music starts
        bool suspend;
        const char* playDuring; // asked for while suspended (null: nothing)
        const char* expectedPlaying;
    };
    const Case cases[] = {
        {"not suspended: nothing changes", true, false, nullptr, "theme"},
        {"interrupted sample restarts", true, true, nullptr, "theme"},
        {"latest request wins", true, true, "shop", "shop"},
        {"nothing was playing", false, true, nullptr, ""},
        {"request while suspended", false, true, "shop", "shop"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SoundManager sound;
        if (c.playBefore)
            sound.PlayMusic("theme");
        if (c.suspend) {
            sound.SuspendMusicForUserMusic();
            EXPECT_TRUE(sound.IsMusicSuspended());
            EXPECT_EQ(sound.GetPlayingSample(), "");
        }
        if (c.playDuring)
            sound.PlayMusic(c.playDuring);
        sound.ResumeSuspendedMusic();
        EXPECT_FALSE(sound.IsMusicSuspended());
        EXPECT_EQ(sound.GetPlayingSample(), c.expectedPlaying);
        EXPECT_EQ(sound.GetPendingSample(), "");
    }
}

TEST(SoundManager, StopUserMusicSilencesThePlayerAndResumesGameMusic)
{
    qf::PlatformSettings& settings = qf::PlatformSettings::Get();
    settings.StoreMusicPlaybackState(1); // the user's music plays
    qf::Platform* platform = qf::Platform::GetPlatform();
    ASSERT_NE(platform, nullptr);
    EXPECT_EQ(platform->GetMusicPlayerState(), 0);

    SoundManager sound;
    sound.PlayMusic("theme");
    sound.SuspendMusicForUserMusic();
    sound.StopUserMusic();
    EXPECT_EQ(settings.LoadMusicPlaybackState(), 0);
    EXPECT_EQ(platform->GetMusicPlayerState(), 1);
    EXPECT_FALSE(sound.IsMusicSuspended());
    EXPECT_EQ(sound.GetPlayingSample(), "theme");
}

} // namespace
