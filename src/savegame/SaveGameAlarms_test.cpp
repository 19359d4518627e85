// The alarms a save records: adding, finding by the whole id, removing the
// first match, listing by type, the cleanout of past alarms in the UTC frame
// (also on a device ahead of UTC), a save without the array, the building
// alarms, and the records surviving a written and listed save.
#include "savegame/SaveGame.h"
#include "savegame/SaveGameAlarms.h"

#include "savegame/SaveGameTestSupport.h"
#include "game/Alarm.h"
#include "qf/serialization/Database.h"

#include "TestProcess.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// A test sets the process's time zone.
ZT_EACH_TEST_ALONE(SaveGameAlarmsTest);

namespace qf::app {
namespace {

using VN::StdC::DateTime;

const Symbol kAlarmsTestBaby("ALARM_BABY");
const Symbol kAlarmsTestWork("ALARM_STARTWORK");

// Reads the clock in the same UTC frame that CleanoutExpiredAlarms uses, as whole seconds, so that
// a test can write offsets such as now - 1 or now + 3600 as plain numbers.
int64_t AlarmsTestNowUTC()
{
    return DateTime(DateTime::kTimeFrameUTC).GetSeconds();
}


// Gives each test a freshly loaded save in m_Game. The tests act through SaveGame's own functions
// and look at the raw "alarms" array through GetRoot, so they check both the answers and what is
// stored.
class SaveGameAlarmsTest : public test::SaveGameTest {
protected:
    // Scene and Zeb are fixed here, so alarms in a test differ by id, type, date and message. The
    // date is in seconds, as GetSeconds returns it.
    void Add(const char* id, const Symbol& type, int64_t date, const wchar_t* message = L"")
    {
        m_Game->AddAlarm(CString(id), type, Symbol("SCENE_TOWNMAP"), Symbol("ADULT_1"), DateTime(date),
                        String(message));
    }

    // Lists the ids in array order, duplicates included. An element without the field shows as
    // "?", which keeps it apart from one that holds an empty id.
    std::vector<std::string> Ids()
    {
        std::vector<std::string> ids;
        const serialization::Array alarms = m_Game->GetRoot().GetArray("alarms");
        for (int i = 0; i < alarms.Size(); ++i)
            ids.push_back(alarms.GetObject(i).Get<CString>("alarmid", CString("?")).c_str());
        return ids;
    }

    void SetUp() override
    {
        test::SaveGameTest::SetUp();
        m_Game = std::make_unique<SaveGame>();
        // A fatal failure in SetUp keeps the test body from running, so no test works on a save
        // that failed to load.
        ASSERT_TRUE(m_Game->IsLoaded());
    }
    void TearDown() override
    {
        // The game goes before the base fixture is torn down, the reverse of the order in SetUp.
        m_Game.reset();
        test::SaveGameTest::TearDown();
    }

