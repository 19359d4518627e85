// Tests of the alarms over a new game from the published template and the
// machine's notification scheduler: the per-type limits, the creators and
// their records, dates, ids, transactions, leaving and coming back, arriving
// notifications and the alarm that launched the game.
#include "game/Alarm.h"

#include "savegame/ObjectRecord.h"
#include "savegame/ZebRecord.h"
#include "app/AppEngine.h"
#include "app/SceneGameTestScene.h"
#include "game/Random.h"
#include "game/Time.h"
#include "notifications/ui/AppSettings.h"
#include "people/live/ZebObject.h"
#include "platform/linux/LocalNotificationScheduler.h"
#include "qf/Format.h"
#include "qf/LocalNotification.h"
#include "qf/serialization/Database.h"
#include "symbols/Tweaks.h"
#include "ui/StringHelper.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qf::app::test {
namespace {

using VN::StdC::DateTime;

// Reads the clock that MakeAlarmDate uses. Time::m_Time is a separate source that a test here sets
// to fixed times, so dates of scheduled alarms are compared with this one.
int64_t AlarmTestNow()
{
    return DateTime(DateTime::kTimeFrameUTC).GetSeconds();
}

String AlarmTestText(const char* id)
{
    return StringHelper::GetInstance().GetLocalizedString(Symbol(id));
}

// Fixture that puts the test's save behind a layer host and starts each test with no alarms in the
// save or the system. Tests make Zebs and objects through its helpers, then compare two views:
// System() for what the scheduler holds and SavedIds() for what the save holds, which includes
// alarms waiting behind a limit.
class AlarmTest : public SceneGameSaveTest {
public:
    void SetUp() override
    {
        SceneGameSaveTest::SetUp();
        // The tweaks are global, so their values are kept here and put back in TearDown.
        m_AlarmTimeout = Tweaks::ALARM_TIMEOUT;
        m_HaxDuration = Tweaks::HAX_ALARM_DURATION;
        // Fixed values the tests count on: work alarms must lie more than 300 seconds apart, and a
        // duration of 0 leaves each delay as given.
        Tweaks::ALARM_TIMEOUT = 300;
        Tweaks::HAX_ALARM_DURATION = 0;
        // The alarm code finds its save through the engine, so the engine must exist and hold the
        // save before an alarm is made.
        m_Engine = std::make_unique<AppEngine>();
        m_Engine->SetSaveGame(m_Save);
        m_Save->CancelAllAlarms();
        LocalNotification::CancelAllScheduledNotifications();
        LocalNotification::Flush();
        // Whatever an earlier test left in the start-up slot is taken.
        Alarm::AlarmData ignored;
        // The loop ends because each report empties the slot and a launch name is reported once.
        while (Alarm::GetStartupAlarmData(ignored)) {
        }
    }

    void TearDown() override
    {
        m_Zebs.clear();
        m_Objects.clear();
        m_Engine.reset();
        // Later tests of this process find the platform as empty as these did.
        LocalNotification::CancelAllScheduledNotifications();
        LocalNotification::Flush();
        Tweaks::ALARM_TIMEOUT = m_AlarmTimeout;
        Tweaks::HAX_ALARM_DURATION = m_HaxDuration;
        SceneGameSaveTest::TearDown();
    }

    // A person of the save's n-th record (made when the save has fewer),
    // with an object record for its persistent values.
    ZebObject* Zeb(size_t n)
    {
        // Each pass adds one record, and the id is built from the current count, so the ids made
        // here differ from each other. If a record cannot be made the result is null, which the
        // tests assert against.
        while (m_Save->GetZebRecords().size() <= n) {
            const std::string id = "ZEB_ALARM_" + std::to_string(m_Save->GetZebRecords().size());
            if (!m_Save->CreateZebRecord(Symbol(id.c_str()), Symbol("OBJECT_ADULT")))
                return nullptr;
        }
        qf::Ref<ZebObject> zeb = new ZebObject(nullptr, m_Save->GetZebRecords()[n]);
        zeb->SetRecord(ObjectRecord(m_Database.CreateObject()));
        // The fixture keeps a reference, so the raw pointer returned stays valid until TearDown
        // clears the list.
        m_Zebs.push_back(zeb);
        return zeb.get();
    }

    MapObject* Object(const char* type, const char* id)
    {
        qf::Ref<MapObject> object = new MapObject(Symbol(type), Symbol(id));
        object->SetRecord(ObjectRecord(m_Database.CreateObject()));
        // Kept in order of creation, which lets a test reach an object by its index.
        m_Objects.push_back(object);
        return object.get();
    }

