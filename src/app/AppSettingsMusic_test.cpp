// The player's own music against the game's on the devices that do not mix
// them: each device is chosen before its process's platform starts, so each
// case runs in a child process.
#include "notifications/ui/AppSettings.h"

#include "TestProcess.h"
#include "qf/Platform.h"
#include "qf/PlatformSettings.h"
#include "qf/sound/SoundManager.h"
#include "sound/MusicManager.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace qf::app {
namespace {

TEST(AppSettingsMusic, ThePlayersOwnMusicSilencesOursExceptOnTheMixingDevices)
{
    struct Case {
        const char* m_Model;
        int32_t m_Device;
        bool m_Silenced;
    };
    // A desktop machine is one of the two device types that mix them.
    for (const Case& c : { Case { "iPhone3,1", 8, true }, Case { "iPad2,5", 7, true },
                           Case { "x86_64", 19, false } }) {
        SCOPED_TRACE(c.m_Model);
        zt::RunInChildProcess([&] {
            PlatformSettings::Get().m_ModelIdentifier = c.m_Model;
            ASSERT_EQ(int32_t(Platform::GetPlatform()->GetPhysicalDeviceType()), c.m_Device);
            qf::sound::SoundManager* sounds = qf::sound::SoundManager::GetSoundManager();
            AppSettings settings;
            settings.SetMusicVolume(0.5f);
            PlatformSettings::Get().StoreMusicPlaybackState(1);
            sounds->CheckForUserMusic();
            EXPECT_EQ(settings.GetMusicVolume(), c.m_Silenced ? 0.0f : 0.5f) << "the slider shows it";
            settings.SetMusicVolume(0.6f);
            EXPECT_EQ(sounds->IsMusicSuspended(), !c.m_Silenced) << "moving the slider stops the player's music";
            EXPECT_EQ(sound::MusicManager::GetInstance().GetVolume(), 0.6f);
            EXPECT_EQ(settings.GetMusicVolume(), 0.6f);
        });
    }
}

// The music may come back without the player stopping (the suspension ended
// by the game, not read from the player): the player's music still plays, so
// the slider still shows 0 and moving it still stops that music first.
TEST(AppSettingsMusic, ThePlayersOwnMusicCountsWhileItPlaysNotWhileOursWaits)
{
    zt::RunInChildProcess([] {
        PlatformSettings::Get().m_ModelIdentifier = "iPhone3,1";
        qf::sound::SoundManager* sounds = qf::sound::SoundManager::GetSoundManager();
        AppSettings settings;
        settings.SetMusicVolume(0.5f);
        PlatformSettings::Get().StoreMusicPlaybackState(1);
        sounds->CheckForUserMusic();
        sounds->ResumeSuspendedMusic();
        ASSERT_FALSE(sounds->IsMusicSuspended());
        ASSERT_TRUE(sounds->IsUserMusicPlaying());
        EXPECT_EQ(settings.GetMusicVolume(), 0.0f) << "the player's music plays on";
        settings.SetMusicVolume(0.6f);
        EXPECT_FALSE(sounds->IsUserMusicPlaying()) << "moving the slider stops the player's music";
        EXPECT_EQ(settings.GetMusicVolume(), 0.6f);
    });
}

} // namespace
} // namespace qf::app