    std::unique_ptr<SaveGame> m_Game;
};

TEST_F(SaveGameAlarmsTest, AnAlarmIsRecordedWithItsSixFieldsInOrder)
{
    // The accented letter checks that a message outside ASCII comes back unchanged.
    Add("1234", kAlarmsTestBaby, 5000, L"Ein Baby ist da \u00e9");
    const serialization::Object element = m_Game->GetRoot().GetArray("alarms").GetObject(0);
    ASSERT_TRUE(element.IsValid());
    // The order in which AddAlarm sets the fields; the check is by position, so reordering those
    // calls can fail this test.
    const char* const names[] = { "alarmid", "date", "sceneid", "zebid", "type", "message" };
    ASSERT_EQ(element.GetFieldCount(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_STREQ(element.GetField(i).GetName(), names[i]);

    Alarm::AlarmData alarm;
    ASSERT_TRUE(m_Game->GetAlarm(CString("1234"), alarm));
    EXPECT_EQ(alarm.m_AlarmId, CString("1234"));
    EXPECT_EQ(alarm.m_Type, kAlarmsTestBaby);
    EXPECT_EQ(alarm.m_SceneId, Symbol("SCENE_TOWNMAP"));
    EXPECT_EQ(alarm.m_ZebId, Symbol("ADULT_1"));
    EXPECT_EQ(alarm.m_Message, String(L"Ein Baby ist da \u00e9"));
    EXPECT_EQ(alarm.m_Date.GetSeconds(), 5000);

    // Copy construction and copy assignment are separate operations, so each gets its own object,
    // and both are compared field by field below.
    const Alarm::AlarmData copy(alarm);
    Alarm::AlarmData assigned;
    assigned = alarm;
    // Both pointers need the same type for the braced list to be deduced; the cast adds const to
    // the second one.
    for (const Alarm::AlarmData* other : { &copy, const_cast<const Alarm::AlarmData*>(&assigned) }) {
        EXPECT_EQ(other->m_AlarmId, alarm.m_AlarmId);
        EXPECT_EQ(other->m_Type, alarm.m_Type);
        EXPECT_EQ(other->m_SceneId, alarm.m_SceneId);
        EXPECT_EQ(other->m_ZebId, alarm.m_ZebId);
        EXPECT_EQ(other->m_Message, alarm.m_Message);
        EXPECT_EQ(other->m_Date.Compare(alarm.m_Date, true, true), 0);
    }
}

TEST_F(SaveGameAlarmsTest, SearchesMatchTheWholeIdAndActOnTheFirstMatch)
{
    // The two alarms share an id but differ in type, date and message, so the message tells which
    // one a search found. "778" has "77" as a prefix and must not be taken for it.
    Add("77", kAlarmsTestBaby, 100, L"first");
    Add("77", kAlarmsTestWork, 200, L"second");
    Add("778", kAlarmsTestWork, 300);
    EXPECT_EQ(Ids(), (std::vector<std::string> { "77", "77", "778" })) << "no test for an existing id";

    Alarm::AlarmData alarm;
    alarm.m_Message = String(L"untouched");
    // Near misses: a prefix, the empty id, a longer id and one with a trailing space. None equals
    // a whole stored id.
    for (const char* other : { "7", "", "7780", "77 " })
        EXPECT_FALSE(m_Game->GetAlarm(CString(other), alarm)) << other;
    // GetAlarm returns before LoadAlarmData when nothing matches, so the caller's data keeps what
    // it held.
    EXPECT_EQ(alarm.m_Message, String(L"untouched"));
    ASSERT_TRUE(m_Game->GetAlarm(CString("77"), alarm));
    EXPECT_EQ(alarm.m_Message, String(L"first"));

    m_Game->RemoveAlarm(CString("7"));
    EXPECT_EQ(Ids().size(), 3u) << "a prefix removes nothing";
    // Removes one element. The second "77" moves to the front and becomes the first match, which
    // the next lookup shows by its message.
    m_Game->RemoveAlarm(CString("77"));
    EXPECT_EQ(Ids(), (std::vector<std::string> { "77", "778" }));
    ASSERT_TRUE(m_Game->GetAlarm(CString("77"), alarm));
    EXPECT_EQ(alarm.m_Message, String(L"second"));
    m_Game->RemoveAlarm(CString("77"));
    EXPECT_FALSE(m_Game->GetAlarm(CString("77"), alarm));

    m_Game->CancelAllAlarms();
    EXPECT_TRUE(Ids().empty());
    EXPECT_TRUE(m_Game->GetRoot().GetArray("alarms").IsValid()) << "emptied, not removed";
}

TEST_F(SaveGameAlarmsTest, AlarmsOfATypeAreAppendedInArrayOrder)
{
    // The third alarm has an earlier date than the first, so getting "1" before "3" shows array
    // order and not date order.
    Add("1", kAlarmsTestBaby, 100);
    Add("2", kAlarmsTestWork, 200);
    Add("3", kAlarmsTestBaby, 50);
    // The vector starts with one element, which must still be in front afterwards: the listing
    // appends and does not clear.
    vnstl::vector<Alarm::AlarmData> alarms(1);
    alarms[0].m_AlarmId = CString("held before");
    m_Game->GetAlarmsOfType(kAlarmsTestBaby, alarms);
    ASSERT_EQ(alarms.size(), 3u);
    EXPECT_EQ(alarms[0].m_AlarmId, CString("held before"));
    EXPECT_EQ(alarms[1].m_AlarmId, CString("1"));
    EXPECT_EQ(alarms[2].m_AlarmId, CString("3"));
    EXPECT_EQ(alarms[2].m_Date.GetSeconds(), 50);
    m_Game->GetAlarmsOfType(Symbol("ALARM_EVENT"), alarms);
    EXPECT_EQ(alarms.size(), 3u);
}

TEST_F(SaveGameAlarmsTest, TheCleanoutRemovesOnlyAlarmsBeforeNow)
{
    const int64_t now = AlarmsTestNowUTC();
    // Two past alarms stand side by side. Once "past1" is removed at index 0, "past2" slides into
    // index 0, and a loop that stepped on regardless would skip it. "past3" checks that the loop
    // goes on after a kept alarm.
    Add("past1", kAlarmsTestBaby, now - 100);
    Add("past2", kAlarmsTestBaby, 0);
    Add("future", kAlarmsTestBaby, now + 3600);
    Add("past3", kAlarmsTestBaby, now - 1);
    m_Game->CleanoutExpiredAlarms();
    EXPECT_EQ(Ids(), std::vector<std::string> { "future" });

    // An element without a date dates from 0.
    serialization::Array alarms = m_Game->GetRoot().GetArray("alarms");
    // Without the field the cleanout reads the default 0, which lies before now, so the alarm that
    // had just been kept is removed.
    ASSERT_TRUE(alarms.GetObject(0).Unset("date"));
    m_Game->CleanoutExpiredAlarms();
    EXPECT_TRUE(Ids().empty());

    // An alarm dated exactly now stays; retried until the clock held still
    // across the cleanout.
    for (;;) {
        // Each retry starts from an empty array, so an alarm from an earlier round cannot affect
        // the comparison.
        m_Game->CancelAllAlarms();
        const int64_t before = AlarmsTestNowUTC();
        Add("now", kAlarmsTestBaby, before);
        m_Game->CleanoutExpiredAlarms();
        // If the second changed on the way, the cleanout may rightly have seen the alarm as past,
        // so the round proves nothing and is repeated.
        if (AlarmsTestNowUTC() != before)
            continue;
        EXPECT_EQ(Ids(), std::vector<std::string> { "now" });
        break;
    }
}

TEST_F(SaveGameAlarmsTest, TheCleanoutKeepsAlarmsOfTheNextHoursAheadOfUTC)
{
    // Two hours east of UTC, where the local clock reads two hours more.
    zt::ScopedTimeZone zone("<+02>-2");
    const int64_t now = AlarmsTestNowUTC();
    // Two hours are 7200 seconds; the bound leaves one second of slack between the two clock
    // readings.
    ASSERT_GE(DateTime(DateTime::kTimeFrameLocal).GetSeconds() - now, 7199) << "the zone took effect";
    // Against the local clock this alarm would be at 3600 and now at 7200, so it would be dropped.
    // Against UTC it is still an hour away.
    Add("in an hour", kAlarmsTestWork, now + 3600);
    Add("an hour ago", kAlarmsTestWork, now - 3600);
    m_Game->CleanoutExpiredAlarms();
    EXPECT_EQ(Ids(), std::vector<std::string> { "in an hour" });
}

TEST_F(SaveGameAlarmsTest, ASaveWithoutAlarmsReadsEmptyAndGetsTheArrayOnTheFirstAlarm)
{
    ASSERT_TRUE(m_Game->GetRoot().Unset("alarms"));
    Alarm::AlarmData alarm;
    EXPECT_FALSE(m_Game->GetAlarm(CString("1"), alarm));
    vnstl::vector<Alarm::AlarmData> alarms;
    m_Game->GetAlarmsOfType(kAlarmsTestBaby, alarms);
    EXPECT_TRUE(alarms.empty());
    // With no array to work on, RemoveAlarm finds no index, the cleanout loop has no elements to
    // visit and CancelAllAlarms stops at its validity test, so none of them creates the field.
    m_Game->RemoveAlarm(CString("1"));
    m_Game->CleanoutExpiredAlarms();
    m_Game->CancelAllAlarms();
    EXPECT_FALSE(m_Game->GetRoot().HasField("alarms")) << "reading makes nothing";

    Add("1", kAlarmsTestBaby, AlarmsTestNowUTC() + 60);
    EXPECT_TRUE(m_Game->GetAlarm(CString("1"), alarm));

    // A damaged save whose "alarms" is no array of objects.
    m_Game->GetRoot().Set<int32_t>("alarms", 5);
    EXPECT_FALSE(m_Game->GetAlarm(CString("1"), alarm));
    // Adding must put a usable array in place of the number. The date is a minute ahead so that
    // the cleanout on the next line keeps the alarm.
    Add("2", kAlarmsTestBaby, AlarmsTestNowUTC() + 60);
    m_Game->CleanoutExpiredAlarms();
    EXPECT_TRUE(m_Game->GetAlarm(CString("2"), alarm));
}

TEST_F(SaveGameAlarmsTest, ABuildingKeepsItsConstructionAlarm)
{
    // The template's school has a declared entry; a building added later
    // gets a free-form one.
    const Symbol school("OBJECT_MM_SCHOOL");
    const Symbol added("OBJECT_TEST_ADDED");
    // Making the building vacant appends its entry, which SetBuildingAlarm needs, since it does
    // not create one.
    m_Game->SetBuildingVacant(added);
    for (const Symbol& building : { school, added }) {
        EXPECT_EQ(m_Game->GetBuildingAlarm(building), CString()) << "no alarm yet";
        m_Game->SetBuildingAlarm(building, CString("555"));
        EXPECT_EQ(m_Game->GetBuildingAlarm(building), CString("555"));
        m_Game->SetBuildingAlarm(building, CString("556"));
        EXPECT_EQ(m_Game->GetBuildingAlarm(building), CString("556")) << "the next alarm overwrites";
    }
    const Symbol missing("OBJECT_TEST_MISSING");
    // The count is taken first so that the last check can show that neither the write nor the read
    // added an entry.
    const int entries = m_Game->GetRoot().GetArray("buildingunlocks").Size();
    m_Game->SetBuildingAlarm(missing, CString("1"));
    EXPECT_EQ(m_Game->GetBuildingAlarm(missing), CString());
    EXPECT_EQ(m_Game->GetRoot().GetArray("buildingunlocks").Size(), entries) << "no entry is made";
}

TEST_F(SaveGameAlarmsTest, AlarmsSurviveAWrittenAndListedSave)
{
    // A day ahead, so the alarm is still in the future when the save is read back.
    const int64_t date = AlarmsTestNowUTC() + 86400;
    Add("42", kAlarmsTestBaby, date, L"Bereit");
    m_Game->SetBuildingAlarm(Symbol("OBJECT_MM_SALON"), CString("43"));
    ASSERT_TRUE(m_Game->Save());

    const std::shared_ptr<SaveGame> loaded = LoadOne();
    ASSERT_NE(loaded, nullptr);
    Alarm::AlarmData alarm;
    ASSERT_TRUE(loaded->GetAlarm(CString("42"), alarm));
    EXPECT_EQ(alarm.m_Type, kAlarmsTestBaby);
    EXPECT_EQ(alarm.m_Date.GetSeconds(), date);
    EXPECT_EQ(alarm.m_Message, String(L"Bereit"));
    EXPECT_EQ(loaded->GetBuildingAlarm(Symbol("OBJECT_MM_SALON")), CString("43"));
}


// The view over a database that holds nothing else, and over the database
// that replaces it: the save game rebuilds its database (when it seals a
// token), and the view must read and write the new one.
TEST(SaveGameAlarmsView, WorksOnABareDatabaseAndFollowsTheOneThatReplacesIt)
{
    // The view keeps a reference to this very shared_ptr and not a copy. Assigning a new database
    // to the variable therefore redirects the view, and the variable must outlive it.
    auto database = std::make_shared<serialization::Database>();
    SaveGameAlarms alarms(database);
    Alarm::AlarmData found;
    EXPECT_FALSE(alarms.GetAlarm(CString("A"), found));
    alarms.AddAlarm(CString("A"), kAlarmsTestBaby, Symbol(), Symbol("ADULT_1"), DateTime(int64_t(5)), String(L"m"));
    ASSERT_TRUE(alarms.GetAlarm(CString("A"), found));
    EXPECT_EQ(found.m_Type, kAlarmsTestBaby);
    EXPECT_EQ(found.m_Date.GetSeconds(), 5);
    EXPECT_EQ(database->GetRoot().GetArray("alarms").Size(), 1);

    // A second owner keeps the old database alive through the assignment, so its alarm count can
    // still be checked.
    auto first = database;
    database = std::make_shared<serialization::Database>();
    EXPECT_FALSE(alarms.GetAlarm(CString("A"), found)) << "the new database has no alarms";
    alarms.AddAlarm(CString("B"), kAlarmsTestWork, Symbol(), Symbol(), DateTime(int64_t(6)), String());
    EXPECT_EQ(database->GetRoot().GetArray("alarms").Size(), 1);
    EXPECT_EQ(first->GetRoot().GetArray("alarms").Size(), 1) << "the old one is left as it was";
    alarms.CancelAllAlarms();
    EXPECT_EQ(database->GetRoot().GetArray("alarms").Size(), 0);
}

} // namespace
} // namespace qf::app
