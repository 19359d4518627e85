// The live events' data (overrides, library references, the lookup of events)
// and their scheduling over the "timed-event-1" set, in two time zones.
#include "goals/live/TimedEventTestSupport.h"

#include "qf/serialization/Array.h"
#include "qf/serialization/BoundEnumLayout.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Struct.h"

#include <climits>

namespace qf::app {
namespace {

using test::TimedEventTest;
using Trigger = ISaveGame::TriggerData;

// ---- overrides ----

TEST(OverridableObject, TextsTakeOverridesThenArgumentsInOrder)
{
    // The three arguments given to the object below are "a", "b" and "c", so "{0}" stands for "a",
    // "{1}" for "b" and "{2}" for "c".
    serialization::Database database;
    serialization::Object overrides = database.CreateObject();
    // Keys are stored without the "override_" prefix: the text "override_title" is looked up here
    // as "title".
    overrides.Set("title", Symbol("STRING_OVERRIDDEN"));
    // The replacement holds a placeholder of its own. "override_text" first becomes "over {1}" and
    // then "over b", which fails if the arguments are filled in before the overrides.
    overrides.Set("text", "over {1}");
    // "override_" with nothing after the prefix is looked up under the empty key. The plain word
    // "override" lacks the underscore, so it is ordinary text and stays as it is.
    overrides.Set("", Symbol("STRING_EMPTY_KEY"));
    const serialization::Object none;
    struct Case {
        const char* m_Text;
        bool m_WithOverrides;
        const char* m_Expected;
    };
    // A text whose key is not found comes back whole, prefix included, both when there are no
    // overrides and when the key is not among them. The empty text stays empty even though the
    // overrides have an entry under the empty key.
    const Case cases[] = {
        {"override_title", true, "STRING_OVERRIDDEN"},
        {"override_title", false, "override_title"},
        {"override_missing", true, "override_missing"},
        {"override_text", true, "over b"},
        {"{0}-{1}-{2}", false, "a-b-c"},
        {"{2}{0}", true, "ca"},
        {"override_", true, "STRING_EMPTY_KEY"},
        {"override", true, "override"},
        {"", true, ""},
    };
    for (const Case& c : cases) {
        const OverridableObject object(database.CreateObject(), c.m_WithOverrides ? overrides : none, "a", "b", "c");
        // The string and the symbol forms have to agree on each row, since stored data holds texts
        // of both types.
        EXPECT_EQ(std::string(object.ApplyOverrides(CString(c.m_Text)).c_str()), c.m_Expected) << c.m_Text;
        EXPECT_EQ(std::string(object.ApplyOverrides(Symbol(c.m_Text)).c_str()), c.m_Expected) << c.m_Text;
    }
}

TEST(OverridableObject, ChildrenCarryTheParentsOverridesAndArguments)
{
    serialization::Database database;
    serialization::Object stored = database.CreateObject();
    stored.GetOrCreateObject("child").Set("name", Symbol("override_name"));
    // The array has one slot, so index 0 is its only element and the read of index 1 further down
    // lies past the end.
    serialization::Array items = stored.GetOrCreateArray("items", serialization::FieldType(serialization::TYPE_OBJECT, 0), 1);
    serialization::Object item = database.CreateObject();
    item.Set("name", "{0}");
    items.Set(0, item);
    serialization::Object overrides = database.CreateObject();
    overrides.Set("name", Symbol("STRING_CHILD"));

    // Only the first argument has a value. The item's "{0}" turns into "ARG" only if the arguments
    // pass from the object to the array and from there to its element.
    OverridableObject object(stored, overrides, "ARG", "", "");
    EXPECT_EQ(object.GetObject("child").GetSymbol("name"), Symbol("STRING_CHILD"));
    EXPECT_EQ(object.GetArray("items").GetSize(), 1);
    EXPECT_EQ(object.GetArray("items").GetObject(0).GetString("name"), CString("ARG"));
    // Reading past the end gives an invalid object and a list that is not there has size 0, so
    // callers can loop up to GetSize without testing for the list first.
    EXPECT_FALSE(object.GetArray("items").GetObject(1).IsValid());
    EXPECT_EQ(object.GetArray("missing").GetSize(), 0);
    // Children fetched after this call see the new overrides. With an invalid object in their
    // place, the same child shows its stored text "override_name" again.
    object.ReplaceOverrides(serialization::Object());
    EXPECT_EQ(object.GetObject("child").GetSymbol("name"), Symbol("override_name"));
}

// ---- the database ----

class TimedEventDataTest : public TimedEventTest {};

TEST_F(TimedEventDataTest, LibrariesKeepTheFirstKeyAndReferencesTakeTheirOverrides)
{
    LoadFixture();
    // The first "UI_MESSAGE" stays: its title is an override.
    const auto& ui = m_Events.GetUILibrary();
    ASSERT_EQ(ui.count(Symbol("UI_MESSAGE")), 1u);
    // The library keeps the stored object, so this raw read still shows the prefix. Overrides are
    // applied later, when a reference to the entry is instantiated.
    EXPECT_EQ(ui.at(Symbol("UI_MESSAGE")).Get<Symbol>("title", Symbol()), Symbol("override_title"));

    // A notification reference: its overrides and arguments as stored; its
    // definition is a UI reference that keeps those arguments and takes its
    // own overrides.
    ASSERT_EQ(m_Events.GetNotificationCount(), 1);
    const OverridableObject notification = m_Events.GetNotification(0);
    EXPECT_EQ(notification.GetSymbol("triggered_by"), Symbol("WINTER_INTRO"));
    EXPECT_EQ(notification.GetArgument(0), CString("WINTER"));
    EXPECT_EQ(notification.GetArgument(2), CString(""));
    // The definition has to go through Instantiate before its struct name says anything about the
    // kind of notification, because what is stored is a reference into the library.
    const OverridableObject definition =
        TimedEventData::Instantiate(notification.GetObject("definition"), m_Events.GetUILibrary());
    EXPECT_STREQ(GetStructName(definition.GetBase()), "MessageBox");
    EXPECT_EQ(definition.GetSymbol("title"), Symbol("STRING_BIG_TITLE"));
    EXPECT_EQ(definition.GetSymbol("message"), Symbol("STRING_WINTER_MESSAGE"));

    // Any other object stands for itself; a missing key gives a dead definition.
    EXPECT_EQ(TimedEventData::Instantiate(definition, m_Events.GetUILibrary()).GetBase(), definition.GetBase());
    serialization::Database database;
    // The object below is a reference by its struct, but its key is in no library. The result then
    // has to be invalid and not the reference itself, unlike an object of another struct, which is
    // returned as it is.
    serialization::Struct refType = database.CreateStruct("UILibraryRef");
    refType.AddField("key", serialization::FieldType(serialization::TYPE_SYMBOL, 0));
    serialization::Object missing = database.CreateObject(refType);
    missing.Set("key", Symbol("UI_NOT_THERE"));
    EXPECT_FALSE(TimedEventData::Instantiate(OverridableObject(missing), m_Events.GetUILibrary()).IsValid());
}

TEST_F(TimedEventDataTest, OnlyEventsWithConditionsOrAlarmsAreLookedUpAndEnumsBindByName)
{
    LoadFixture();
    const auto& events = m_Events.GetEvents();
    // EVENT_WINTER is the only entry, although the fixture schedules other events too, as the
    // scheduling tests below show. An event left out of this lookup can still have triggers.
    EXPECT_EQ(events.size(), 1u);
    ASSERT_EQ(events.count(Symbol("EVENT_WINTER")), 1u);
    EXPECT_EQ(events.at(Symbol("EVENT_WINTER")).m_Alarms.size(), 3u);
    EXPECT_EQ(events.at(Symbol("EVENT_WINTER")).m_Conditions.size(), 5u);

    // Stored as EndDate, StartDate, BeforeEndDate, FloatingStartDate.
    const serialization::BoundEnumLayout dates = m_Events.GetReferenceDateBinding();
    // The binding turns a stored index into the code's own value by name, so the order in the data
    // may differ from the order in the code. Index 0 is EndDate and index 3 FloatingStartDate;
    // index 4 lies past the four stored names and gives -1.
    EXPECT_EQ(dates.Deserialize(0), TimedEventData::kEndDate);
    EXPECT_EQ(dates.Deserialize(3), TimedEventData::kFloatingStartDate);
    EXPECT_EQ(dates.Deserialize(4), -1);
    const serialization::BoundEnumLayout telemetry = m_Events.GetTelemetryBinding();
    EXPECT_EQ(telemetry.Deserialize(0), TimedEventData::kTelemetryEventCompleted);
    EXPECT_EQ(telemetry.Deserialize(1), TimedEventData::kTelemetryEventStarted);
}

TEST_F(TimedEventDataTest, DatesPastTheirMonthOrYearRollOverAndMissingPartsAreRefused)
{
    struct Date {
        int32_t year, month, day;
    };
    struct Case {
        Date starts;
        // The local midnight read, as year, month and day; a year of 0:
        // refused.
        Date read;
    };
    // Days and months that are too large carry over: day 29 of February 2027 is 1 March, and month
    // 25 of 2027 lies 24 months after January 2027, which is January 2029. Zero and negative parts
    // do not carry backwards but make the date invalid, and so does the year 10000.
    const Case cases[] = {
        {{2027, 2, 28}, {2027, 2, 28}},
        {{2028, 2, 29}, {2028, 2, 29}},
        {{2027, 2, 29}, {2027, 3, 1}},
        {{2027, 4, 31}, {2027, 5, 1}},
        {{2027, 12, 32}, {2028, 1, 1}},
        {{2027, 13, 5}, {2028, 1, 5}},
        {{2027, 25, 1}, {2029, 1, 1}},
        {{2027, 0, 5}, {0, 0, 0}},
        {{2027, 5, 0}, {0, 0, 0}},
        {{2027, -1, 5}, {0, 0, 0}},
        {{0, 5, 5}, {0, 0, 0}},
        {{10000, 1, 1}, {0, 0, 0}},
    };
    serialization::Database database;
    // No fixture is loaded in this test. ReadEvent is called directly on the objects built in the
    // loop.
    const serialization::BoundEnumLayout binding = m_Events.GetReferenceDateBinding();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.starts.year) + "-" + std::to_string(c.starts.month) + "-" +
                     std::to_string(c.starts.day));
        // Each case gets a new object, so no part of an earlier date can remain in it.
        serialization::Object object = database.CreateObject();
        object.Set("eventid", Symbol("EVENT_DATES"));
        // The same date as the start and as the end.
        for (const char* key : {"starts", "ends"}) {
            serialization::Object date = object.GetOrCreateObject(key);
            date.Set<int32_t>("year", c.starts.year);
            date.Set<int32_t>("month", c.starts.month);
            date.Set<int32_t>("day", c.starts.day);
        }
        const TimedEventData::TimedEvent event = m_Events.ReadEvent(object, &binding, true);
        EXPECT_EQ(event.m_DatesValid, c.read.year != 0);
        // A refused date leaves the event without triggers. Its start and end are not checked, as
        // they mean nothing once m_DatesValid is false.
        if (c.read.year == 0) {
            EXPECT_TRUE(event.m_Triggers.empty());
            continue;
        }
        const int64_t midnight = Utc(c.read.year, c.read.month, c.read.day);
        EXPECT_EQ(event.m_StartUTC, midnight);
        // The end is the midnight that begins the end day, not the one that closes it, so an event
        // with equal dates has no length.
        EXPECT_EQ(event.m_EndUTC, midnight);
        // The object holds only an identifier and two dates, so this one trigger is the event's
        // own, made from its dates.
        ASSERT_EQ(event.m_Triggers.size(), 1u);
        EXPECT_EQ(event.m_Triggers[0].m_Start, midnight);
    }
}

