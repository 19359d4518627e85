// The game's sound effects over the scripted sound-event layer: the event
// path of a symbol, fire-and-forget effects, the effects' volume, and a
// handle's loops, restarts, stops and its end heard once.
#include "sound/GameSoundManager.h"
#include "sound/GameSoundsTestSupport.h"

#include "qf/sound/Sound.h"
#include "vectormath/Point3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace qf::app::sound {
namespace {

using Vectormath::Aos::Point3;

// Each test calls Start itself, so a test can also act on an engine that is not yet started, or
// started but not loaded. The fixture's m_Sounds installs itself as the game's manager when
// constructed, which is how handles, going through GetInstance, reach the same scripted engine as
// the direct calls.
class GameSoundManagerTest : public ::testing::Test, protected test::GameSoundsFixture {
protected:
    void SetUp() override
    {
        m_Kit.AddEvent("sound/ui/generic/buyitem", 250);
        // The negative length makes this the loop among the three: a handle tells loops from
        // one-shots by GetLength() being below zero.
        m_Kit.AddEvent("sound/ambient/fire", -1);
        m_Kit.AddEvent("sound/door/open", 400);
    }

    // Events of that name made so far.
    int Made(const std::string& name) const
    {
        // Released events count too, so a sound that was replaced still shows here; a restart
        // through a new sound raises the count.
        int count = 0;
        for (const auto& event : m_Kit.m_Events)
            count += event->m_Name == name ? 1 : 0;
        return count;
    }
    int Playing(const std::string& name) const
    {
        // An event whose sound was let go no longer counts, even if it never reached its end.
        int count = 0;
        for (const auto& event : m_Kit.m_Events)
            count += event->m_Name == name && event->m_Playing && !event->m_Released ? 1 : 0;
        return count;
    }
};

TEST(GameSoundManager, TheEventPathIsTheLowerCaseTextWithSlashesForUnderscores)
{
    struct Case {
        const char* m_Symbol;
        const char* m_Path;
    };
    // Underscores map one for one, so the double one in "_LEADING__DOUBLE_" gives an empty segment
    // rather than being merged; digits pass through the lowering unchanged.
    const Case cases[] = {
        {"SOUND_UI_GENERIC_BUYITEM", "sound/ui/generic/buyitem"},
        {"Sound_Mixed_Case", "sound/mixed/case"},
        {"_LEADING__DOUBLE_", "/leading//double/"},
        {"NOUNDERSCORE", "nounderscore"},
        {"SOUND_2D_7", "sound/2d/7"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GameSoundManager::EventPathOf(Symbol(c.m_Symbol)), c.m_Path) << c.m_Symbol;
}

TEST_F(GameSoundManagerTest, TheEventPathIsMadeOnceAndKept)
{
    const CString& first = m_Sounds.GetEventPath(Symbol("SOUND_UI_GENERIC_BUYITEM"));
    EXPECT_EQ(first, "sound/ui/generic/buyitem");
    // Comparing addresses shows that the second call, with a Symbol built anew, found the stored
    // entry. References into an unordered_map stay valid when it grows, so callers may hold the
    // path.
    EXPECT_EQ(&m_Sounds.GetEventPath(Symbol("SOUND_UI_GENERIC_BUYITEM")), &first);
}

TEST_F(GameSoundManagerTest, AnEffectPlaysItsEventAtItsPlaceAndGoesAfterItEnds)
{
    Start();
    m_Sounds.PlaySound(Symbol("SOUND_UI_GENERIC_BUYITEM"), Point3(1.0f, 2.0f, 3.0f));
    ASSERT_EQ(Playing("sound/ui/generic/buyitem"), 1);
    const zt::ScriptedSoundKit::EventState* event = m_Kit.FindEvent("sound/ui/generic/buyitem");
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->m_Position.x, 1.0f);
    EXPECT_EQ(event->m_Position.z, 3.0f);
    EXPECT_EQ(m_Engine.GetOneShotSoundCount(), 1u);
    m_Sounds.PlaySound2D(Symbol("SOUND_UI_GENERIC_BUYITEM"));
    EXPECT_EQ(Playing("sound/ui/generic/buyitem"), 2);
    m_Sounds.PlaySound2D(Symbol("SOUND_UI_NOT_IN_THE_PROJECT"));
    EXPECT_EQ(m_Engine.GetOneShotSoundCount(), 2u) << "a symbol without event plays nothing";
    // Both plays share this name, and the count is expected to fall from 2 to 0, so one call has
    // to finish both.
    m_Kit.FinishEvent("sound/ui/generic/buyitem");
    Update();
    Update();
    EXPECT_EQ(m_Engine.GetOneShotSoundCount(), 0u);
}

TEST_F(GameSoundManagerTest, NothingPlaysBeforeLoadOrOverAnEngineThatDidNotStart)
{
    const Symbol buy("SOUND_UI_GENERIC_BUYITEM");
    // Never started: the engine has no event system.
    m_Sounds.Load();
    m_Sounds.PlaySound2D(buy);
    EXPECT_EQ(m_Sounds.GetSound(buy), nullptr);
    EXPECT_FALSE(m_Sounds.IsLoaded());
    // The engine now runs but m_Loaded is still false from the failed Load above, so IsLoaded
    // keeps refusing plays.
    Start(false);
    m_Sounds.PlaySound2D(buy);
    GameSoundManager::AutoSoundHandle handle;
    handle.PlaySound(buy, Point3(0.0f, 0.0f, 0.0f));
    EXPECT_TRUE(handle.IsEmpty());
    EXPECT_EQ(Made("sound/ui/generic/buyitem"), 0) << "started but not loaded";
    // Load overwrites m_Loaded with each attempt, so the earlier failure does not stick.
    m_Sounds.Load();
    EXPECT_TRUE(m_Sounds.IsLoaded());
    m_Sounds.PlaySound2D(buy);
    EXPECT_EQ(Playing("sound/ui/generic/buyitem"), 1);
}

TEST_F(GameSoundManagerTest, TheEffectsVolumeIsKeptToZeroToOneOnTheSfxCategory)
{
    Start();
    struct Case {
        float m_Volume;
        float m_Expected;
    };
    // NaN fails both comparisons in SetVolume and lands on 0; 2 is caught by the first, and -0.5
    // fails both as well.
    const Case cases[] = {{-0.5f, 0.0f}, {2.0f, 1.0f}, {0.25f, 0.25f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
    for (const Case& c : cases) {
        m_Sounds.SetVolume(c.m_Volume);
        EXPECT_EQ(m_Sounds.GetVolume(), c.m_Expected) << c.m_Volume;
        EXPECT_EQ(m_Kit.m_Categories["sfx"].m_Volume, c.m_Expected) << c.m_Volume;
    }
}

TEST_F(GameSoundManagerTest, AHandleKeepsALoopPlayingAndRestartsAOneShot)
{
    Start();
    GameSoundManager::AutoSoundHandle handle;
    int ends = 0;
    handle.SetSoundCompleteCallback([&ends] { ++ends; });
    // The second pass returns early: same symbol, sound still held, length below zero. No event is
    // made and the first is not started again.
    for (int again = 0; again < 2; ++again)
        handle.PlaySound(Symbol("SOUND_AMBIENT_FIRE"), Point3(4.0f, 0.0f, 0.0f));
    EXPECT_EQ(Made("sound/ambient/fire"), 1) << "the loop was restarted";
    EXPECT_EQ(m_Kit.FindEvent("sound/ambient/fire")->m_Starts, 1);
    EXPECT_EQ(m_Kit.FindEvent("sound/ambient/fire")->m_Position.x, 4.0f);
    // The first pass replaces the loop and the second replaces the first door sound, whose length
    // is not negative. Each replaced sound loses its completion handler before it is let go.
    for (int again = 0; again < 2; ++again)
        handle.PlaySound(Symbol("SOUND_DOOR_OPEN"), Point3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(Made("sound/door/open"), 2) << "a one-shot starts again as a new sound";
    EXPECT_EQ(Playing("sound/door/open"), 1) << "the one replaced stopped at once";
    EXPECT_EQ(Playing("sound/ambient/fire"), 0);
    // The replaced ones hear no end; the handle's own is heard once.
    m_Kit.FinishEvent("sound/door/open");
    m_Kit.FinishEvent("sound/ambient/fire");
    Update();
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(handle.IsEmpty());
    // ClearSoundHandle gives up the sound but leaves the symbol, so an owner can still ask what
    // ended.
    EXPECT_EQ(handle.GetSound(), Symbol("SOUND_DOOR_OPEN"));
    Update();
    EXPECT_EQ(ends, 1);
}

TEST_F(GameSoundManagerTest, AStoppedSoundIsHeldUntilItsEndAndStopIfLoopingStopsOnlyLoops)
{
    Start();
    GameSoundManager::AutoSoundHandle handle;
    int ends = 0;
    handle.SetSoundCompleteCallback([&ends] { ++ends; });
    handle.PlaySound(Symbol("SOUND_DOOR_OPEN"), Point3(0.0f, 0.0f, 0.0f));
    handle.StopIfLooping();
    EXPECT_EQ(Playing("sound/door/open"), 1) << "a one-shot is not stopped";
    // Replacing the door sound reports no end, so the single end counted below belongs to the
    // loop.
    handle.PlaySound(Symbol("SOUND_AMBIENT_FIRE"), Point3(0.0f, 0.0f, 0.0f));
    handle.StopIfLooping();
    EXPECT_EQ(Playing("sound/ambient/fire"), 0);
    EXPECT_FALSE(handle.IsEmpty()) << "stopping does not empty the handle";
    // Stop leaves the handle's sound and its handler in place; the engine's frame delivers the
    // end, and only then is the handle emptied.
    Update();
    EXPECT_EQ(ends, 1) << "the stop is heard as its end";
    EXPECT_TRUE(handle.IsEmpty());
}

TEST_F(GameSoundManagerTest, AHandleGoneOrResetHearsNoEndAndASymbolWithoutEventLeavesItEmpty)
{
    Start();
    int ends = 0;
    {
        // The completion handler captures the handle's address, so the destructor must remove it
        // before the handle is gone; otherwise a late end would call into a dead object.
        GameSoundManager::AutoSoundHandle gone;
        gone.SetSoundCompleteCallback([&ends] { ++ends; });
        gone.PlaySound(Symbol("SOUND_DOOR_OPEN"), Point3(0.0f, 0.0f, 0.0f));
    }
    EXPECT_EQ(Playing("sound/door/open"), 0) << "its sound stopped at once";
    GameSoundManager::AutoSoundHandle reset;
    reset.SetSoundCompleteCallback([&ends] { ++ends; });
    reset.PlaySound(Symbol("SOUND_DOOR_OPEN"), Point3(0.0f, 0.0f, 0.0f));
    reset.Reset();
    m_Kit.FinishEvent("sound/door/open");
    Update();
    EXPECT_EQ(ends, 0);

    GameSoundManager::AutoSoundHandle missing;
    missing.PlaySound(Symbol("SOUND_DOOR_OPEN"), Point3(0.0f, 0.0f, 0.0f));
    // The old sound is dropped when GetSound returns null, and PlaySound returns before storing
    // the new symbol.
    missing.PlaySound(Symbol("SOUND_NOT_IN_THE_PROJECT"), Point3(0.0f, 0.0f, 0.0f));
    EXPECT_TRUE(missing.IsEmpty());
    EXPECT_EQ(missing.GetSound(), Symbol("SOUND_DOOR_OPEN")) << "the old symbol stays";
    // Operations on an empty handle do nothing.
    missing.Stop();
    missing.StopIfLooping();
    missing.Mute(true);
    missing.SetVolume(0.5f);
    EXPECT_TRUE(missing.IsEmpty());
}

TEST_F(GameSoundManagerTest, TheEndsCallbackMayPlayTheNextSoundOnTheSameHandle)
{
    Start();
    GameSoundManager::AutoSoundHandle handle;
    std::vector<std::string> heard;
    // The ended sound is moved out of the handle before this runs, so the sound started here is
    // not cleared when the callback returns. The symbol check ends the chain: the door's own end
    // starts nothing more.
    handle.SetSoundCompleteCallback([&heard, &handle] {
        heard.push_back(handle.GetSound().c_str());
        if (handle.GetSound() == Symbol("SOUND_UI_GENERIC_BUYITEM"))
            handle.PlaySound(Symbol("SOUND_DOOR_OPEN"), Point3(0.0f, 0.0f, 0.0f));
    });
    handle.PlaySound(Symbol("SOUND_UI_GENERIC_BUYITEM"), Point3(0.0f, 0.0f, 0.0f));
    m_Kit.FinishEvent("sound/ui/generic/buyitem");
    Update();
    EXPECT_EQ(heard, (std::vector<std::string> {"SOUND_UI_GENERIC_BUYITEM"}));
    EXPECT_EQ(Playing("sound/door/open"), 1);
    m_Kit.FinishEvent("sound/door/open");
    Update();
    EXPECT_EQ(heard, (std::vector<std::string> {"SOUND_UI_GENERIC_BUYITEM", "SOUND_DOOR_OPEN"}));
}

} // namespace
} // namespace qf::app::sound