    // The names the system holds, earliest first.
    static std::vector<std::string> System()
    {
        // Asks the scheduler itself, so changes still staged in an open transaction do not show.
        // The stable sort keeps the scheduler's own order for equal dates.
        std::vector<LocalNotificationRecord> scheduled = LocalNotificationScheduler::Get().GetScheduled();
        std::stable_sort(scheduled.begin(), scheduled.end(), [](const auto& a, const auto& b) {
            return a.m_FireDate.GetSeconds() < b.m_FireDate.GetSeconds();
        });
        std::vector<std::string> names;
        for (const LocalNotificationRecord& notification : scheduled)
            names.push_back(notification.GetName().c_str());
        return names;
    }

    static std::map<std::string, LocalNotificationRecord> SystemByName()
    {
        std::map<std::string, LocalNotificationRecord> out;
        for (const LocalNotificationRecord& notification : LocalNotificationScheduler::Get().GetScheduled())
            out[notification.GetName().c_str()] = notification;
        return out;
    }

    // The scheduler's file as text; comparing it before and during a transaction shows whether
    // anything was written.
    static std::string SchedulerFile() { return zt::ReadFile(LocalNotificationScheduler::Get().GetPath().c_str()); }

    std::vector<std::string> SavedIds(const char* type) const
    {
        // Reads the save and not the system, so an alarm that a limit or the switch keeps
        // unscheduled is listed too.
        vnstl::vector<Alarm::AlarmData> alarms;
        m_Save->GetAlarmsOfType(Symbol(type), alarms);
        std::vector<std::string> ids;
        for (const Alarm::AlarmData& alarm : alarms)
            ids.push_back(alarm.m_AlarmId.c_str());
        return ids;
    }