// ---- scheduling, in two zones ----

class TimedEventScheduling : public TimedEventTest, public testing::WithParamInterface<const char*> {
protected:
    const char* Zone() const override { return GetParam(); }

    // m_Type defaults to a lasting trigger, so only rows that differ from that name a type.
    struct Row {
        const char* m_Key;
        int64_t m_From;
        int64_t m_To;
        Trigger::Type m_Type = Trigger::kLasting;
    };
    // Only the listed keys are compared. A trigger that should not exist goes unnoticed here and
    // needs a check of its own, as the loops over absent keys do.
    void ExpectRows(const std::vector<Row>& rows)
    {
        for (const Row& row : rows) {
            const Trigger saved = Saved(row.m_Key);
            // A trigger that is not in the save comes back with an empty key, so this line tells a
            // missing trigger from one with wrong times.
            EXPECT_EQ(saved.m_Key, Symbol(row.m_Key)) << row.m_Key;
            EXPECT_EQ(saved.m_Start, row.m_From) << row.m_Key;
            EXPECT_EQ(saved.m_End, row.m_To) << row.m_Key;
            EXPECT_EQ(saved.m_Type, row.m_Type) << row.m_Key;
        }
    }
};

TEST_P(TimedEventScheduling, AFirstRunWritesEachEventsTriggersAndAlarms)
{
    // POSIX zone strings count hours west of Greenwich, so "XST-9" lies nine hours east and its
    // offset is +32400 seconds.
    EXPECT_EQ(Time::GetTzOffset(), std::string(GetParam()) == "UTC0" ? 0 : 9 * 3600);
    // Loading already does the first scheduling run, so no call to ProcessEventTriggers follows.
    // Offsets count whole days: WINTER_START_2_3 begins two days after the start of 7 December, on
    // the 9th, and lasts three days to the 12th. WINTER_FLOAT_1_2 counts from today, the 10th, and
    // so runs from the 11th to the 13th.
    LoadFixture();
    // The event started three days ago: its floating start is today.
    ExpectRows({
        {"EVENT_WINTER", Utc(2027, 12, 7), Utc(2028, 1, 7)},
        {"EVENT_WINTER_UNLOCKED", Utc(2027, 12, 7), -1},
        // Named by "deleted_triggers", removed first, then made as new.
        {"WINTER_START_2_3", Utc(2027, 12, 9), Utc(2027, 12, 12)},
        {"WINTER_FLOAT_1_2", Utc(2027, 12, 11), Utc(2027, 12, 13)},
        {"WINTER_BEFORE_END", Utc(2028, 1, 5), Utc(2028, 1, 7)},
        {"WINTER_AFTER_END", Utc(2028, 1, 7), -1},
        {"WINTER_ONESHOT", Utc(2027, 12, 7), Utc(2027, 12, 12), Trigger::kOneShot},
        {"EVENT_FUTURE", Utc(2027, 12, 20), Utc(2027, 12, 30)},
        {"FUTURE_FLOAT", Utc(2027, 12, 20), Utc(2027, 12, 21)},
        // Without an end, "before the end" counts from the zero date.
        {"EVENT_ENDLESS", Utc(2027, 11, 1), -1},
        {"ENDLESS_BEFORE_END", -Time::GetTzOffset(), 86400 - Time::GetTzOffset()},
    });
    // Dropped: a window of no days, the locked events, and the events the
    // data gets wrong (no id, no day, an incomplete end, no start).
    for (const char* gone : {"WINTER_NO_DAYS", "OLD_TRIGGER", "EVENT_LOCKED_10", "EVENT_LOCKED_12", "NO_ID_TRIGGER",
                             "EVENT_NO_DAY", "EVENT_BAD_END", "EVENT_NO_START"})
        EXPECT_EQ(Saved(gone).m_Key, Symbol()) << gone;
    // Events without an identifier must not leave a trigger under the empty key, which a lookup by
    // name could not tell from an absent one.
    for (const Trigger& trigger : m_Save->GetAllTriggers())
        EXPECT_NE(trigger.m_Key, Symbol());

    // Unconditional alarms in one transaction; a passed one only cancelled.
    EXPECT_EQ(m_Application.m_Transactions, 1);
    // The last number is a delay in seconds from now, not a point in time. The winter start has
    // passed, so its entry carries 0.
    EXPECT_EQ(m_Application.m_Alarms,
              (std::vector<std::string> {"ALARM_WINTER_START STRING_ALARM_WINTER_START TOWN 0",
                                         "ALARM_WINTER_LATE STRING_ALARM_WINTER_LATE TOWN " +
                                             std::to_string(Utc(2028, 1, 6) - m_Now)}));

    // The save records which data it was processed with and the lowest level at which a locked
    // event waits. Of the locks at 10 and 12, that is 10.
    const serialization::Object versions = m_Save->GetRoot().GetObject("timed_events_versions");
    EXPECT_EQ(versions.Get<int32_t>("version", 0), 3);
    EXPECT_EQ(versions.Get<int32_t>("stream_version", 0), 1);
    EXPECT_EQ(versions.Get<int32_t>("pending_events_at_level", 0), 10);
    // The whole run asks for one save, however many triggers it wrote.
    EXPECT_EQ(m_Engine.GetSaveRequests(), 1);
    EXPECT_TRUE(IsActive("EVENT_WINTER"));
}

