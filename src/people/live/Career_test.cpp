// A person's career over careers and weekdays built in code: the go-to-work
// flags of day and night shifts, the shift's length, pay with the platinum
// modifier, days missed, promotion, joining and leaving, losing the job, the
// work clothes, and a person sent to work while away who is paid when the
// shift is over.
#include "RecordingNotificationDirector.h"
#include "people/live/ZebObject.h"

#include "MessageBoxTestSupport.h"
#include "TestAppEngine.h"
#include "TestSupport.h"
#include "definitions/ActionFactory.h"
#include "game/Time.h"
#include "notifications/ui/NotificationDirector.h"
#include "people/live/PeopleTestLot.h"
#include "savegame/CareerFactory.h"
#include "savegame/CareerTestSupport.h"
#include "savegame/DayData.h"
#include "savegame/DefinitionsTestSupport.h"
#include "savegame/ObjectFactory.h"
#include "savegame/ObjectFactoryTestSupport.h"
#include "savegame/SaveGame.h"
#include "savegame/ZebRecord.h"
#include "symbols/SymbolConstants.h"
#include "symbols/Tweaks.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qf::app {
namespace {

using test::PeopleTestActions;

// Game minutes in a day, 24 x 60. Absolute test times are written as a number of days times this
// plus the minute of the day.
constexpr int32_t kCareerTestDay = 1440;
// A Monday noon, in UTC seconds and in game minutes (day 0 is a Monday).
constexpr int64_t kCareerTestNow = 1700000000;

// The scene: the game minute the test sets, and what the career told it.
class CareerScene final : public test::PeopleSceneBase {
public:
    // The absolute minute keeps counting over days, while GetGameTime wraps at midnight: 1799
    // becomes 359, which is 05:59 on the Tuesday.
    int GetGameTimeAbs() const override { return m_GameTime; }
    int GetGameTime() const override { return m_GameTime % kCareerTestDay; }
    // Returns the same object for whichever career is asked about, and null until a test sets
    // m_Workplace.
    MapObject* FindCareerRabbitHole(const Career*) override { return m_Workplace; }
    void PostPayMessageBox(ZebObject* zeb, int pay, int xp) override
    {
        m_Told.push_back("pay:" + std::string(zeb->GetID().c_str()) + ":" + std::to_string(pay) + ":" +
                         std::to_string(xp));
    }
    int32_t GetNextWorkStartTime(const ZebRecord&) const override { return m_NextStart; }
    // The delay is cut to whole seconds, so the expected strings need no decimals.
    void CreateStartWorkAlarm(ZebObject*, float seconds) override
    {
        m_Told.push_back("alarm:" + std::to_string(int(seconds)));
    }
    void CancelWorkAlarm(ZebObject*) override { m_Told.push_back("cancel-alarm"); }
    void FlagZebForBackgroundAddition(ZebObject*) override { m_Told.push_back("add"); }
    void CompleteEvent(const Symbol& event, ZebObject*) override
    {
        m_Told.push_back(std::string("complete:") + event.c_str());
    }

