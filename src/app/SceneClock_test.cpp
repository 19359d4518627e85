// Tests of the clock component on its own, over a new game from the
// published template: the frame time it turns into game minutes while real
// time is disabled, and the span the developer's skip to the morning asks
// for (which the scene hands to a time skip that does nothing yet).
#include "app/SceneClock.h"

#include "TestSupport.h"
#include "game/Time.h"
#include "savegame/SaveGame.h"
#include "savegame/SaveGameTestSupport.h"
#include "symbols/Tweaks.h"
#include "TestProcess.h"

#include <gtest/gtest.h>

#include <memory>

// A test sets the process's time zone.
ZT_EACH_TEST_ALONE(SceneClockTest);

namespace qf::app::test {
namespace {

class SceneClockTest : public SaveGameTest {
public:
    void SetUp() override
    {
        SaveGameTest::SetUp();
        m_DisableRealTime = Tweaks::DISABLE_REAL_TIME;
        m_GameTimeRatio = Tweaks::GAME_TIME_RATIO;
        m_Save = std::make_shared<SaveGame>();
        ASSERT_TRUE(m_Save->IsLoaded());
    }

    void TearDown() override
    {
        Tweaks::DISABLE_REAL_TIME = m_DisableRealTime;
        Tweaks::GAME_TIME_RATIO = m_GameTimeRatio;
        m_Save.reset();
        SaveGameTest::TearDown();
    }

    std::shared_ptr<SaveGame> m_Save;
    SceneClock m_Clock { [this] { return m_Save; } };

private:
    bool m_DisableRealTime = false;
    int m_GameTimeRatio = 0;
};

TEST_F(SceneClockTest, WithoutRealTimeWholeGameMinutesOfFrameTimeAdvanceTheSave)
{
    Tweaks::DISABLE_REAL_TIME = true;
    m_Save->SetGameTimeAbsolute(100);
    struct Case {
        int32_t m_FrameMs;
        bool m_StepDue;
        int32_t m_Consumed;
        int32_t m_GameTime;
        int32_t m_Left;
    };
    const Case cases[] = {
        { 999, false, 0, 100, 999 },
        { 1, true, 0, 100, 1000 },          // a step, but no whole minute yet
        { 58999, true, 0, 100, 59999 },    // one ms short of a minute
        { 1, true, 60000, 101, 0 },        // the minute is spent, nothing left
        { 150000, true, 120000, 103, 30000 }, // two minutes; half a minute carries
        { 30000, true, 60000, 104, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_FrameMs);
        const bool due = m_Clock.AddFrameTime(c.m_FrameMs);
        EXPECT_EQ(due, c.m_StepDue);
        if (due) {
            EXPECT_EQ(m_Clock.Step(), c.m_Consumed);
        }
        EXPECT_EQ(m_Save->GetGameTimeAbsolute(), c.m_GameTime);
        EXPECT_EQ(m_Clock.GetAccumulator(), c.m_Left);
    }
}

TEST_F(SceneClockTest, WithoutSaveTheClockReadsZeroAndStillSpendsItsStep)
{
    Tweaks::DISABLE_REAL_TIME = false;
    SceneClock clock { [] { return std::shared_ptr<SaveGame>(); } };
    EXPECT_EQ(clock.GetGameTimeAbs(), 0);
    clock.SetGameTimeAbsFromRealClock();
    ASSERT_TRUE(clock.AddFrameTime(1500));
    EXPECT_EQ(clock.Step(), SceneClock::kStepMs);
    EXPECT_EQ(clock.GetAccumulator(), 500);
}

// The game's hour is the player's own: a new game's clock, following the
// real clock, reads the local time of day in every time zone.
TEST_F(SceneClockTest, ANewGamesClockReadsTheLocalTimeOfDay)
{
    Tweaks::DISABLE_REAL_TIME = false;
    // Wednesday 2026-12-16 10:00:00 UTC: Wednesday in each zone below.
    constexpr int64_t kWednesday = 1797415200;
    struct Case {
        const char* m_Zone;
        int32_t m_LocalMinute;
    };
    const Case cases[] = { { "UTC0", 600 }, { "EST5", 300 }, { "JST-9", 1140 }, { "NPT-5:45", 945 } };
    Time::m_Time.SetFixedNowUTC(kWednesday);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Zone);
        zt::ScopedTimeZone zone(c.m_Zone);
        m_Save = std::make_shared<SaveGame>();
        ASSERT_TRUE(m_Save->IsLoaded());
        m_Clock.SetGameTimeAbsFromRealClock();
        // Two days after the week's Monday, at the local minute.
        EXPECT_EQ(m_Clock.GetGameTimeAbs(), 2 * SceneClock::kMinutesPerDay + c.m_LocalMinute);
        EXPECT_EQ(m_Clock.GetGameTime(), c.m_LocalMinute);
    }
    Time::m_Time.ClearFixedNowUTC();
}

TEST_F(SceneClockTest, TheSkipToTheMorningSpansToTheNext0900)
{
    Tweaks::GAME_TIME_RATIO = 1000;
    const int32_t day = SceneClock::kMinutesPerDay;
    struct Case {
        const char* m_Name;
        int32_t m_Now;
        int32_t m_Minutes;
    };
    const Case cases[] = {
        { "midnight", 3 * day, 540 },
        { "08:59", 3 * day + 539, 1 },
        { "09:00 goes to the next day", 3 * day + 540, day },
        { "23:30", 3 * day + 1410, 570 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        m_Save->SetGameTimeAbsolute(c.m_Now);
        EXPECT_EQ(m_Clock.GetUpdateMsToNextMorning(), c.m_Minutes * 1000);
    }
}

} // namespace
} // namespace qf::app::test