    std::unique_ptr<AppEngine> m_Engine;
    // Holds the object records of the Zebs and objects made here, apart from the save's own data.
    serialization::Database m_Database;
    std::vector<qf::Ref<ZebObject>> m_Zebs;
    std::vector<qf::Ref<MapObject>> m_Objects;
    int m_AlarmTimeout = 0;
    int m_HaxDuration = 0;
};

// Baking has no limit of its own and falls to the default of one scheduled alarm. The one at 300 s
// is scheduled first, gives way to the one at 100 s, and the one at 200 s waits from the start.
TEST_F(AlarmTest, OnlyTheEarliestBakingAlarmIsScheduledAndCancellingItSchedulesTheNext)
{
    ZebObject* zebs[] = { Zeb(0), Zeb(1), Zeb(2) };
    ASSERT_TRUE(zebs[0] && zebs[1] && zebs[2]);
    const CString late = Alarm::CreateBakingAlarm(zebs[0], Symbol("STRING_ALARM_AWAKE"), 300.0f);
    const CString early = Alarm::CreateBakingAlarm(zebs[1], Symbol("STRING_ALARM_AWAKE"), 100.0f);
    const CString middle = Alarm::CreateBakingAlarm(zebs[2], Symbol("STRING_ALARM_AWAKE"), 200.0f);
    EXPECT_EQ(System(), std::vector<std::string> { early.c_str() });
    EXPECT_EQ(SavedIds("ALARM_BAKING").size(), 3u);

    // The cancel applies the limit again for the cancelled alarm's type, which moves the next
    // earliest, at 200 s, into the system.
    Alarm::CancelActionAlarmFor(zebs[1]);
    EXPECT_EQ(System(), std::vector<std::string> { middle.c_str() });
    // Asked with another default, the key answers with an empty string: cancelling empties the
    // value and does not remove it.
    EXPECT_EQ(zebs[1]->GetPersistentValue("alarm_id", "none"), CString(""));
    Alarm::CancelActionAlarmFor(zebs[2]);
    EXPECT_EQ(System(), std::vector<std::string> { late.c_str() });
}

TEST_F(AlarmTest, WorkAlarmsCloserThanTheTimeoutWaitForTheEarlierToGo)
{
    ZebObject* zebs[] = { Zeb(0), Zeb(1), Zeb(2) };
    ASSERT_TRUE(zebs[0] && zebs[1] && zebs[2]);
    const CString first = Alarm::CreateStartWorkAlarm(zebs[0], 100.0f);
    const CString close = Alarm::CreateStartWorkAlarm(zebs[1], 200.0f);
    const CString far = Alarm::CreateStartWorkAlarm(zebs[2], 500.0f);
    // The gap is measured from the last selected alarm. 200 - 100 = 100 is within the 300 seconds,
    // so that alarm is passed over; 500 - 100 = 400 is more, so the third is scheduled.
    EXPECT_EQ(System(), (std::vector<std::string> { first.c_str(), far.c_str() }));
    Alarm::CancelWorkAlarmFor(zebs[0]);
    // 200 s and 500 s are the timeout apart exactly: only more counts.
    EXPECT_EQ(System(), std::vector<std::string> { close.c_str() });
    Alarm::CancelAlarm(close);
    EXPECT_EQ(System(), std::vector<std::string> { far.c_str() });
}

// Baby alarms have a gap of 0 and a limit of 20. A gap of 0 still asks for a later date than the
// alarm before, so the delays run from 100 to 120 seconds, one apart, and the count alone holds
// back the last.
TEST_F(AlarmTest, TwentyOfTwentyOneBabyAlarmsAreScheduledAndTheLastWaits)
{
    std::vector<CString> ids;
    for (int i = 0; i < 21; ++i) {
        MapObject* cot = Object("OBJECT_COT", ("cot" + std::to_string(i)).c_str());
        ids.push_back(Alarm::CreateBabyAlarm(cot, Symbol("HOUSE_1"), TimeValue(100 + i, Denomination::kSeconds)));
        EXPECT_EQ(cot->GetPersistentValue("baby_alarm_id", ""), ids.back());
    }
    std::vector<std::string> expected;
    for (int i = 0; i < 20; ++i)
        expected.push_back(ids[i].c_str());
    EXPECT_EQ(System(), expected);
    // One cancel leaves 20 saved alarms, which all fit the limit, so the one at 120 s takes the
    // free place and comes last by date.
    Alarm::CancelBabyAlarmFor(m_Objects[3].get());
    EXPECT_EQ(System().size(), 20u);
    EXPECT_EQ(System().back(), std::string(ids[20].c_str()));
    EXPECT_EQ(SavedIds("ALARM_BABY").size(), 20u);
}

TEST_F(AlarmTest, ASecondWakeupAlarmReplacesTheFirstThroughTheRecord)
{
    ZebObject* zeb = Zeb(0);
    ASSERT_TRUE(zeb);
    const CString first = Alarm::CreateWakeupAlarm(zeb, 100.0f);
    // When this alarm is made the first is still earlier and holds the single place. RecordAlarm
    // then cancels the first through the Zeb's key, and the limit applied after that schedules the
    // second.
    const CString second = Alarm::CreateWakeupAlarm(zeb, 200.0f);
    EXPECT_NE(first, second);
    EXPECT_EQ(System(), std::vector<std::string> { second.c_str() });
    EXPECT_EQ(SavedIds("ALARM_WAKEUP"), std::vector<std::string> { second.c_str() });
    EXPECT_EQ(zeb->GetPersistentValue("alarm_id", ""), second);
    // Without a shown house the alarm leads to the town.
    Alarm::AlarmData saved;
    ASSERT_TRUE(m_Save->GetAlarm(second, saved));
    EXPECT_EQ(saved.m_SceneId, Symbol("TOWN"));
    EXPECT_EQ(saved.m_ZebId, zeb->GetZebRecord()->GetID());
}

TEST_F(AlarmTest, EachCreatorRecordsItsTypeSubjectSceneTextAndRecord)
{
    ZebObject* zeb = Zeb(0);
    ASSERT_TRUE(zeb);
    const ZebRecord* record = zeb->GetZebRecord();
    const String name = record->GetName();
    // The new game's vacant house lot: its entry keeps the alarm.
    MapObject* house = Object("OBJECT_MM_BRC_NPC_HOUSE_01", "house_1");
    MapObject* school = Object("OBJECT_MM_SCHOOL", "school_1");
    MapObject* cot = Object("OBJECT_COT", "cot_1");
    const auto text = [](const char* id) { return AlarmTestText(id); };
    struct Case {
        const char* m_Name;
        CString m_Id;
        const char* m_Type;
        Symbol m_Subject;
        Symbol m_Scene;
        String m_Message;
        // The object whose persistent value must hold the id. It is null for buildings, whose id
        // is kept in the save by type and checked after the loop, and for the start-work alarm,
        // which is replaced.
        MapObject* m_Holder;
        const char* m_Key;
    };
    // The creators run while the list is built, in the order written. End work must therefore
    // follow start work for the same Zeb, since it takes over the shared work key and cancels the
    // earlier alarm.
    const Case cases[] = {
        { "house", Alarm::CreateHouseAlarm(house, 100.0f), "ALARM_HOUSE", house->GetID(), Symbol("TOWN"),
          text("STRING_ALARM_HOUSE_COMPLETE"), nullptr, nullptr },
        { "business", Alarm::CreateBusinessAlarm(school, 100.0f), "ALARM_BUSINESS", school->GetID(), Symbol("TOWN"),
          Format(text("STRING_ALARM_BUSINESS_COMPLETE"), AlarmTestText("OBJECT_MM_SCHOOL")), nullptr, nullptr },
        { "baby", Alarm::CreateBabyAlarm(cot, Symbol("HOUSE_2"), TimeValue(2, Denomination::kHours)), "ALARM_BABY",
          cot->GetID(), Symbol("HOUSE_2"), text("STRING_NOTIFICATION_BABYARRIVED"), cot, "baby_alarm_id" },
        { "start work", Alarm::CreateStartWorkAlarm(zeb, 100.0f), "ALARM_STARTWORK", record->GetID(), Symbol("TOWN"),
          Format(String(), name, String()), nullptr, nullptr },
        { "end work", Alarm::CreateFinishedWorkAlarm(zeb, 100.0f), "ALARM_ENDWORK", record->GetID(), record->GetHome(),
          Format(String(), name, String()), zeb, "work_alarm_id" },
        { "wake-up", Alarm::CreateWakeupAlarm(zeb, 100.0f), "ALARM_WAKEUP", record->GetID(), Symbol("TOWN"),
          Format(text("STRING_ALARM_AWAKE"), name), zeb, "alarm_id" },
    };
    // Shows that the localized texts are loaded; otherwise the message comparisons below could
    // match on empty strings.
    EXPECT_NE(text("STRING_ALARM_AWAKE"), String());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        ASSERT_FALSE(c.m_Id.empty());
        Alarm::AlarmData saved;
        // The start-work alarm was replaced by the end-work one of its Zeb.
        if (std::string(c.m_Name) == "start work") {
            EXPECT_FALSE(m_Save->GetAlarm(c.m_Id, saved));
            continue;
        }
        ASSERT_TRUE(m_Save->GetAlarm(c.m_Id, saved));
        EXPECT_EQ(saved.m_Type, Symbol(c.m_Type));
        EXPECT_EQ(saved.m_ZebId, c.m_Subject);
        EXPECT_EQ(saved.m_SceneId, c.m_Scene);
        EXPECT_EQ(saved.m_Message, c.m_Message);
        if (c.m_Holder) {
            EXPECT_EQ(c.m_Holder->GetPersistentValue(c.m_Key, ""), c.m_Id);
        }
    }
    EXPECT_EQ(m_Save->GetBuildingAlarm(Symbol("OBJECT_MM_BRC_NPC_HOUSE_01")), cases[0].m_Id);
    EXPECT_EQ(m_Save->GetBuildingAlarm(Symbol("OBJECT_MM_SCHOOL")), cases[1].m_Id);
    // The baby arrives two hours on.
    Alarm::AlarmData baby;
    ASSERT_TRUE(m_Save->GetAlarm(cases[2].m_Id, baby));
    // The date also carries the 10 extra seconds, which leaves room for the time passed since the
    // alarm was made.
    EXPECT_GE(baby.m_Date.GetSeconds(), AlarmTestNow() + 7200);
    // No save: nothing is made.
    m_Engine->SetSaveGame(nullptr);
    EXPECT_TRUE(Alarm::CreateWakeupAlarm(zeb, 100.0f).empty());
    EXPECT_TRUE(Alarm::CreateDailyRewardAlarm().empty());
}