    int32_t m_GameTime = 0;
    int32_t m_NextStart = -1;
    MapObject* m_Workplace = nullptr;
    // One log for the different callbacks, kept in call order. Tests compare the whole list, which
    // also catches a call too many or in the wrong place; those that look at a single step clear
    // it first.
    std::vector<std::string> m_Told;
};

class CareerTest : public test::DefinitionTablesTest {
protected:
    void SetUp() override
    {
        test::DefinitionTablesTest::SetUp();
        // The tweaks are static and outlast the fixture, so their values are saved before being
        // changed and TearDown writes them back.
        m_AllBuildings = Tweaks::ALL_BUILDINGS_ON;
        m_Platinum = Tweaks::PLATINUM_MOOD_ACTION_XP_MODIFIER;
        m_TimeRatio = Tweaks::GAME_TIME_RATIO;
        // With this ratio a game minute corresponds to 60 milliseconds of shift length, so an
        // eight-hour shift of 480 minutes takes 28.8 seconds of the fixed clock. The expected
        // durations and the clock steps in the last test depend on it.
        Tweaks::GAME_TIME_RATIO = 60;
        Tweaks::ALL_BUILDINGS_ON = true;
        Tweaks::PLATINUM_MOOD_ACTION_XP_MODIFIER = 1.5f;
        // Freezes the UTC clock, so times worked and elapsed shifts are exact. It is separate from
        // the scene's game minute: a test that wants both to advance has to move both.
        Time::Get().SetFixedNowUTC(kCareerTestNow);
        ShipDays();
        // The table must be shipped before it is loaded, and m_Days takes the place of the global
        // instance only after it has been filled.
        m_Days.LoadDays();
        m_DaysBefore = DayData::m_Instance;
        DayData::m_Instance = &m_Days;
        ShipCareers();
        LoadObjectTypes();
        m_Careers = std::make_unique<CareerFactory>();
        m_Engine.SetSaveGame(m_Save);
        m_Engine.SetSceneGame(&m_Scene);
        IPlacedObjectScene::SetCurrent(&m_Scene);
        PeopleTestActions::AddPhase(m_Actions.Add("ACTION_IDLE", {"Idle"}), "PHASE_IDLE");
        serialization::Object work = m_Actions.Add("ACTION_GOTOWORK");
        PeopleTestActions::AddPhase(work, "PHASE_WORK");
        serialization::Object dressed = m_Actions.Add("ACTION_TEST_DRESSED");
        // Gives this action's phase a costume, which the work clothes test uses as the outfit
        // being asked for.
        PeopleTestActions::PhaseExtra(PeopleTestActions::AddPhase(dressed, "PHASE_SINGLEANIM"))
            .Set("costume", Symbol("COSTUME_TEST"));
        m_Actions.Install(m_Factory);
        m_Save->SetMoney(0);
        m_Save->EnableMetascore(true);
    }
    void TearDown() override
    {
        // The person is released before the scene and the save game are taken away, and the
        // statics changed in SetUp are restored before the base class cleans up.
        if (m_Person)
            m_Person->m_ActionQueue.clear();
        m_Person = nullptr;
        IPlacedObjectScene::SetCurrent(nullptr);
        m_Engine.SetSceneGame(nullptr);
        m_Engine.SetSaveGame(nullptr);
        m_Careers.reset();
        DayData::m_Instance = m_DaysBefore;
        Time::Get().ClearFixedNowUTC();
        Tweaks::ALL_BUILDINGS_ON = m_AllBuildings;
        Tweaks::PLATINUM_MOOD_ACTION_XP_MODIFIER = m_Platinum;
        Tweaks::GAME_TIME_RATIO = m_TimeRatio;
        test::DefinitionTablesTest::TearDown();
    }