TEST_P(TimedEventScheduling, ARunWithNothingChangedWritesNothing)
{
    LoadFixture();
    const ISaveGame::TriggerList before = m_Save->GetAllTriggers();
    // The first run's alarms are cleared, so whatever is recorded from here on comes from the
    // second run. The transaction and save counters are not reset and therefore stay at 1.
    m_Application.m_Alarms.clear();
    m_Events.ProcessEventTriggers();
    EXPECT_EQ(m_Save->GetAllTriggers(), before);
    EXPECT_TRUE(m_Application.m_Alarms.empty());
    EXPECT_EQ(m_Application.m_Transactions, 1);
    EXPECT_EQ(m_Engine.GetSaveRequests(), 1);
}

TEST_P(TimedEventScheduling, ReachingTheLowestLockProcessesAgainAndWaitsForTheNext)
{
    LoadFixture();
    // Level 9 is still below the pending level 10, so the run ends without a new save request.
    m_Save->SetMetascoreLevel(9);
    m_Events.ProcessEventTriggers();
    EXPECT_EQ(m_Engine.GetSaveRequests(), 1);

    m_Save->SetMetascoreLevel(10);
    m_Events.ProcessEventTriggers();
    ExpectRows({{"EVENT_LOCKED_10", Utc(2027, 12, 1), Utc(2028, 2, 1)}});
    EXPECT_EQ(Saved("EVENT_LOCKED_12").m_Key, Symbol());
    // Once the event at level 10 is open, the next lock takes its place as the pending level.
    // Without this update the event at level 12 would have nothing to wait for.
    EXPECT_EQ(m_Save->GetRoot().GetObject("timed_events_versions").Get<int32_t>("pending_events_at_level", 0), 12);
}