TEST_F(AlarmTest, AnEventAlarmOfNoSecondsOnlyCancels)
{
    Alarm::CreateEventAlarm("EVENT_1", Symbol("STRING_ALARM_DAILY_REWARD"), Symbol("TOWN"), 60);
    EXPECT_EQ(System(), std::vector<std::string> { "EVENT_1" });
    // Made again, it replaces itself.
    Alarm::CreateEventAlarm("EVENT_1", Symbol("STRING_ALARM_DAILY_REWARD"), Symbol("TOWN"), 90);
    // One entry and not two: CreateEventAlarm cancels the id before it adds the alarm again.
    EXPECT_EQ(SavedIds("ALARM_EVENT"), std::vector<std::string> { "EVENT_1" });
    // With 0 seconds the method returns right after its cancel, so the alarm leaves both the save
    // and the system.
    Alarm::CreateEventAlarm("EVENT_1", Symbol("STRING_ALARM_DAILY_REWARD"), Symbol("TOWN"), 0);
    EXPECT_TRUE(System().empty());
    EXPECT_TRUE(SavedIds("ALARM_EVENT").empty());
}

// With the duration at 60, every alarm made here must fire 60 + 10 = 70 seconds after its
// creation, whether its own delay is 5000 seconds or ten days.
TEST_F(AlarmTest, TheDeveloperDurationReplacesEveryDelay)
{
    Tweaks::HAX_ALARM_DURATION = 60;
    // Three Zebs, so that no alarm replaces another: start work and end work on one Zeb would
    // share a key. Each alarm also has its own type, so the limits hold none back.
    ZebObject* zebs[] = { Zeb(0), Zeb(1), Zeb(2) };
    ASSERT_TRUE(zebs[0] && zebs[1] && zebs[2]);
    // A reward time must be set, as CreateDailyRewardAlarm makes nothing while it is 0.
    m_Save->GetPlayerDataHandle().Set<int64_t>("daily_reward_nexttime", Time::m_Time.NowUTC() + 5000);
    // The clock is read before and after the creators run, and each date must fall between the two
    // readings plus 70, so a second that passes meanwhile does no harm.
    const int64_t before = AlarmTestNow();
    const CString ids[] = {
        Alarm::CreateHouseAlarm(Object("OBJECT_HOUSE", "h"), 5000.0f),
        Alarm::CreateBusinessAlarm(Object("OBJECT_SHOP", "b"), 5000.0f),
        Alarm::CreateWorkplaceAlarm(Object("OBJECT_OFFICE", "w"), 5000.0f),
        Alarm::CreateBabyAlarm(Object("OBJECT_COT", "c"), Symbol("HOUSE_1"), TimeValue(5000, Denomination::kSeconds)),
        Alarm::CreateStartWorkAlarm(zebs[0], 5000.0f),
        Alarm::CreateFinishedWorkAlarm(zebs[1], 5000.0f),
        Alarm::CreateWakeupAlarm(zebs[2], 5000.0f),
        Alarm::CreateDailyRewardAlarm(),
    };
    Alarm::CreateEventAlarm("EVENT_H", Symbol("STRING_ALARM_DAILY_REWARD"), Symbol("TOWN"), 5000);
    Alarm::OnDeactivate();
    const int64_t after = AlarmTestNow();
    std::vector<std::string> names = { "EVENT_H", "ZEBSMISSYOU5DAYS", "ZEBSMISSYOU7DAYS", "ZEBSMISSYOU10DAYS" };
    for (const CString& id : ids) {
        ASSERT_FALSE(id.empty());
        names.push_back(id.c_str());
    }
    const auto system = SystemByName();
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        ASSERT_EQ(system.count(name), 1u);
        const int64_t date = system.at(name).m_FireDate.GetSeconds();
        EXPECT_GE(date, before + 70);
        EXPECT_LE(date, after + 70);
    }
}