    // The weekdays in the program's order, each with its own bit.
    void ShipDays()
    {
        serialization::Database database;
        test::AddStoredEnum(database, "DayEnum", {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"});
        const SymbolConstant days[] = {DAY_MON, DAY_TUE, DAY_WED, DAY_THU, DAY_FRI, DAY_SAT, DAY_SUN};
        serialization::Array array = test::MakeRecords(database.GetRoot(), "day_array", 7);
        for (int i = 0; i < 7; ++i) {
            serialization::Object record = array.GetOrCreateObject(i);
            record.Set("dayid", Symbol(days[i]));
            // Monday is bit 0 and Sunday bit 6, so a set of weekdays is a sum: 0x1F is 1+2+4+8+16,
            // Monday to Friday, and 0x7F adds Saturday and Sunday.
            record.Set<int32_t>("day_flag", 1 << i);
        }
        Ship("days", database);
    }

    // A day job from 09:00 to 17:00 on weekdays with three levels, a night
    // shift from 22:00 to 06:00 every day, and a level whose hours are no
    // time of day.
    void ShipCareers()
    {
        test::CareerDatabase data;
        serialization::Object day = data.Add("CAREER_TEST_DAY", "CAREER");
        day.Set("workplace_object_type", Symbol("OBJECT_TEST_OFFICE"));
        // Levels 0 to 4 pay 101 to 105, which makes 4 the top level in the promotion test. The odd
        // amounts 101 and 33 are chosen so that multiplying by 1.5 leaves a fraction to cut off.
        for (int level = 0; level < 5; ++level) {
            serialization::Object entry = test::CareerDatabase::AddLevel(day, 101 + level, 900, 1700);
            entry.Set<int32_t>("xp", 33);
            entry.Set<int32_t>("flags", 0x1F);
            // A day worked adds a quarter of a level, so progress of 0.75 plus one more day comes
            // to exactly 1.0.
            entry.Set<float>("attendance_rate", 0.25f);
        }
        // One optional range, 13:00 to 14:30, which a person gets with time index 0. Index -1
        // means the level's own hours.
        serialization::Array times = test::MakeRecords(day, "times", 1);
        times.GetOrCreateObject(0).Set<int32_t>("start", 1300);
        times.GetOrCreateObject(0).Set<int32_t>("end", 1430);
        serialization::Object night = data.Add("CAREER_TEST_NIGHT", "CAREER");
        // The end is smaller than the start, which marks a shift that runs over midnight. No xp is
        // set here, so the last test expects 80 in pay and 0 experience.
        test::CareerDatabase::AddLevel(night, 80, 2200, 600).Set<int32_t>("flags", 0x7F);
        serialization::Object broken = data.Add("CAREER_TEST_BROKEN", "CAREER");
        // Hours are written as hour times 100 plus minute. Level 0 starts at 960, with a minute
        // part of 60, and level 1 ends at 2400, with an hour part of 24; the two levels thus break
        // the two limits separately.
        test::CareerDatabase::AddLevel(broken, 80, 960, 1700).Set<int32_t>("flags", 0x7F);
        test::CareerDatabase::AddLevel(broken, 80, 900, 2400).Set<int32_t>("flags", 0x7F);
        Ship("careers", data.GetDatabase());
    }

    // The worker and its office, so that a saved target is restored.
    void LoadObjectTypes()
    {
        test::ObjectsDatabaseBuilder types;
        types.AddType("OBJECT_ADULT");
        types.AddType("OBJECT_TEST_OFFICE");
        const std::string folder = zt::MakeTempDir("career-types");
        ASSERT_TRUE(zt::WriteFile(folder + "/objects.sb", types.Image()));
        ASSERT_TRUE(m_Types.GetObjectsDatabase().Reload(CString(("@" + folder + "/objects.sb").c_str())));
    }

    // Replaces m_Person with a new one over a fresh record, so counters such as days worked start
    // anew. The career is set on the record directly, so the scene is told nothing and m_Told
    // stays as it was.
    ZebObject& Person(const char* career, int level = 0, int timeIndex = -1)
    {
        serialization::Object zeb = m_Records->CreateObject();
        zeb.Set("zebid", Symbol("ZEB_TEST_WORKER"));
        zeb.Set("object_record", m_Records->CreateObject());
        zeb.Set("home", Symbol("HOUSE_TEST_HOME"));
        auto record = std::make_shared<ZebRecord>(nullptr, m_Records, zeb);
        if (career)
            record->SetCareer(Symbol(career), level, timeIndex, true);
        m_Person = new ZebObject(&m_Scene, record);
        m_Person->Init(Symbol("ZEB_TEST_WORKER"), Symbol("OBJECT_ADULT"));
        m_Person->m_ActionQueue.clear();
        m_Person->SetRecord(ObjectRecord(record->GetObjectRecordObject()));
        return *m_Person;
    }
    // Refers to the latest person and dereferences m_Person unchecked, so Person() has to be
    // called first.
    ZebRecord& Record() { return *m_Person->GetZebRecord(); }
    // The action at the end of the queue, running its first phase.
    ActionData& QueueAction(ZebObject& zeb, const char* action)
    {
        // Nothing runs the queue in these tests, so the phase is set by hand. An id without an
        // action leaves the phase unset. The returned reference stays good while the queue holds
        // the entry.
        auto entry = std::make_shared<ActionData>(m_Factory.GetAction(Symbol(action)));
        entry->m_PhaseIndex = 0;
        if (entry->m_Action)
            entry->m_CurrentPhase = entry->m_Action->GetPhase(0);
        zeb.m_ActionQueue.push_back(entry);
        return *entry;
    }

    TestAppEngine m_Engine;
    std::shared_ptr<SaveGame> m_Save =
        std::make_shared<SaveGame>(std::make_shared<serialization::Database>(), SaveGame::WithoutInit{});
    std::shared_ptr<serialization::Database> m_Records = std::make_shared<serialization::Database>();
    MessageBoxTestApplication m_App;
    CareerScene m_Scene;
    DayData m_Days;
    DayData* m_DaysBefore = nullptr;
    std::unique_ptr<CareerFactory> m_Careers;
    ObjectFactory m_Types;
    PeopleTestActions m_Actions;
    ActionFactory m_Factory;
    qf::Ref<ZebObject> m_Person;
    bool m_AllBuildings = false;
    float m_Platinum = 1.0f;
    int m_TimeRatio = 0;
};

TEST_F(CareerTest, TimeFlagsFollowTheShiftAndANightShiftIsLateUntilItsMorning)
{
    struct Case {
        const char* what;
        const char* career;
        int32_t minute;  // of the game's Monday, or of the day after
        int flags;
    };
    const int32_t tuesday = kCareerTestDay;
    // The limits include their first minute and exclude their last. For a start at 540 the person
    // is early from 480 to 539, on time from 540 to 659 and late from 660 to 1019. For the night
    // shift, midnight is 120 minutes after 22:00 and so already late, and the minutes up to 05:59
    // still count towards Monday's shift.
    const Case cases[] = {
        {"an hour and a minute early", "CAREER_TEST_DAY", 479, ZebObject::kWorkTimeNone},
        {"exactly an hour early", "CAREER_TEST_DAY", 480, ZebObject::kWorkTimeEarly},
        {"at the start", "CAREER_TEST_DAY", 540, ZebObject::kWorkTimeOnTime},
        {"two hours less a minute in", "CAREER_TEST_DAY", 659, ZebObject::kWorkTimeOnTime},
        {"two hours in", "CAREER_TEST_DAY", 660, ZebObject::kWorkTimeLate},
        {"the last minute", "CAREER_TEST_DAY", 1019, ZebObject::kWorkTimeLate},
        {"at the end", "CAREER_TEST_DAY", 1020, ZebObject::kWorkTimeNone},
        {"Saturday is a day off", "CAREER_TEST_DAY", 5 * kCareerTestDay + 600, ZebObject::kWorkTimeNone},
        {"night: an hour early", "CAREER_TEST_NIGHT", 1260, ZebObject::kWorkTimeEarly},
        {"night: on time", "CAREER_TEST_NIGHT", 1320, ZebObject::kWorkTimeOnTime},
        {"night: late at midnight", "CAREER_TEST_NIGHT", tuesday, ZebObject::kWorkTimeLate},
        {"night: late at 05:59", "CAREER_TEST_NIGHT", tuesday + 359, ZebObject::kWorkTimeLate},
        {"night: over at 06:00", "CAREER_TEST_NIGHT", tuesday + 360, ZebObject::kWorkTimeNone},
        {"no career", nullptr, 540, ZebObject::kWorkTimeNone},
        {"a career the data lacks", "CAREER_TEST_GONE", 540, ZebObject::kWorkTimeNone},
        {"hours that are no time of day (16:60)", "CAREER_TEST_BROKEN", 960, ZebObject::kWorkTimeNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZebObject& zeb = Person(c.career);
        m_Scene.m_GameTime = c.minute;
        EXPECT_EQ(zeb.GetTimeFlags(), c.flags);
    }

    // The workplace still locked, and a day's work done: no work now.
    ZebObject& zeb = Person("CAREER_TEST_DAY");
    // Minute 540 is on time for this job, so the checks that follow can fail to allow work for no
    // reason but the one they change.
    m_Scene.m_GameTime = 540;
    Tweaks::ALL_BUILDINGS_ON = false;
    EXPECT_EQ(zeb.GetTimeFlags(), ZebObject::kWorkTimeNone) << "locked workplace";
    EXPECT_FALSE(zeb.CanGotoWork());
    Tweaks::ALL_BUILDINGS_ON = true;
    EXPECT_TRUE(zeb.CanGotoWork());
    // Set in UTC seconds, 10800 before the frozen clock. The check just above allowed work at the
    // same game minute, so the new result comes from this entry.
    Record().SetLastTimeWorked(kCareerTestNow - 3 * 3600);
    EXPECT_EQ(zeb.GetTimeFlags(), ZebObject::kWorkTimeNone) << "worked three hours ago";
}

// The work reminder is wanted for a person with a career whose shift is
// about to start or has just started, who is not at work and whose last
// reminder has rested.
TEST_F(CareerTest, WorkReminderIsWantedOnlyBeforeOrAtTheStartOfTheShift)
{
    struct Case {
        const char* what;
        const char* career;
        int32_t minute;
        bool atWork;
        bool shownJustNow;
        bool wanted;
    };
    // The first four rows cover the time flags: early and on time want a reminder, late and
    // outside the shift do not. The rest keep a suitable minute, 540, and take away one other
    // condition at a time.
    const Case cases[] = {
        {"an hour early", "CAREER_TEST_DAY", 480, false, false, true},
        {"on time", "CAREER_TEST_DAY", 540, false, false, true},
        {"late", "CAREER_TEST_DAY", 660, false, false, false},
        {"no shift now", "CAREER_TEST_DAY", 479, false, false, false},
        {"at work already", "CAREER_TEST_DAY", 540, true, false, false},
        {"reminded just now", "CAREER_TEST_DAY", 540, false, true, false},
        {"no career", nullptr, 540, false, false, false},
        {"a career the data lacks", "CAREER_TEST_GONE", 540, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZebObject& zeb = Person(c.career);
        m_Scene.m_GameTime = c.minute;
        if (c.atWork)
            Record().SetMapLocation(Symbol(WORK));
        // Starts the rest period, and since the clock is frozen no time passes before the question
        // is asked.
        if (c.shownJustNow)
            zeb.GotoWorkMessageShown();
        EXPECT_EQ(zeb.GoToWorkMessageNeeded(), c.wanted);
    }
    ZebObject& zeb = Person("CAREER_TEST_DAY");
    m_Scene.m_GameTime = 540;
    Tweaks::ALL_BUILDINGS_ON = false;
    EXPECT_FALSE(zeb.GoToWorkMessageNeeded()) << "locked workplace";
    Tweaks::ALL_BUILDINGS_ON = true;
}

TEST_F(CareerTest, ShiftLengthCountsPastMidnightAndUnworkableHoursLastNothing)
{
    struct Case {
        const char* what;
        const char* career;
        int level;
        int timeIndex;
        int64_t minutes;
    };
    // The night shift is 2 hours before midnight plus 6 after, 480 minutes. The optional range is
    // 90 minutes. Index 1 lies past the single range, so the level's own 09:00 to 17:00 applies
    // and gives 480 again. The two broken levels give 0 instead of a negative or oversized length.
    const Case cases[] = {
        {"day shift", "CAREER_TEST_DAY", 0, -1, 480},
        {"the optional time range", "CAREER_TEST_DAY", 0, 0, 90},
        {"a range index past the list", "CAREER_TEST_DAY", 0, 1, 480},
        {"night shift across midnight", "CAREER_TEST_NIGHT", 0, -1, 480},
        {"minutes above 59", "CAREER_TEST_BROKEN", 0, -1, 0},
        {"an hour past 23", "CAREER_TEST_BROKEN", 1, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZebObject& zeb = Person(c.career, c.level, c.timeIndex);
        // Game minutes become milliseconds through the ratio: 480 x 60 = 28800 and 90 x 60 = 5400.
        EXPECT_EQ(zeb.GetWorkDuration(Symbol(c.career)).GetMilliseconds(), c.minutes * Tweaks::GAME_TIME_RATIO);
    }
    // An unworkable level gets no alarm when it is joined.
    Person(nullptr);
    // A next start is on offer, so the missing alarm in the expected list is due to the job's
    // hours and not to a lack of a start time.
    m_Scene.m_NextStart = 600;
    m_Person->SetCareer(Symbol("CAREER_TEST_BROKEN"), 0, -1);
    EXPECT_EQ(m_Scene.m_Told, (std::vector<std::string>{"cancel-alarm", "complete:GOAL_TUTE_GET_1_JOB"}));
}

TEST_F(CareerTest, DayWorkedPaysTruncatedAmountsWithThePlatinumModifierAndForgivesEveryThirdDay)
{
    struct Case {
        const char* what;
        bool platinum;
        int daysWorked;
        int daysMissed;
        int money;
        int xp;
        int missedAfter;
    };
    // daysWorked is the count before the call. A missed day is forgiven when the call brings the
    // count to 2 or 5, three days apart, but not when it brings it to 3. With nothing missed the
    // counter stays at 0.
    const Case cases[] = {
        // 101 x 1.5 = 151.5 and 33 x 1.5 = 49.5, both cut.
        {"platinum", true, 0, 0, 151, 49, 0},
        {"plain", false, 0, 0, 101, 33, 0},
        {"the second day forgives one", false, 1, 2, 101, 33, 1},
        {"the third day forgives none", false, 2, 2, 101, 33, 2},
        {"the fifth day forgives one", false, 4, 1, 101, 33, 0},
        {"never below none", false, 1, 0, 101, 33, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZebObject& zeb = Person("CAREER_TEST_DAY");
        Record().SetCareerDaysWorked(c.daysWorked);
        Record().SetCareerDaysMissed(c.daysMissed);
        // The platinum flag sits on the queued work action, so the action has to be queued before
        // CareerDayWorked is called.
        QueueAction(zeb, "ACTION_GOTOWORK").m_PlatinumMood = c.platinum;
        m_Save->SetMoney(0);
        // The save game is shared by the cases. Money can be set back to 0, but experience keeps
        // adding up, so it is measured as a difference.
        const int xpBefore = m_Save->GetMetascoreXP();
        m_Scene.m_Told.clear();
        zeb.CareerDayWorked();
        EXPECT_EQ(m_Save->GetMoney(), c.money);
        EXPECT_EQ(m_Save->GetMetascoreXP() - xpBefore, c.xp);
        EXPECT_EQ(Record().GetCareerDaysWorked(), c.daysWorked + 1);
        EXPECT_EQ(Record().GetCareerDaysMissed(), c.missedAfter);
        EXPECT_FLOAT_EQ(Record().GetCareerLevelProgress(), 0.25f);
        // The message must carry the amounts actually booked, after cutting: 151 and 49 in the
        // platinum case.
        EXPECT_EQ(m_Scene.m_Told,
                  (std::vector<std::string>{"pay:ZEB_TEST_WORKER:" + std::to_string(c.money) + ":" + std::to_string(c.xp)}));
    }
}

TEST_F(CareerTest, FullProgressPromotesAtTheEndOfTheDayButNotPastTheTopLevel)
{
    for (const int level : {0, 4}) {
        SCOPED_TRACE(level);
        ZebObject& zeb = Person("CAREER_TEST_DAY", level);
        // 0.75 plus the day's 0.25 is exactly 1.0 in binary floating point, so the threshold is
        // reached without rounding trouble.
        Record().AdjustCareerLevelProgress(0.75f);
        zeb.CareerDayWorked();
        const bool promoted = level < 4;
        EXPECT_EQ(Record().GetCareerLevel(), promoted ? level + 1 : level);
        // A promotion starts the new level at no progress and no days worked. At level 4 there is
        // nowhere to go, so progress stays full at 1.0 and the day is counted.
        EXPECT_FLOAT_EQ(Record().GetCareerLevelProgress(), promoted ? 0.0f : 1.0f);
        EXPECT_EQ(Record().GetCareerDaysWorked(), promoted ? 0 : 1);
        EXPECT_FALSE(zeb.CareerPassNextLevelRequirements());
    }
    const auto& queue = Recorded(m_App.GetNotificationDirector()).GetQueue();
    // One dialog over both passes: the one from level 0, as the top level queues none.
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue[0].m_Kind, "CareerPromotionDialog ZEB_TEST_WORKER CAREER_TEST_DAY");
}

TEST_F(CareerTest, LeavingRemembersTheLevelBelowAndAChangeOfNothingDoesNothing)
{
    struct Case {
        int level;
        int remembered;
    };
    // Leaving stores one level less, but not below zero: 4 becomes 3 and 0 stays 0.
    for (const Case& c : {Case{0, 0}, Case{4, 3}}) {
        SCOPED_TRACE(c.level);
        ZebObject& zeb = Person("CAREER_TEST_DAY", c.level);
        Record().SetCareerDaysWorked(5);
        Record().SetCareerRequested(Symbol("CAREER_TEST_NIGHT"));
        // The night shift starts at 1320 and it is now 600, so 720 game minutes remain. The alarm
        // is given in seconds at 60 to the minute, which makes 43200.
        m_Scene.m_NextStart = 1320;
        m_Scene.m_GameTime = 600;
        m_Scene.m_Told.clear();
        zeb.SetCareer(Symbol("CAREER_TEST_NIGHT"), 0, -1);
        EXPECT_EQ(Record().GetCareerID(), Symbol("CAREER_TEST_NIGHT"));
        EXPECT_EQ(Record().GetCareerLevelAttained(Symbol("CAREER_TEST_DAY")), c.remembered);
        EXPECT_EQ(Record().GetCareerDaysWorked(), 0);
        EXPECT_EQ(m_Scene.m_Told,
                  (std::vector<std::string>{"cancel-alarm", "complete:GOAL_TUTE_GET_1_JOB", "alarm:43200"}));

        // The same career, level and time again: nothing at all.
        m_Scene.m_Told.clear();
        // The resting reminder and the two days worked are markers. A real change of career clears
        // the day counter, as seen above, so their survival shows that the second call returned
        // without touching them.
        zeb.GotoWorkMessageShown();
        Record().SetCareerDaysWorked(2);
        zeb.SetCareer(Symbol("CAREER_TEST_NIGHT"), 0, -1);
        EXPECT_TRUE(m_Scene.m_Told.empty());
        EXPECT_EQ(Record().GetCareerDaysWorked(), 2);
        EXPECT_FALSE(zeb.IsGoToWorkMessageAllowed()) << "the reminder still rests";
    }
}

TEST_F(CareerTest, LosingTheJobAtWorkKeepsTheCareerButTakesOffTheWorkClothes)
{
    for (const bool atWork : {true, false}) {
        SCOPED_TRACE(atWork ? "at work" : "at home");
        ZebObject& zeb = Person("CAREER_TEST_DAY");
        if (atWork)
            Record().SetMapLocation(Symbol(WORK));
        // Put on before the job is lost, so both passes show the clothes being taken off,
        // including the one in which the career itself is kept.
        zeb.SetWearingWorkClothes(true);
        zeb.LoseJob();
        EXPECT_EQ(Record().GetCareerID(), atWork ? Symbol("CAREER_TEST_DAY") : Symbol(CAREER_NONE));
        EXPECT_FALSE(zeb.IsWearingWorkClothes());
    }
}

TEST_F(CareerTest, WorkClothesAreWornInAnOutfitThatTheCostumeAllowsOrWhenNaked)
{
    struct Case {
        const char* what;
        int state;
        const char* outfit;
        bool costumePhase;
        bool wearing;
    };
    // Without a costume phase an outfit counts whatever its name. With one, the outfit has to
    // equal the phase's COSTUME_TEST, except in state 3, which counts without a matching outfit.
    const Case cases[] = {
        {"own clothes", 0, "", false, false},
        {"an outfit, no costume asked", 2, "OUTFIT_OTHER", false, true},
        {"the costume asked", 2, "COSTUME_TEST", true, true},
        {"another outfit than the costume", 2, "OUTFIT_OTHER", true, false},
        {"naked", 3, "", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZebObject& zeb = Person("CAREER_TEST_DAY");
        if (c.costumePhase)
            QueueAction(zeb, "ACTION_TEST_DRESSED");
        // Written into the stored record and not through SetWearingWorkClothes, so the test can
        // create combinations of state and outfit that the setter might not produce.
        Record().GetZebObject().Set<int32_t>("appearance_state", c.state);
        Record().GetZebObject().Set("appearance_outfit", Symbol(c.outfit));
        EXPECT_EQ(zeb.IsWearingWorkClothes(), c.wearing);
    }
}

TEST_F(CareerTest, APersonSentToWorkWhileAwayIsPaidWhenTheShiftIsOver)
{
    // The scene gets a bare pointer, so this reference is what keeps the office alive through the
    // test body.
    qf::Ref<MapObject> office(new MapObject(Symbol("OBJECT_TEST_OFFICE"), Symbol("OFFICE")));
    m_Scene.m_Workplace = office.get();
    ZebObject& zeb = Person("CAREER_TEST_NIGHT");
    m_Scene.m_GameTime = 1320;
    // The following night's start, 1440 + 1320 = 2760, since tonight's shift is the one being
    // worked.
    m_Scene.m_NextStart = kCareerTestDay + 1320;
    EXPECT_EQ(zeb.GetTimeFlags(), ZebObject::kWorkTimeOnTime);

    zeb.SetupBeingAtWork();
    EXPECT_TRUE(zeb.IsWorking());
    ASSERT_EQ(zeb.GetActionQueue().size(), 1u);
    EXPECT_EQ(zeb.GetZebActionID(), Symbol(ACTION_GOTOWORK));
    EXPECT_EQ(zeb.GetZebPhaseID(), Symbol(PHASE_WORK));
    EXPECT_EQ(zeb.GetZebActionArg1(), office.get());
    EXPECT_EQ(Record().GetAbsTimeStartedWork(), 1320);
    EXPECT_EQ(Record().GetLastTimeWorked(), kCareerTestNow);
    EXPECT_TRUE(Record().IsPersistentStateValid());
    // The minute is still the on-time one from above; the flag is gone because the last time
    // worked is now.
    EXPECT_EQ(zeb.GetTimeFlags(), ZebObject::kWorkTimeNone) << "the day's work has begun";
    EXPECT_EQ(m_Engine.GetSaveRequests(), 1);

    // Halfway through the shift the person is still at work.
    zeb.m_ActionQueue.clear();
    // 240 x 60 / 1000 is 14 after integer division, and 14 seconds is short of the shift's 28.8.
    // The game minute is left alone, so it is the UTC clock that is tested here.
    Time::Get().SetFixedNowUTC(kCareerTestNow + 240 * Tweaks::GAME_TIME_RATIO / 1000);
    zeb.ProcessActionsOnInactiveZeb();
    EXPECT_TRUE(zeb.IsWorking());
    EXPECT_TRUE(m_Scene.m_Told.empty());

    // The next morning the day is paid and the person is home.
    zeb.m_ActionQueue.clear();
    m_Scene.m_GameTime = kCareerTestDay + 360;
    // 480 x 60 / 1000 is cut from 28.8 to 28, which would still be inside the shift. The added
    // second makes it 29 and puts the clock past the end.
    Time::Get().SetFixedNowUTC(kCareerTestNow + 480 * Tweaks::GAME_TIME_RATIO / 1000 + 1);
    zeb.ProcessActionsOnInactiveZeb();
    EXPECT_FALSE(zeb.IsWorking());
    EXPECT_EQ(Record().GetMapLocation(), Symbol("HOUSE_TEST_HOME"));
    EXPECT_EQ(m_Save->GetMoney(), 80);
    EXPECT_EQ(Record().GetCareerDaysWorked(), 1);
    // The pay comes first, then the person is flagged to be added to the scene, then the next
    // alarm is set. From minute 1800 to the next start at 2760 there are 960 minutes, times 60 is
    // 57600 seconds.
    EXPECT_EQ(m_Scene.m_Told,
              (std::vector<std::string>{"pay:ZEB_TEST_WORKER:80:0", "add", "alarm:57600"}));
}

} // namespace
} // namespace qf::app
