// The engine sound manager over the real sound layer and the published sound
// content: the game's project loads, an interface sound plays through the
// silent output and, once the time it lasts has passed, goes.
#include "qf/sound/SoundManager.h"

#include "qf/Platform.h"
#include "qf/PlatformSettings.h"
#include "qf/Timestep.h"
#include "qf/VFS.h"
#include "qf/sound/Sound.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using qf::sound::SoundManager;
using Vectormath::Aos::Vector3;

TEST(SoundManagerPublished, TheGamesProjectLoadsAndAPurchaseSoundPlaysToItsEnd)
{
    qf::PlatformSettings::Get().StoreMusicPlaybackState(0);
    qf::VFS::GetVFS()->Mount(qf::Platform::GetFileSystem(), ZT_PUBLISHED_DIR, "/soundpublished");
    SoundManager manager;
    ASSERT_TRUE(manager.Initialize(0, 32));
    ASSERT_TRUE(manager.LoadEventProject("/soundpublished/sound/sound.fev"));

    std::shared_ptr<qf::sound::Sound> probe = manager.CreateSound("sound/ui/generic/buyitem");
    ASSERT_TRUE(probe);
    const float length = probe->GetLength();
    EXPECT_GT(length, 0.0f);
    EXPECT_LT(length, 1.0f);
    EXPECT_LT(manager.CreateSound("music/home")->GetLength(), 0.0f) << "music loops";
    probe.reset();

    manager.PlaySound("sound/ui/generic/buyitem", 1.0f, Vector3(0.0f), Vector3(0.0f), Vector3(0.0f));
    ASSERT_EQ(manager.GetOneShotSoundCount(), 1u);
    // The silent output mixes as time passes: wait for the sound to end.
    while (manager.GetOneShotSoundCount() != 0) {
        manager.Update(qf::Timestep(16));
        std::this_thread::yield();
    }
    EXPECT_TRUE(manager.StartMusic("music/loading", false, 128)) << "a cue of the project";
    EXPECT_EQ(manager.GetCurrentMusicName(), "music/loading");
}

} // namespace
