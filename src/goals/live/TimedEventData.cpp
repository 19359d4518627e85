// The live events' database: its libraries of reusable definitions, the
// lookup of events by id, and library references resolved with overrides.
#include "goals/live/TimedEventData.h"

#include "qf/serialization/Array.h"
#include "qf/serialization/BoundEnumLayout.h"
#include "qf/serialization/Enum.h"
#include "qf/serialization/EnumLayout.h"

#include <cstring>

namespace qf::app {

namespace {

// Not owned. Null makes Get() fall back to the game's own data.
TimedEventData* s_InstalledTimedEvents = nullptr;

// The names must be spelled as in the database's enum, since they are what ties its numbers to
// these constants.
constexpr serialization::EnumLayout::Name kEventsReferenceDateNames[] = {
    {"StartDate", TimedEventData::kStartDate},
    {"FloatingStartDate", TimedEventData::kFloatingStartDate},
    {"BeforeEndDate", TimedEventData::kBeforeEndDate},
    {"EndDate", TimedEventData::kEndDate},
};

constexpr serialization::EnumLayout::Name kEventsTelemetryNames[] = {
    {"TelemetryEventStarted", TimedEventData::kTelemetryEventStarted},
    {"TelemetryEventCompleted", TimedEventData::kTelemetryEventCompleted},
};

void EventsLoadLibrary(const serialization::Object& root, const char* name, TimedEventData::Library& library)
{
    // Clearing first drops definitions of the previous copy, which emplace would otherwise keep in
    // preference to the new ones. A missing array leaves the library empty.
    library.clear();
    const serialization::Array entries = root.GetArray(name);
    const int count = entries.IsValid() ? entries.Size() : 0;
    for (int index = 0; index < count; ++index) {
        const serialization::Object entry = entries.GetObject(index);
        library.emplace(entry.Get<Symbol>("key", Symbol()), entry.GetObject("definition"));
    }
}

// Key to object of an event's array, the first of a key staying.
void EventsFillLookup(const serialization::Object& event, const char* arrayName, const char* keyName,
                std::unordered_map<Symbol, serialization::Object>& lookup)
{
    const serialization::Array items = event.GetArray(arrayName);
    const int count = items.IsValid() ? items.Size() : 0;
    for (int index = 0; index < count; ++index) {
        const serialization::Object item = items.GetObject(index);
        lookup.emplace(item.Get<Symbol>(keyName, Symbol()), item);
    }
}

// Built anew on each call, because the enum belongs to the current database copy and an update may
// replace it.
serialization::BoundEnumLayout EventsBind(const UpdatableDatabase& database, const char* name,
                                    std::span<const serialization::EnumLayout::Name> names)
{
    serialization::EnumLayout layout;
    layout.AddValues(names);
    return serialization::BoundEnumLayout(layout, database.GetEnum(name));
}

} // namespace

TimedEventData::TimedEventData() : m_Database(std::make_unique<UpdatableDatabase>("timed_events"))
{
    // Widgets and scripts may hold definitions of a replaced copy until they
    // close; the copies are few and small.
    m_Database->m_KeepPreviousDatabases = true;
    // The handler may hold a bare this because the object owns the database and cannot be copied.
    m_Database->SetChangedHandler([this](const UpdatableDatabase&) { DatabaseUpdated(); });
    // Loading at construction fills only the lookups; the save's triggers are processed when
    // DatabaseUpdated or another caller asks for it.
    LoadLibraries();
}

TimedEventData::~TimedEventData()
{
    // Only the registered data clears the registration, so destroying a copy that has already been
    // replaced leaves its successor in place.
    if (ITimedEventData::GetCurrent() == this)
        ITimedEventData::SetCurrent(nullptr);
}

TimedEventData* TimedEventData::Get()
{
    // The constructor is protected, so a local derived type is what lets this function create the
    // game's own data.
    struct GameTimedEventData final : TimedEventData {};
    TimedEventData* data = s_InstalledTimedEvents;
    if (!data) {
        static GameTimedEventData s_GameTimedEvents;
        data = &s_GameTimedEvents;
    }
    // Registered on every call, so the interface's current data follows whatever is in place.
    ITimedEventData::SetCurrent(data);
    return data;
}

void TimedEventData::Install(TimedEventData* data)
{
    s_InstalledTimedEvents = data;
    if (data)
        ITimedEventData::SetCurrent(data);
    else
        Get();
}

void TimedEventData::DatabaseUpdated()
{
    // The lookups are rebuilt first so that processing does not work with events of the replaced
    // copy.
    LoadLibraries();
    ProcessEventTriggers();
}

void TimedEventData::LoadLibraries()
{
    const serialization::Object root = m_Database->GetRoot();
    EventsLoadLibrary(root, "ui_library", m_UILibrary);
    EventsLoadLibrary(root, "notification_library", m_NotificationLibrary);
    EventsLoadLibrary(root, "effect_library", m_EffectLibrary);
    // This must follow the loading of the notification library, through which GetNotification
    // resolves references. Each position matches the notification's index, so one without
    // "triggered_by" still takes its place.
    m_NotificationTriggers.clear();
    for (int index = 0; index < GetNotificationCount(); ++index)
        m_NotificationTriggers.push_back(GetNotification(index).GetSymbol("triggered_by"));

    m_Events.clear();
    const serialization::Array events = root.GetArray("events");
    const int count = events.IsValid() ? events.Size() : 0;
    for (int index = 0; index < count; ++index) {
        Event event;
        event.m_Object = events.GetObject(index);
        EventsFillLookup(event.m_Object, "event_conditions", "condition", event.m_Conditions);
        EventsFillLookup(event.m_Object, "alarms", "alarmid", event.m_Alarms);
        // An event with neither conditions nor alarms has nothing to be looked up by and stays out
        // of the map. For a repeated "eventid" the first such event stays.
        if (!event.m_Conditions.empty() || !event.m_Alarms.empty())
            m_Events.emplace(event.m_Object.Get<Symbol>("eventid", Symbol()), std::move(event));
    }
}

// Turns a reference of one of the three library kinds into its definition with the reference's
// changes laid over it. The caller must pass the library that fits the kind, as only the key is
// looked up.
OverridableObject TimedEventData::Instantiate(const OverridableObject& object, const Library& library)
{
    const serialization::Object& stored = object.GetBase();
    const char* name = GetStructName(stored);
    const bool ui = std::strcmp(name, "UILibraryRef") == 0;
    if (!ui && std::strcmp(name, "NotificationLibraryRef") != 0 && std::strcmp(name, "EffectLibraryRef") != 0)
        return object;

    // An unknown key gives an empty definition instead of an error, and the overrides are still
    // attached to it.
    const auto found = library.find(stored.Get<Symbol>("key", Symbol()));
    const serialization::Object definition = found != library.end() ? found->second : serialization::Object();
    if (ui) {
        // A UI reference hands the whole referring object on to the result and then puts its
        // stored overrides in place. The other two kinds start afresh, with the overrides and
        // three arguments stored in the reference itself.
        OverridableObject result(definition, object);
        result.ReplaceOverrides(stored.GetObject("overrides"));
        return result;
    }
    return OverridableObject(definition, stored.GetObject("overrides"), stored.Get<CString>("arg0", CString()),
                             stored.Get<CString>("arg1", CString()), stored.Get<CString>("arg2", CString()));
}

serialization::BoundEnumLayout TimedEventData::GetReferenceDateBinding() const
{
    return EventsBind(*m_Database, "EventReferenceDate", kEventsReferenceDateNames);
}

serialization::BoundEnumLayout TimedEventData::GetTelemetryBinding() const
{
    return EventsBind(*m_Database, "Telemetry", kEventsTelemetryNames);
}

int TimedEventData::GetNotificationCount() const
{
    const serialization::Array notifications = m_Database->GetRoot().GetArray("notifications");
    return notifications.IsValid() ? notifications.Size() : 0;
}

OverridableObject TimedEventData::GetNotification(int index) const
{
    const serialization::Array notifications = m_Database->GetRoot().GetArray("notifications");
    // An index out of range, or any index when the array is missing, gives an empty object.
    if (index < 0 || index >= (notifications.IsValid() ? notifications.Size() : 0))
        return OverridableObject();
    return Instantiate(OverridableObject(notifications.GetObject(index)), m_NotificationLibrary);
}

} // namespace qf::app
