// Tests of the game scene's clock over a new game from the published
// template: the calendar arithmetic, the game time from a fixed local clock
// in a fixed time zone (the device clock set back included), and the next
// working day of the published careers.
#include "app/SceneGame.h"
#include "app/SceneGameEventsTestScene.h"

#include "savegame/CareerFactory.h"
#include "savegame/DayData.h"
#include "savegame/SaveGameTestSupport.h"
#include "savegame/ZebRecord.h"
#include "app/AppEngine.h"
#include "definitions/ActionFactory.h"
#include "definitions/ActionTestSupport.h"
#include "people/live/ActionData.h"
#include "game/Time.h"
#include "symbols/SymbolConstants.h"
#include "symbols/Tweaks.h"
#include "TestProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <string>

// The fixture sets the process's time zone.
ZT_EACH_TEST_ALONE(SceneGameClockTest);

namespace qf::app::test {
namespace {

// Three hours east of UTC, without daylight saving.
constexpr const char kClockTestZone[] = "ZTZ-3";
// POSIX zone strings count hours west as positive, so the -3 above is +10800 seconds here. The two
// must change together.
constexpr int64_t kClockTestZoneOffset = 3 * 3600;
// With no daylight saving in the zone, adding whole days keeps the local hour.
constexpr int64_t kClockDay = 86400;
// Monday 2024-01-08 00:00 local, as seconds of local time.
constexpr int64_t kClockMonday = 19730 * kClockDay;

class SceneGameClockTest : public SaveGameTest {
public:
    void SetUp() override
    {
        SaveGameTest::SetUp();
        // Copied into a string because the pointer from getenv may not survive the setenv below.
        // An empty optional records that TZ was not set at all.
        if (const char* zone = std::getenv("TZ"))
            m_PreviousZone = zone;
        setenv("TZ", kClockTestZone, 1);
        // Makes the C library take up the new zone before anything below asks for local time.
        tzset();
        m_DisableRealTime = Tweaks::DISABLE_REAL_TIME;
        // With the tweak on, SetGameTimeAbsFromRealClock leaves the game time alone, and the clock
        // tests would have nothing to measure.
        Tweaks::DISABLE_REAL_TIME = false;
        m_Engine = std::make_unique<AppEngine>();
        m_Save = std::make_shared<SaveGame>();
        ASSERT_TRUE(m_Save->IsLoaded());
        // The expected times in the cases include no server offset, so a nonzero one must stop the
        // test here.
        ASSERT_EQ(m_Save->GetServerTimeOffset(), 0);
        m_Engine->SetSaveGame(m_Save);
        m_Scene = std::make_unique<SceneGame>(m_Engine.get());
    }