TEST_F(AlarmTest, TheSevenDayReminderTextFollowsTheLevel)
{
    struct Case {
        int m_Level;
        const char* m_Text;
    };
    // Levels on both sides of the bounds 5, 20 and 30. A bound belongs to its own row, so 20 takes
    // the 16 to 20 text and 21 the next one; 31 is past the last row and takes the text for higher
    // levels.
    const Case cases[] = {
        { 5, "STRING_NOTIFICATION_7DAYINACTIVE_BELOWL5" }, { 6, "STRING_NOTIFICATION_7DAYINACTIVE_6TO10" },
        { 20, "STRING_NOTIFICATION_7DAYINACTIVE_16TO20" }, { 21, "STRING_NOTIFICATION_7DAYINACTIVE_20TO25" },
        { 30, "STRING_NOTIFICATION_7DAYINACTIVE_26TO30" }, { 31, "STRING_NOTIFICATION_7DAYINACTIVE_30PLUS" },
    };
    // Two neighbouring levels must have different texts, or the checks below could not tell which
    // row was chosen.
    EXPECT_NE(AlarmTestText(cases[2].m_Text), AlarmTestText(cases[3].m_Text));
    for (const Case& c : cases) {
        m_Save->SetMetascoreLevel(c.m_Level);
        Alarm::OnDeactivate();
        const auto system = SystemByName();
        ASSERT_EQ(system.count("ZEBSMISSYOU7DAYS"), 1u) << c.m_Level;
        EXPECT_EQ(system.at("ZEBSMISSYOU7DAYS").m_AlertBody, AlarmTestText(c.m_Text)) << c.m_Level;
        EXPECT_EQ(system.at("ZEBSMISSYOU7DAYS").m_SoundName, CString("snusnu.wav"));
    }
}