TEST_P(TimedEventScheduling, AKnownEventMovesOnlyFutureStartsAndAddsNothing)
{
    LoadFixture();
    // The save as an older data version left it: a passed start and a
    // future one elsewhere, other ends, and one trigger it never had.
    m_Save->ReplaceTrigger(Symbol("EVENT_WINTER"),
                           Trigger(Symbol("EVENT_WINTER"), Symbol("KEPT"), Trigger::kLasting, Utc(2027, 12, 8), 5));
    // Now is 10 December. This saved start on the 22nd lies ahead and moves to the data's 20th,
    // while the winter start on the 8th has passed and stays. Both ends of 5 are replaced by the
    // data's.
    m_Save->ReplaceTrigger(Symbol("EVENT_FUTURE"),
                           Trigger(Symbol("EVENT_FUTURE"), Symbol(), Trigger::kLasting, Utc(2027, 12, 22), 5));
    m_Save->RemoveTrigger(Symbol("WINTER_ONESHOT"));
    // The versions and the level have not changed, so without this flag the run would find nothing
    // to do. The run clears it again.
    m_Events.m_ReprocessTriggers = true;
    m_Events.ProcessEventTriggers();

    EXPECT_FALSE(m_Events.m_ReprocessTriggers);
    // The float trigger was saved for the 11th, which is ahead of now, so it may move. Counted
    // from the winter trigger's kept start on the 8th, one day on is the 9th and two more days the
    // 11th. That the new start is already past does not matter.
    ExpectRows({
        {"EVENT_WINTER", Utc(2027, 12, 8), Utc(2028, 1, 7)},
        {"EVENT_FUTURE", Utc(2027, 12, 20), Utc(2027, 12, 30)},
        // The floating start is now the own trigger's day: the saved start
        // still lay ahead, so it moves.
        {"WINTER_FLOAT_1_2", Utc(2027, 12, 9), Utc(2027, 12, 11)},
    });
    EXPECT_EQ(Saved("EVENT_WINTER").m_Value, Symbol("KEPT"));
    // A trigger gone from a known event is not made again, or a one-shot that was used up would
    // fire a second time.
    EXPECT_EQ(Saved("WINTER_ONESHOT").m_Key, Symbol());
    EXPECT_EQ(m_Application.m_Transactions, 2);
}