    void TearDown() override
    {
        m_Scene.reset();
        m_Engine.reset();
        m_Save.reset();
        // The fixed clock, the tweak and the zone are process-wide, so each is put back and not
        // left to the fixture's destruction.
        Time::Get().ClearFixedNowUTC();
        Tweaks::DISABLE_REAL_TIME = m_DisableRealTime;
        if (m_PreviousZone)
            setenv("TZ", m_PreviousZone->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
        SaveGameTest::TearDown();
    }

    // The device's clock reads `local` seconds of local time.
    static void SetLocalNow(int64_t local) { Time::Get().SetFixedNowUTC(local - kClockTestZoneOffset); }

    std::unique_ptr<AppEngine> m_Engine;
    std::shared_ptr<SaveGame> m_Save;
    std::unique_ptr<SceneGame> m_Scene;

private:
    std::optional<std::string> m_PreviousZone;
    bool m_DisableRealTime = false;
};

TEST(SceneGameClock, CalendarArithmetic)
{
    // The minute of the day stays in 0..1439 for negative times too. A plain C++ remainder would
    // give -1 for both -1 and -1441, where 1439 is expected.
    EXPECT_EQ(SceneGame::GetGameTime(-1), 1439);
    EXPECT_EQ(SceneGame::GetGameTime(1440), 0);
    EXPECT_EQ(SceneGame::GetGameTime(-1441), 1439);
    // Midnight does not go below zero: the minute before the epoch gives 0, not -1440.
    EXPECT_EQ(SceneGame::GetGameMidnight(-1), 0);
    EXPECT_EQ(SceneGame::GetGameMidnight(2 * 1440 + 1439), 2 * 1440);

    struct Case {
        int32_t m_Time;
        int32_t m_Start;
        int32_t m_End;
        bool m_InRange;
    };
    // Both ends count as inside, as the 540 and 1020 rows show. A start later than the end wraps
    // over midnight, so 1380..120 takes in 30 but not 121, and a negative start is first brought
    // into the day: -60 + 1440 = 1380.
    const Case ranges[] = {
        { 30, 1380, 120, true },    // across midnight
        { 600, 540, 1020, true },
        { 600, -60, 120, false },   // -60 is 23:00
        { 1380, -60, 120, true },
        { 121, 1380, 120, false },
        { 700, 700, 700, true },    // start = end: the whole day
        { 540, 540, 1020, true },
        { 1020, 540, 1020, true },
    };
    for (const Case& c : ranges) {
        SCOPED_TRACE(testing::Message() << c.m_Time << " in " << c.m_Start << ".." << c.m_End);
        EXPECT_EQ(SceneGame::IsTimeInRange(c.m_Time, c.m_Start, c.m_End), c.m_InRange);
    }
}

TEST_F(SceneGameClockTest, DaysAndDayTimeFollowTheSavesGameTime)
{
    struct Case {
        int32_t m_GameTime;
        Symbol m_Day;
        bool m_IsDay;
    };
    // Minute 0 is a Monday 00:00 and a week has 10080 minutes. Day runs from 361 to 1079, so the
    // rows at 360 and 1080 pin both edges to night.
    const Case cases[] = {
        { 360, SYMBOL_DAY_MON, false },                        // 06:00
        { 361, SYMBOL_DAY_MON, true },                         // 06:01
        { 1079, SYMBOL_DAY_MON, true },                        // 17:59
        { 1080, SYMBOL_DAY_MON, false },                       // 18:00
        { 10080 * 3 + 1440 * 2, SYMBOL_DAY_WED, false },       // week 3, Wednesday 00:00
        { 10080 + 1440 * 6 + 720, SYMBOL_DAY_SUN, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_GameTime);
        m_Save->SetGameTimeAbsolute(c.m_GameTime);
        EXPECT_EQ(m_Scene->GetGameTimeAbs(), c.m_GameTime);
        // Here -1 stands for the save's current time, not for the minute before the epoch, so it
        // must agree with the explicit time on the next line.
        EXPECT_EQ(m_Scene->GetGameDay(-1), c.m_Day);
        EXPECT_EQ(m_Scene->GetGameDay(c.m_GameTime), c.m_Day);
        EXPECT_EQ(m_Scene->IsDay(), c.m_IsDay);
        EXPECT_EQ(m_Scene->IsNight(), !c.m_IsDay);
    }
    // As -1 is taken, a time before the epoch needs another negative value; it yields the empty
    // symbol.
    EXPECT_EQ(m_Scene->GetGameDay(-1441), Symbol()) << "before the epoch's week";
}

TEST_F(SceneGameClockTest, GameTimeFollowsTheLocalClockAndSurvivesItGoingBack)
{
    // Epochs and clock readings are seconds of local time, while game times are minutes since the
    // epoch.
    struct Case {
        const char* m_Name;
        int64_t m_Epoch;
        int32_t m_GameTime;
        int64_t m_LocalNow;
        int64_t m_NewEpoch;
        int32_t m_NewGameTime;
    };
    const int64_t week = 7 * kClockDay;
    // Only whole minutes count: 90 seconds give 1, 59 give 0. When the clock is behind the epoch,
    // the played time is taken off the clock reading and the epoch moves to the start of that
    // week. In the Tuesday row, day 8 10:00 less two days is day 6 10:00, a Sunday, so the epoch
    // is day 0 and the time 8 * 1440 + 600 = 12120. Tuesday's own Monday would give 2040, less
    // than the 2880 already played.
    const Case cases[] = {
        { "90 seconds in", kClockMonday, 0, kClockMonday + 90, kClockMonday, 1 },
        { "59 seconds in", kClockMonday, 0, kClockMonday + 59, kClockMonday, 0 },
        { "three weeks and a Wednesday noon in", kClockMonday, 0, kClockMonday + 3 * week + 2 * kClockDay + 43200,
          kClockMonday, 3 * 10080 + 2 * 1440 + 720 },
        // Back to a Wednesday noon with two days and an hour played: the
        // Monday before those two days and an hour.
        { "set back to a Wednesday", kClockMonday + week, 2 * 1440 + 60, kClockMonday + 2 * kClockDay + 43200,
          kClockMonday, 2 * 1440 + 720 },
        // Back to a Sunday with nothing played: the Sunday's own week.
        { "set back to a Sunday", kClockMonday + 2 * week, 0, kClockMonday + 6 * kClockDay + 36000, kClockMonday,
          6 * 1440 + 600 },
        // Back to a Tuesday with two days played: the reference falls on the
        // Sunday before, whose own week began six days earlier.
        { "set back to a Tuesday, two days played", kClockMonday + 2 * week, 2 * 1440,
          kClockMonday + week + kClockDay + 36000, kClockMonday, 8 * 1440 + 600 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        // Both values are set anew in each round, because the call below may have moved them in
        // the round before.
        m_Save->SetOriginTime(c.m_Epoch);
        m_Save->SetGameTimeAbsolute(c.m_GameTime);
        SetLocalNow(c.m_LocalNow);
        // Checks the set-up itself: the zone in force must add back the offset that SetLocalNow
        // took off.
        ASSERT_EQ(Time::Get().NowLocal(), c.m_LocalNow);
        m_Scene->SetGameTimeAbsFromRealClock();
        EXPECT_EQ(m_Save->GetOriginTime(), c.m_NewEpoch);
        EXPECT_EQ(m_Scene->GetGameTimeAbs(), c.m_NewGameTime);
        EXPECT_GE(m_Scene->GetGameTimeAbs(), c.m_GameTime) << "the game time never goes back";
        EXPECT_EQ(Time::GetStartOfWeekBefore(m_Save->GetOriginTime()), m_Save->GetOriginTime()) << "a Monday 00:00";
    }
}

TEST_F(SceneGameClockTest, DisabledRealTimeLeavesTheClockAlone)
{
    Tweaks::DISABLE_REAL_TIME = true;
    m_Save->SetOriginTime(kClockMonday);
    // The clock is set one day past the epoch, which would read as 1440, so an unchanged 77 shows
    // that the call did nothing.
    m_Save->SetGameTimeAbsolute(77);
    SetLocalNow(kClockMonday + kClockDay);
    m_Scene->SetGameTimeAbsFromRealClock();
    EXPECT_EQ(m_Scene->GetGameTimeAbs(), 77);
}

TEST_F(SceneGameClockTest, NextWorkStartIsTheNextWorkingDayNeverToday)
{
    CareerFactory careers;
    ASSERT_TRUE(careers.IsValid());
    DayData days;
    days.LoadDays();
    DayData* const previousDays = DayData::m_Instance;
    DayData::m_Instance = &days;

    // Borrows the save's first person; each case below replaces the career on this one record.
    serialization::Object zeb = m_Save->GetRoot().GetArray("zebs").GetObject(0);
    ZebRecord record(m_Save.get(), m_Save->GetDatabasePointer(), zeb);
    const int32_t week = 10080;
    struct Case {
        const char* m_Name;
        const char* m_Career;
        int32_t m_Level;
        int32_t m_DayFlags;
        int32_t m_Now;
        int32_t m_Expected;
    };
    // The lowest bit is Monday: 31 is Monday to Friday, 96 (32 + 64) the weekend, 127 the whole
    // week. In the first row it is Monday 07:00 and work starts at 08:00, yet the answer is
    // Tuesday 08:00, since today is skipped even with the start still ahead. From Sunday, the
    // weekend job wraps to the next Saturday at 11:00. Without a career the result is -1.
    const Case cases[] = {
        { "Monday to Friday, on a Monday before the start", "CAREER_TEACHER", 0, 31, week + 420, week + 1440 + 480 },
        { "Monday to Friday, on a Friday", "CAREER_TEACHER", 0, 31, week + 4 * 1440 + 720, 2 * week + 480 },
        { "Monday to Friday, on a Saturday", "CAREER_TEACHER", 0, 31, week + 5 * 1440, 2 * week + 480 },
        { "weekends, on a Sunday", "CAREER_SCIENTIST", 1, 96, week + 6 * 1440 + 60, 2 * week + 5 * 1440 + 660 },
        { "weekends, on a Saturday", "CAREER_SCIENTIST", 1, 96, week + 5 * 1440 + 900, week + 6 * 1440 + 660 },
        { "every day, on a Wednesday evening", "CAREER_SCIENTIST", 0, 127, week + 2 * 1440 + 1200, week + 3 * 1440 + 660 },
        { "no career", "CAREER_NONE", 0, 0, week, -1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        record.SetCareer(Symbol(c.m_Career), c.m_Level, -1, true);
        if (const Career* career = record.GetCareer()) {
            // Pins the published career data the case relies on, so a changed timetable fails here
            // and not as a puzzling start time below.
            ASSERT_EQ(career->GetLevel(c.m_Level).GetDayFlags(), c.m_DayFlags);
        }
        m_Save->SetGameTimeAbsolute(c.m_Now);
        EXPECT_EQ(m_Scene->GetNextWorkStartTime(record), c.m_Expected);
    }
    DayData::m_Instance = previousDays;
}

// The developer's time skip over a household: who catches up, with how much.
class SceneGameTimeSkipTest : public test::SceneGameEventsTest {};

TEST_F(SceneGameTimeSkipTest, PeopleInTheSceneOrAtWorkCatchUpTheWholeSecondsToTheMorning)
{
    // A small action table with just the going-to-work action, the type AdvanceGameTimeCheat looks
    // for in people outside the scene.
    test::ActionDatabaseBuilder actions;
    actions.Add("ACTION_GOTOWORK");
    ActionFactory work;
    ASSERT_TRUE(work.ApplyDatabase(actions.Get()));

    test::EventsZeb* ann = m_Scene->Zeb("ANN");
    test::EventsZeb* bob = m_Scene->Zeb("BOB");
    test::EventsZeb* cal = m_Scene->Zeb("CAL");
    // ANN qualifies by being in the scene, BOB by his action alone, and CAL by neither.
    ann->m_InScene = true;
    bob->m_ActionQueue.push_back(std::make_shared<ActionData>(work.GetAction(Symbol("ACTION_GOTOWORK"))));

    // 22:00: eleven game hours to the next 09:00.
    m_Save->SetGameTimeAbsolute(1320);
    // 1980 is 1440 + 540, the next day's 09:00, so 660 game minutes are turned into milliseconds.
    const int32_t ms = (1980 - 1320) * Tweaks::GAME_TIME_RATIO;
    m_Scene->SkipToNextMorning();

    struct Case {
        test::EventsZeb* zeb;
        bool catchesUp;
    };
    for (const Case& c : {Case{ann, true}, Case{bob, true}, Case{cal, false}}) {
        SCOPED_TRACE(c.zeb->GetID().c_str());
        // Comparing whole vectors also checks the number of calls: one catch-up for ANN and BOB,
        // none for CAL. The division is done in integers, as in the cheat, so a part of a second
        // is dropped.
        EXPECT_EQ(c.zeb->m_Seconds, c.catchesUp ? std::vector<float>{float(ms / 1000)} : std::vector<float>{});
        EXPECT_EQ(c.zeb->GetSerializeCurrentActionCount(), c.catchesUp ? 1 : 0);
    }

    // A skip of less than a second catches up nothing.
    m_Scene->AdvanceGameTimeCheat(999);
    // 999 / 1000 is 0 in integers, but the person is still called. Without that call, the last
    // entry would be the long skip from before.
    EXPECT_EQ(ann->m_Seconds.back(), 0.0f);
    // The queued data was made from an action of the local factory, which ends with this function,
    // while BOB lives on until TearDown.
    bob->m_ActionQueue.clear();
}

} // namespace
} // namespace qf::app::test