TEST_F(AlarmTest, NestedOperationsReachTheSchedulerOnceAtTheEndOfTheOutermost)
{
    ZebObject* zebs[] = { Zeb(0), Zeb(1) };
    ASSERT_TRUE(zebs[0] && zebs[1]);
    // The file's content before anything is staged, to be found unchanged while the outer
    // transaction is open.
    const std::string empty = SchedulerFile();
    CString ids[3];
    {
        std::shared_ptr<Alarm::AlarmTransaction> outer = Alarm::BeginAlarmTransaction();
        // While a transaction is held, a nested call returns the same one, so the creators and
        // cancels below do not flush when they end.
        EXPECT_EQ(Alarm::BeginAlarmTransaction(), outer);
        ids[0] = Alarm::CreateStartWorkAlarm(zebs[0], 100.0f);
        ids[1] = Alarm::CreateStartWorkAlarm(zebs[1], 1000.0f);
        Alarm::CancelWorkAlarmFor(zebs[0]);
        ids[2] = Alarm::CreateStartWorkAlarm(zebs[0], 2000.0f);
        EXPECT_EQ(SchedulerFile(), empty);
        EXPECT_TRUE(System().empty());
    }
    // The closing brace released the last reference, and the destructor flushed. The first alarm
    // was cancelled inside the transaction; the other two, at 1000 s and 2000 s, are further apart
    // than the timeout.
    EXPECT_EQ(System(), (std::vector<std::string> { ids[1].c_str(), ids[2].c_str() }));
    // The weak reference does not keep the ended transaction.
    std::weak_ptr<Alarm::AlarmTransaction> ended = Alarm::BeginAlarmTransaction();
    // The returned pointer was a temporary, so the transaction ended with that statement. A strong
    // reference kept by Alarm would put off the flush.
    EXPECT_TRUE(ended.expired());
}

TEST_F(AlarmTest, AnAlarmDeliveredWhileATransactionIsOpenDoesNotComeBack)
{
    ZebObject* zebs[] = { Zeb(0), Zeb(1) };
    ASSERT_TRUE(zebs[0] && zebs[1]);
    // A delay of 0 still fires 10 seconds from now, so the alarm is scheduled here and due at the
    // delivery time of now + 100 used below.
    const CString due = Alarm::CreateStartWorkAlarm(zebs[0], 0.0f);
    ASSERT_EQ(System(), (std::vector<std::string> { due.c_str() }));
    CString later;
    {
        std::shared_ptr<Alarm::AlarmTransaction> transaction = Alarm::BeginAlarmTransaction();
        later = Alarm::CreateStartWorkAlarm(zebs[1], 1000.0f);
        // The host delivers the first while the second is only staged.
        EXPECT_EQ(LocalNotificationScheduler::Get().DeliverDue(DateTime(AlarmTestNow() + 100)), 1u);
    }
    // The flush when the transaction closes must add the later alarm without putting back the one
    // delivered meanwhile.
    EXPECT_EQ(System(), (std::vector<std::string> { later.c_str() }));
    // Nothing is due a second time: the remaining alarm fires at about 1010 seconds, well past now
    // + 100.
    EXPECT_EQ(LocalNotificationScheduler::Get().DeliverDue(DateTime(AlarmTestNow() + 100)), 0u);
}