TEST_P(TimedEventScheduling, StatusFollowsTheStatusTriggersInOrder)
{
    LoadFixture();
    const Symbol fish("COLLECTION_FISH");
    struct Case {
        std::vector<const char*> m_Set;
        int m_Status;
        int m_Limit;
    };
    // The later stage wins: completed gives 3 even when closed is set too, closed gives 4 over
    // activated, activated gives 2, and a running event with none of them gives 1. Only 2 and 3
    // replace the limit of 5 passed in by the event's own 2.
    const Case cases[] = {
        {{}, 1, 5},
        {{"WINTER_ACTIVATED"}, 2, 2},
        {{"WINTER_ACTIVATED", "WINTER_CLOSED"}, 4, 5},
        {{"WINTER_CLOSED", "WINTER_COMPLETED"}, 3, 2},
    };
    for (const Case& c : cases) {
        // The triggers outlive a case, so all three are removed before the next set is added.
        for (const char* key : {"WINTER_ACTIVATED", "WINTER_CLOSED", "WINTER_COMPLETED"})
            Triggers::Get().Remove(Symbol(key));
        for (const char* key : c.m_Set)
            Triggers::Get().AddPermanent(Symbol(key));
        EXPECT_EQ(m_Events.GetEventStatus(fish), c.m_Status) << c.m_Set.size();
        EXPECT_EQ(m_Events.GetCollectibleSetLimitForEvent(fish, 5), c.m_Limit) << c.m_Set.size();
    }
    EXPECT_EQ(m_Events.GetEventStatus(Symbol("COLLECTION_UNKNOWN")), 0);
    EXPECT_EQ(m_Events.GetCollectibleSetLimitForEvent(Symbol("COLLECTION_GARDEN"), 5), 5);
    // While the server's time is awaited there is no status, although the closed and completed
    // triggers of the last case are still set. The flag has to be cleared again, since the checks
    // below need a known time.
    Time::Get().SetWaitingForServer(true);
    EXPECT_EQ(m_Events.GetEventStatus(fish), 0);
    Time::Get().SetWaitingForServer(false);

    // After the end only a completed or closed event has a status.
    SetLocalNow(2028, 1, 8, 12, 0);
    Triggers::Get().Remove(Symbol("WINTER_COMPLETED"));
    EXPECT_EQ(m_Events.GetEventStatus(fish), 4);
    Triggers::Get().Remove(Symbol("WINTER_CLOSED"));
    // Within its dates the event would give 1 without triggers; past the end on 7 January it gives
    // 0.
    EXPECT_EQ(m_Events.GetEventStatus(fish), 0);
    EXPECT_FALSE(m_Events.IsParallelGoalButtonVisible());
}

TEST_P(TimedEventScheduling, TimeRemainingIsTheFirstTriggersEndStillAhead)
{
    LoadFixture();
    EXPECT_EQ(m_Events.GetTimeRemainingForEvent(Symbol("EVENT_WINTER")), int(Utc(2028, 1, 7) - m_Now));
    EXPECT_EQ(m_Events.GetTimeRemainingForEvent(Symbol("NO_SUCH_TRIGGER")), 0);
    // This trigger is saved with the end -1, which means no end, so there is no time to count
    // down.
    EXPECT_EQ(m_Events.GetTimeRemainingForEvent(Symbol("WINTER_AFTER_END")), 0);
    // Its window ended one day after the zero date, long before now. A passed end gives 0, not a
    // negative number.
    EXPECT_EQ(m_Events.GetTimeRemainingForEvent(Symbol("ENDLESS_BEFORE_END")), 0);
}

// In UTC a forgotten or doubled zone conversion changes nothing. The second zone makes such a
// mistake show as nine hours.
INSTANTIATE_TEST_SUITE_P(Zones, TimedEventScheduling, testing::Values("UTC0", "XST-9"));

} // namespace
} // namespace qf::app
