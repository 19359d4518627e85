// The live events' scheduling: each event's dates become trigger records in
// the save, its unconditional alarms are scheduled, the applied data version
// and the lowest waiting level lock are remembered, and the events' status
// is answered from their triggers.
#include "goals/live/TimedEventData.h"

#include "data/Triggers.h"
#include "game/IAppEngine.h"
#include "game/IGameApplication.h"
#include "game/Time.h"
#include "qf/Log.h"
#include "qf/math/Saturate.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/BoundEnumLayout.h"
#include "savegame/SaveGame.h"
#include "symbols/DataUpdater.h"

namespace qf::app {

namespace {

using DateTime = VN::StdC::DateTime;

constexpr const char* kEventsVersionsName = "timed_events_versions";
constexpr const char* kEventsPendingLevelName = "pending_events_at_level";

// Seconds to add to a UTC time to get local time, and to subtract to go back. The dates here are
// worked out in local time, while trigger records hold UTC seconds, so each crossing between the
// two applies this once.
int64_t EventsTzOffset()
{
    return Time::GetTzOffset();
}

// The local midnight at the start of the day of a local value.
DateTime EventsMidnightOf(int64_t localSeconds)
{
    DateTime date(localSeconds);
    // A zero year, month or day keeps that part: only the time of day goes.
    date.Set(0, 0, 0, 0, 0, 0);
    return date;
}

// A negative count goes back in time, which ResolveDate uses to count days before an event's end.
DateTime EventsPlusDays(DateTime date, int64_t days)
{
    date.AddTime(DateTime::kDayOfMonth, days);
    return date;
}

// A date object read as the local midnight of its day; false when a part is
// missing (or not above 0) or the year lies outside 1 to 9999. A month or
// day past its end rolls over as the calendar's arithmetic does everywhere
// else: month 13 is January of the next year, 32 December is 1 January and
// 29 February of a common year is 1 March.
bool EventsReadDate(const serialization::Object& object, DateTime& out)
{
    const int32_t year = object.Get<int32_t>("year", 0);
    const int32_t month = object.Get<int32_t>("month", 0);
    const int32_t day = object.Get<int32_t>("day", 0);
    // Zeros must be turned away here because Set takes a zero year, month or day as "keep the
    // current part", which would silently leave the part that DateTime(0) started with.
    if (year < 1 || year > 9999 || month < 1 || day < 1)
        return false;
    out = DateTime(0);
    out.Set(uint32_t(year), uint32_t(month), uint32_t(day), 0, 0, 0);
    return true;
}

// Turns an absolute UTC time into a delay from now. A time 90 seconds ahead gives 90, a time
// already past gives 0, and a gap too wide for 32 bits is held at the limit instead of wrapping.
void ScheduleAlarmObject(const serialization::Object& alarm, int64_t at)
{
    const int64_t now = Time::Get().NowUTC();
    const int seconds = at > now ? SaturateToInt32(at - now) : 0;
    if (IGameApplication* application = GetApplication()) {
        const Symbol id = alarm.Get<Symbol>("alarmid", Symbol());
        application->CreateEventAlarm(CString(id.c_str() ? id.c_str() : ""), alarm.Get<Symbol>("stringid", Symbol()),
                                      alarm.Get<Symbol>("sceneid", Symbol()), seconds);
    }
}

} // namespace

// Does its work only when the data version differs from the saved one, a level lock has been
// reached, or a reprocess was asked for. Without a current save it returns before touching
// m_ReprocessTriggers, so the request stays pending for the next call.
void TimedEventData::ProcessEventTriggers()
{
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    if (!save)
        return;
    const serialization::Object root = m_Database->GetRoot();
    DataUpdater::Versions data;
    data.ReadFrom(root);
    serialization::Object saveRoot = save->GetRoot();
    const serialization::Object savedObject = saveRoot.GetObject(kEventsVersionsName);
    DataUpdater::Versions saved;
    saved.LoadFromSavedVersions(savedObject);
    m_PendingLevel = savedObject.Get<int32_t>(kEventsPendingLevelName, -1);

    // A pending level of -1 means no event waits on a level. With 12 pending, level 11 changes
    // nothing and level 12 starts a new pass, matching UpgradeEvents, which skips an event only
    // while its lock is above the level.
    const bool levelReached = m_PendingLevel != -1 && save->GetMetascoreLevel() >= m_PendingLevel;
    if (data.ExactMatch(saved) && !levelReached && !m_ReprocessTriggers)
        return;
    // Reset before the pass because UpgradeEvents gathers the lowest lock afresh; a leftover value
    // would survive as a false minimum.
    m_PendingLevel = -1;
    m_ReprocessTriggers = false;

    // Deletion comes before UpgradeEvents takes its index of the saved triggers. A deleted key is
    // then absent from the index, and an event whose own trigger was deleted is treated as new.
    const serialization::Array deleted = root.GetArray("deleted_triggers");
    const int deletedCount = deleted.IsValid() ? deleted.Size() : 0;
    for (int index = 0; index < deletedCount; ++index)
        save->RemoveTrigger(deleted.Get<Symbol>(index, Symbol()));

    // Each event read during the pass keeps a pointer to this local object, so it has to outlive
    // the call below.
    const serialization::BoundEnumLayout binding = GetReferenceDateBinding();
    UpgradeEvents(root.GetArray("events"), &binding);

    // Written only after the upgrade, when m_PendingLevel holds its final value for this pass.
    // Both values share one object, the same one that is read at the top of the function.
    serialization::Object versions = saveRoot.GetOrCreateObject(kEventsVersionsName);
    data.WriteTo(versions);
    versions.Set<int32_t>(kEventsPendingLevelName, m_PendingLevel);

    if (IAppEngine* engine = IAppEngine::GetCanvas())
        engine->SaveWhenSafe();
    // Comes last so that the reload sees the records added, replaced and removed above.
    Triggers::Get().ReloadTriggers();
}

// Brings the save's triggers in line with the event list. An event whose own trigger is already
// saved has its records adjusted, and one without it has its records added; either way its
// unconditional alarms are scheduled afterwards.
void TimedEventData::UpgradeEvents(const serialization::Array& events, const serialization::BoundEnumLayout* binding)
{
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    if (!save)
        return;
    const DateTime today = GetTodayMidnight();
    const int level = save->GetMetascoreLevel();
    IGameApplication* application = GetApplication();
    // Held until the function returns, so the alarms created in the loop all fall within its
    // lifetime.
    const std::shared_ptr<void> transaction = application ? application->BeginAlarmTransaction() : nullptr;
    m_SavedTriggers.clear();
    for (const ISaveGame::TriggerData& record : save->GetAllTriggers())
        m_SavedTriggers.emplace(record.m_Key, record);
    // From here SavedTrigger answers from the map, not the save. AddTriggers and AdjustTriggers
    // therefore repeat each write in the map while this flag is set.
    m_IndexingSavedTriggers = true;

    const int count = events.IsValid() ? events.Size() : 0;
    for (int index = 0; index < count; ++index) {
        TimedEvent event = ReadEvent(events.GetObject(index), binding, true);
        if (event.m_EventId == Symbol() || !event.m_DatesValid) {
            log::error.GetStream() << "Live event " << index << " skipped: "
                                   << (event.m_EventId == Symbol() ? "no \"eventid\"" : "incomplete dates") << "\n";
            continue;
        }
        // A locked event gets neither triggers nor alarms in this pass; only the lowest such lock
        // is kept. At level 10 with locks 15 and 12, the pending level becomes 12, and the pass
        // run at 12 then records 15.
        if (event.m_LevelLock > level) {
            if (m_PendingLevel == -1 || m_PendingLevel > event.m_LevelLock)
                m_PendingLevel = event.m_LevelLock;
            continue;
        }
        if (const ISaveGame::TriggerData* own = FindSavedTrigger(event.m_EventId)) {
            // For an event already saved, the floating start comes from the saved record and not
            // from today. If the record starts on 1 May and the data now says 3 May, it is 3 May;
            // if the data says 28 April, it stays 1 May.
            const DateTime ownDay = EventsMidnightOf(own->m_Start + EventsTzOffset());
            event.m_FloatingStart = ownDay.GetSeconds() > event.m_Start.GetSeconds() ? ownDay : event.m_Start;
            // Needs m_FloatingStart to be set already, since trigger dates may be counted from it.
            // The same order holds in the other branch.
            ReadOneshotTriggers(event);
            AdjustTriggers(event);
        } else {
            // The later of today and the start date: an event from 1 May first handled on 5 May
            // floats from 5 May, while one handled on 28 April floats from 1 May.
            event.m_FloatingStart =
                today.GetSeconds() > event.m_Start.GetSeconds() ? today : event.m_Start;
            ReadOneshotTriggers(event);
            AddTriggers(event);
        }
        ScheduleUnconditionalAlarms(event);
    }
    // Later calls must read the save itself again, as the map is not kept up to date outside this
    // pass.
    m_IndexingSavedTriggers = false;
    m_SavedTriggers.clear();
}

// The pointer leads into m_SavedTriggers and must not be kept past the clearing of that map.
const ISaveGame::TriggerData* TimedEventData::FindSavedTrigger(const Symbol& key) const
{
    const auto found = m_SavedTriggers.find(key);
    return found != m_SavedTriggers.end() ? &found->second : nullptr;
}

// A key missing from the index gives a default record, so callers recognise "not saved" by an
// empty m_Key.
ISaveGame::TriggerData TimedEventData::SavedTrigger(const ISaveGame& save, const Symbol& key) const
{
    if (!m_IndexingSavedTriggers)
        return save.GetTrigger(key);
    const ISaveGame::TriggerData* found = FindSavedTrigger(key);
    return found ? *found : ISaveGame::TriggerData();
}

// Start and end are local midnights, with UTC copies beside them: at an offset of 3600, midnight
// on 1 May is 23:00 UTC on 30 April. Callers must check m_DatesValid before relying on the dates,
// and triggers are built only when it is true.
TimedEventData::TimedEvent TimedEventData::ReadEvent(const serialization::Object& object,
                                                     const serialization::BoundEnumLayout* binding,
                                                     bool withTriggers) const
{
    TimedEvent event;
    event.m_Object = object;
    event.m_LevelLock = object.Get<int32_t>("level_lock", 0);
    event.m_EventId = object.Get<Symbol>("eventid", Symbol());
    const int64_t offset = EventsTzOffset();
    event.m_DatesValid = EventsReadDate(object.GetObject("starts"), event.m_Start);
    event.m_StartUTC = event.m_Start.GetSeconds() - offset;
    const serialization::Object ends = object.GetObject("ends");
    if (ends.IsValid()) {
        // The read stands first in the condition so that the end is parsed even if the start was
        // invalid.
        event.m_DatesValid = EventsReadDate(ends, event.m_End) && event.m_DatesValid;
        event.m_EndUTC = event.m_End.GetSeconds() - offset;
    } else {
        event.m_End = DateTime(0);
        // An end of -1 marks an event without an end, and its own trigger takes over that value.
        event.m_EndUTC = -1;
    }
    // A provisional value that still carries the time of day. UpgradeEvents overwrites it, but
    // ScheduleEventAlarm does not, so there floating dates count from the current moment.
    event.m_FloatingStart = DateTime(Time::Get().NowUTC() + offset);
    event.m_ReferenceDates = binding;
    if (withTriggers && event.m_DatesValid) {
        // The event's own trigger uses the event id as its key. UpgradeEvents looks for that key
        // to tell a known event from a new one.
        event.m_Triggers.emplace_back(event.m_EventId, Symbol(), ISaveGame::TriggerData::kLasting, event.m_StartUTC,
                                      event.m_EndUTC);
        const Symbol unlock = object.Get<Symbol>("unlock_event", Symbol());
        if (unlock != Symbol())
            event.m_Triggers.emplace_back(unlock, Symbol(), ISaveGame::TriggerData::kLasting, event.m_StartUTC, -1);
    }
    return event;
}

namespace {

int32_t EventsReferenceOf(const TimedEventData::TimedEvent& event, const serialization::Object& item)
{
    const int32_t stored = item.Get<int32_t>("reference_date", 0);
    // The stored number is translated through the binding before it is compared with the enum.
    // Without a binding, -1 leads ResolveDate to its default case.
    return event.m_ReferenceDates ? event.m_ReferenceDates->Deserialize(stored) : -1;
}

} // namespace

// With a start of 1 May, an end of 10 May and an offset of 2, the start case gives 3 May, the
// before-end case 8 May and the end case 12 May. The default counts from the present moment and
// keeps its time of day.
VN::StdC::DateTime TimedEventData::ResolveDate(const TimedEvent& event, const serialization::Object& item) const
{
    const int64_t offset = item.Get<int32_t>("begins_on_day", 0);
    switch (EventsReferenceOf(event, item)) {
    case kStartDate:
        return EventsPlusDays(event.m_Start, offset);
    case kFloatingStartDate:
        return EventsPlusDays(event.m_FloatingStart, offset);
    case kBeforeEndDate:
        return EventsPlusDays(event.m_End, -offset);
    case kEndDate:
        return EventsPlusDays(event.m_End, offset);
    default:
        return EventsPlusDays(DateTime(Time::Get().NowUTC() + EventsTzOffset()), offset);
    }
}

// Returns false for an item without an id or with an empty or backward time span; in the second
// case out has already been written.
bool TimedEventData::ReadTrigger(const serialization::Object& item, const TimedEvent& event,
                                 ISaveGame::TriggerData& out) const
{
    const Symbol id = item.Get<Symbol>("triggerid", Symbol());
    if (id == Symbol())
        return false;
    const int64_t offset = EventsTzOffset();
    const DateTime date = ResolveDate(event, item);
    const int64_t from = date.GetSeconds() - offset;
    // This is the end used when "days" is -1. A trigger counted from the event's end cannot also
    // stop at that end, so it stays open.
    int64_t to = EventsReferenceOf(event, item) == kEndDate ? -1 : event.m_EndUTC;
    const int32_t days = item.Get<int32_t>("days", 0);
    // Three days from 1 May end at local midnight on 4 May. A missing "days" counts as 0, which
    // makes the end equal the start, and the item is rejected below.
    if (days != -1)
        to = EventsPlusDays(date, days).GetSeconds() - offset;
    out = ISaveGame::TriggerData(id, Symbol(),
                                 item.Get<bool>("oneshot", false) ? ISaveGame::TriggerData::kOneShot
                                                                  : ISaveGame::TriggerData::kLasting,
                                 from, to);
    return to == -1 || to > from;
}

// Appends after the event's own and unlock triggers. Items of both kinds are read, one-shot or
// lasting according to their flag.
void TimedEventData::ReadOneshotTriggers(TimedEvent& event) const
{
    const serialization::Array triggers = event.m_Object.GetArray("triggers");
    const int count = triggers.IsValid() ? triggers.Size() : 0;
    for (int index = 0; index < count; ++index) {
        ISaveGame::TriggerData trigger;
        if (ReadTrigger(triggers.GetObject(index), event, trigger))
            event.m_Triggers.push_back(trigger);
    }
}

// A key that is already saved is left as it is, so when two events name the same unlock trigger,
// the first one processed sets its dates.
void TimedEventData::AddTriggers(const TimedEvent& event)
{
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    if (!save)
        return;
    for (const ISaveGame::TriggerData& trigger : event.m_Triggers) {
        if (SavedTrigger(*save, trigger.m_Key).m_Key != Symbol())
            continue;
        save->AddTrigger(trigger);
        if (m_IndexingSavedTriggers)
            m_SavedTriggers.emplace(trigger.m_Key, trigger);
    }
}

// Changes existing records only; a key the save does not hold is passed over. The stored value is
// carried into the replacement, so a date change does not lose it.
void TimedEventData::AdjustTriggers(const TimedEvent& event)
{
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    if (!save)
        return;
    const int64_t now = Time::Get().NowUTC();
    for (const ISaveGame::TriggerData& trigger : event.m_Triggers) {
        const ISaveGame::TriggerData saved = SavedTrigger(*save, trigger.m_Key);
        if (saved.m_Key == Symbol())
            continue;
        // A start may move only while the saved one is still ahead. With now at 100 and new data
        // saying 120, a saved 150 becomes 120 but a saved 80 stays 80. The end follows the data in
        // both cases.
        const int64_t from =
            trigger.m_Start != saved.m_Start && saved.m_Start > now ? trigger.m_Start : saved.m_Start;
        if (trigger.m_End == saved.m_End && from == saved.m_Start)
            continue;
        const ISaveGame::TriggerData replacement(trigger.m_Key, saved.m_Value, trigger.m_Type, from, trigger.m_End);
        save->ReplaceTrigger(saved.m_Key, replacement);
        if (m_IndexingSavedTriggers)
            m_SavedTriggers[trigger.m_Key] = replacement;
    }
}

// Alarms without the "unconditional" flag are left out here and are scheduled by id through
// ScheduleEventAlarm.
void TimedEventData::ScheduleUnconditionalAlarms(const TimedEvent& event)
{
    const serialization::Array alarms = event.m_Object.GetArray("alarms");
    const int count = alarms.IsValid() ? alarms.Size() : 0;
    for (int index = 0; index < count; ++index) {
        const serialization::Object alarm = alarms.GetObject(index);
        if (alarm.Get<bool>("unconditional", false))
            ScheduleAlarmObject(alarm, ResolveDate(event, alarm).GetSeconds() - EventsTzOffset());
    }
}

void TimedEventData::ScheduleEventAlarm(const Symbol& alarmId)
{
    const Event* found = FindEvent(EventAlarmPredicate(alarmId));
    if (!found)
        return;
    const serialization::BoundEnumLayout binding = GetReferenceDateBinding();
    // Read without triggers, since only the dates are needed to resolve the alarm's time.
    const TimedEvent event = ReadEvent(found->m_Object, &binding, false);
    const auto alarm = found->m_Alarms.find(alarmId);
    if (alarm == found->m_Alarms.end())
        return;
    ScheduleAlarmObject(alarm->second, ResolveDate(event, alarm->second).GetSeconds() - EventsTzOffset());
}

bool TimedEventData::IsActive(const Symbol& trigger)
{
    return trigger != Symbol() && Triggers::Get().IsTriggered(trigger, Triggers::s_empty);
}

VN::StdC::DateTime TimedEventData::GetTodayMidnight()
{
    return EventsMidnightOf(Time::Get().NowUTC() + EventsTzOffset());
}

// Returns the first match in the order of m_Events, as a pointer into that container, or null when
// nothing matches.
const TimedEventData::Event* TimedEventData::FindEvent(const EventPredicate& predicate) const
{
    for (const auto& [id, event] : m_Events)
        if (predicate(id, event))
            return &event;
    return nullptr;
}

TimedEventData::EventPredicate TimedEventData::EventAlarmPredicate(const Symbol& alarmId)
{
    return [alarmId](const Symbol&, Event event) { return event.m_Alarms.count(alarmId) != 0; };
}

TimedEventData::EventPredicate TimedEventData::EventStatusConditionPredicate(const Symbol& condition)
{
    return [condition](const Symbol&, Event event) {
        return event.m_Object.GetObject("event_status").IsValid() && event.m_Conditions.count(condition) != 0;
    };
}

// Unlike the event status predicate, this needs no "event_status" object but does require the
// event's own trigger to be active now.
TimedEventData::EventPredicate TimedEventData::EventConditionPredicate(const Symbol& condition)
{
    return [condition](const Symbol& id, Event event) {
        return event.m_Conditions.count(condition) != 0 && IsActive(id);
    };
}

TimedEventData::EventPredicate TimedEventData::ActiveEventPredicate()
{
    return [](const Symbol& id, Event) { return IsActive(id); };
}

// The order of the tests decides the answer: completed (3) wins over closed (4), and both are
// checked before the event's own trigger, so they still hold once that trigger is inactive. A
// running event gives 1 until its "activated" trigger fires and 2 afterwards, or 2 at once if it
// names none.
int TimedEventData::GetEventStatus(const Event* event) const
{
    if (!event || Time::Get().IsWaitingForServer())
        return 0;
    const serialization::Object status = event->m_Object.GetObject("event_status");
    if (IsActive(status.Get<Symbol>("completed", Symbol())))
        return 3;
    if (IsActive(status.Get<Symbol>("closed", Symbol())))
        return 4;
    if (!IsActive(event->m_Object.Get<Symbol>("eventid", Symbol())))
        return 0;
    const Symbol activated = status.Get<Symbol>("activated", Symbol());
    return activated == Symbol() || IsActive(activated) ? 2 : 1;
}

int TimedEventData::GetEventStatus(const Symbol& condition)
{
    return GetEventStatus(FindEvent(EventStatusConditionPredicate(condition)));
}

// For the three listed collections the limit becomes 2 while the event is activated or completed:
// a passed limit of 5 gives 2 at status 3, but stays 5 at status 4.
int TimedEventData::GetCollectibleSetLimitForEvent(const Symbol& collection, int limit)
{
    const int status = GetEventStatus(FindEvent(EventStatusConditionPredicate(collection)));
    const bool limited = collection == Symbol("COLLECTION_FISH") || collection == Symbol("COLLECTION_FASHION") ||
                         collection == Symbol("COLLECTION_DIVING");
    return limited && (status == 2 || status == 3) ? 2 : limit;
}

// An end that is past, or stored as -1 for open-ended, gives 0, so 0 alone does not prove that the
// event has finished.
int TimedEventData::GetTimeRemainingForEvent(const Symbol& id)
{
    const int64_t end = Triggers::Get().GetEndTime(id);
    const int64_t now = Time::Get().NowUTC();
    return end > now ? SaturateToInt32(end - now) : 0;
}

} // namespace qf::app