TEST_F(AlarmTest, TheDailyRewardAlarmFollowsTheNextRewardTime)
{
    struct Case {
        const char* m_Name;
        bool m_Set;
        int64_t m_FromNow;
        bool m_Made;
        int64_t m_Fires;
    };
    // The last column is the delay after clamping plus the 10 extra seconds: 3600 gives 3610, a
    // reward 7200 seconds ago counts as 0 and gives 10, and 2^40 is held at 2147483647 before the
    // 10 are added.
    const Case cases[] = {
        { "unset", false, 0, false, 0 },
        { "an hour ahead", true, 3600, true, 3610 },
        { "in the past", true, -7200, true, 10 },
        { "beyond 32 bits", true, int64_t(1) << 40, true, 2147483647LL + 10 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        // Each case starts empty, so the count of saved alarms below speaks for that case alone.
        m_Save->CancelAllAlarms();
        LocalNotification::CancelAllScheduledNotifications();
        LocalNotification::Flush();
        const int64_t next = c.m_Set ? Time::m_Time.NowUTC() + c.m_FromNow : 0;
        m_Save->GetPlayerDataHandle().Set<int64_t>("daily_reward_nexttime", next);
        const int64_t before = AlarmTestNow();
        const CString id = Alarm::CreateDailyRewardAlarm();
        const int64_t after = AlarmTestNow();
        EXPECT_EQ(!id.empty(), c.m_Made);
        EXPECT_EQ(SavedIds("ALARM_DAILYREWARD").size(), c.m_Made ? 1u : 0u);
        if (!c.m_Made)
            continue;
        Alarm::AlarmData saved;
        ASSERT_TRUE(m_Save->GetAlarm(id, saved));
        EXPECT_GE(saved.m_Date.GetSeconds(), before + c.m_Fires);
        EXPECT_LE(saved.m_Date.GetSeconds(), after + c.m_Fires);
        EXPECT_EQ(saved.m_SceneId, Symbol("HOUSE_PLAYER_HOME"));
    }
}

TEST_F(AlarmTest, ARepeatedRandomIdIsDrawnAgain)
{
    Random::Seed(11);
    const CString first = Alarm::CreateNotification(Symbol("ALARM_EVENT"), Alarm::MakeAlarmDate(100), Symbol(),
                                                    Symbol("TOWN"), L"first");
    // The same seed makes the first draw repeat the id just used. GenerateID finds it taken and
    // draws again.
    Random::Seed(11);
    const CString second = Alarm::CreateNotification(Symbol("ALARM_EVENT"), Alarm::MakeAlarmDate(200), Symbol(),
                                                     Symbol("TOWN"), L"second");
    EXPECT_NE(first, second);
    // Cancelling the first leaves the second whole.
    Alarm::CancelAlarm(first);
    Alarm::AlarmData saved;
    ASSERT_TRUE(m_Save->GetAlarm(second, saved));
    EXPECT_EQ(saved.m_Message, String(L"second"));
    EXPECT_EQ(System(), std::vector<std::string> { second.c_str() });
    // Once free again the id may be drawn again; a name only the system
    // holds is taken too.
    Random::Seed(11);
    // After the cancel neither the save nor the system holds the id, so the first draw is
    // accepted.
    EXPECT_EQ(GenerateID(), first);
    // Scheduled past the Alarm class, so the save knows nothing of it and just the check of
    // scheduled names can refuse the id.
    LocalNotification::ScheduleNotification(first, DateTime(AlarmTestNow() + 50), L"x", L"", "", 1);
    LocalNotification::Flush();
    Random::Seed(11);
    EXPECT_NE(GenerateID(), first);
}

TEST_F(AlarmTest, SwitchedOffNotificationsAreRecordedButOnlyTheRemindersScheduled)
{
    // The switch is tested where a saved alarm is scheduled by its id. The reminders go in with
    // their date and text directly, a path that does not ask the switch.
    m_Engine->GetSettings()->SetNotificationsEnabled(false);
    ZebObject* zeb = Zeb(0);
    ASSERT_TRUE(zeb);
    const CString id = Alarm::CreateWakeupAlarm(zeb, 100.0f);
    EXPECT_EQ(SavedIds("ALARM_WAKEUP"), std::vector<std::string> { id.c_str() });
    EXPECT_TRUE(System().empty());
    Alarm::OnDeactivate();
    // Listed by date: the 7-day reminder is scheduled last but fires before the 10-day one.
    EXPECT_EQ(System(), (std::vector<std::string> { "ZEBSMISSYOU5DAYS", "ZEBSMISSYOU7DAYS", "ZEBSMISSYOU10DAYS" }));
}

TEST_F(AlarmTest, LeavingSchedulesTheRemindersAndSetsTheTimesAndComingBackCancelsThem)
{
    const int64_t now = Time::m_Time.NowUTC();
    Alarm::CreateEventAlarm("EVENT_2", Symbol("STRING_ALARM_DAILY_REWARD"), Symbol("TOWN"), 60);
    Alarm::OnDeactivate();
    const auto system = SystemByName();
    // The event alarm and the three reminders.
    ASSERT_EQ(system.size(), 4u);
    const int64_t day = Time::GetDayInSecs();
    // The date carries 10 extra seconds; asking for 9 allows the clock to move on by one since the
    // call.
    EXPECT_GE(system.at("ZEBSMISSYOU10DAYS").m_FireDate.GetSeconds(), AlarmTestNow() + 10 * day + 9);
    EXPECT_EQ(system.at("ZEBSMISSYOU5DAYS").m_AlertBody, AlarmTestText("STRING_NOTIFICATION_5DAYINACTIVE"));
    EXPECT_EQ(system.at("ZEBSMISSYOU5DAYS").m_BadgeIncrement, 1);

    // The present comes after seven days, the inspiration after five.
    Time::m_Time.SetFixedNowUTC(now + 7 * day - 60);
    EXPECT_FALSE(m_Save->IsInactivityPresentTime(false));
    Time::m_Time.SetFixedNowUTC(now + 7 * day + 60);
    EXPECT_TRUE(m_Save->IsInactivityPresentTime(false));
    Time::m_Time.SetFixedNowUTC(now + 5 * day + 60);
    EXPECT_TRUE(m_Save->IsInspireAllZebsSet());
    // Back to the running clock, so that the calls below and later tests do not read the fixed
    // time.
    Time::m_Time.ClearFixedNowUTC();

    // Coming back cancels the three reminders by name, which leaves the event alarm scheduled.
    Alarm::OnActivate();
    EXPECT_EQ(System(), std::vector<std::string> { "EVENT_2" });

    // Without a save nothing is scheduled.
    m_Engine->SetSaveGame(nullptr);
    Alarm::OnDeactivate();
    EXPECT_EQ(System(), std::vector<std::string> { "EVENT_2" });
}

TEST_F(AlarmTest, AnAlarmArrivingWhileRunningIsCancelledAndAfterActivationRoutedOnce)
{
    ZebObject* zeb = Zeb(0);
    ASSERT_TRUE(zeb);
    ZebRecord* record = zeb->GetZebRecord();
    // The alarm itself is saved with the town as its scene, so finding this place later shows that
    // it was looked up when the alarm was reported.
    record->SetMapLocation(Symbol("HOUSE_ZEB_HOME"));
    const CString work = Alarm::CreateStartWorkAlarm(zeb, 100.0f);
    const CString wake = Alarm::CreateWakeupAlarm(zeb, 200.0f);

    // Without an activation the alarm is cancelled and nothing is put in the start-up slot, so the
    // query below finds none.
    Alarm::AlarmReceived(wake, false);
    EXPECT_TRUE(SavedIds("ALARM_WAKEUP").empty());
    Alarm::AlarmData out;
    EXPECT_FALSE(Alarm::GetStartupAlarmData(out));

    Alarm::AlarmReceived(work, true);
    ASSERT_TRUE(Alarm::GetStartupAlarmData(out));
    EXPECT_EQ(out.m_AlarmId, work);
    EXPECT_EQ(out.m_Type, Symbol("ALARM_STARTWORK"));
    EXPECT_EQ(out.m_SceneId, Symbol("HOUSE_ZEB_HOME"));
    // The first report emptied the slot, so the same alarm is not routed again.
    EXPECT_FALSE(Alarm::GetStartupAlarmData(out));
    // The alarm stays in the save: the game goes where it leads.
    EXPECT_EQ(SavedIds("ALARM_STARTWORK"), std::vector<std::string> { work.c_str() });

    // An id the save does not have routes nowhere.
    Alarm::AlarmReceived("NOT_SAVED", true);
    EXPECT_FALSE(Alarm::GetStartupAlarmData(out));
}

TEST_F(AlarmTest, AStartWorkAlarmWhoseZebIsGoneKeepsItsOwnScene)
{
    // Added straight to the save, because a creator would need a Zeb. The subject has no record,
    // so no map location can replace the saved scene.
    m_Save->AddAlarm("GONE", Symbol("ALARM_STARTWORK"), Symbol("HOUSE_SAVED"), Symbol("ZEB_NOBODY"),
                     Alarm::MakeAlarmDate(100), L"gone");
    Alarm::AlarmReceived("GONE", true);
    Alarm::AlarmData out;
    ASSERT_TRUE(Alarm::GetStartupAlarmData(out));
    EXPECT_EQ(out.m_SceneId, Symbol("HOUSE_SAVED"));
}

TEST_F(AlarmTest, TheLaunchNotificationsAlarmIsReportedOnce)
{
    ZebObject* zeb = Zeb(0);
    ASSERT_TRUE(zeb);
    zeb->GetZebRecord()->SetMapLocation(Symbol("HOUSE_AT_WORK"));
    const CString work = Alarm::CreateStartWorkAlarm(zeb, 100.0f);
    // This time the slot is empty and the id comes from the platform's launch name, which
    // GetStartupAlarmData looks up in the save.
    SetStartupLocalNotification(work);
    Alarm::AlarmData out;
    ASSERT_TRUE(Alarm::GetStartupAlarmData(out));
    EXPECT_EQ(out.m_SceneId, Symbol("HOUSE_AT_WORK"));
    // The platform still gives the name here; the second report is refused because the name was
    // remembered as taken.
    EXPECT_FALSE(Alarm::GetStartupAlarmData(out));
    ClearLocalNotification();
    EXPECT_FALSE(Alarm::GetStartupAlarmData(out));
}

TEST_F(AlarmTest, CancellingEverythingEmptiesTheSaveAndTheSystem)
{
    ZebObject* zeb = Zeb(0);
    ASSERT_TRUE(zeb);
    Alarm::CreateWakeupAlarm(zeb, 100.0f);
    Alarm::CreateEventAlarm("EVENT_3", Symbol("STRING_ALARM_DAILY_REWARD"), Symbol("TOWN"), 60);
    // Clears both sides: the save's list, and the system's once the transaction in the method ends
    // and flushes.
    Alarm::CancelAllOutstandingAlarms();
    EXPECT_TRUE(System().empty());
    vnstl::vector<Alarm::AlarmData> all;
    m_Save->GetAlarms(all);
    EXPECT_TRUE(all.empty());
}

} // namespace
} // namespace qf::app::test
