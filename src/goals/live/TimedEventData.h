// The live events: the updatable database "timed_events" with its libraries
// of reusable definitions, the events' triggers and alarms written into the
// save by date and level, their status queries, and the conditions that
// finished goal sets and collections meet, with their post-condition scripts.
#pragma once

#include "VNStdC/DateTime.h"
#include "goals/ITimedEventData.h"
#include "goals/OverridableObject.h"
#include "qf/String.h"
#include "qf/serialization/Object.h"
#include "qf/vnstl.h"
#include "save/ISaveGame.h"
#include "symbols/UpdatableDatabase.h"
#include "symbols/ZebSymbol.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace qf::serialization {
class Array;
class BoundEnumLayout;
} // namespace qf::serialization

namespace qf::app {

class PagedRewardNotification;

class TimedEventData : public ITimedEventData {
public:
    // Entry key to definition; the first entry of a key wins.
    using Library = std::unordered_map<Symbol, serialization::Object>;

    // The dates that a trigger or an alarm counts from.
    enum ReferenceDate : int32_t {
        kStartDate = 0,
        kFloatingStartDate = 1,
        kBeforeEndDate = 2,
        kEndDate = 3,
    };
    // The telemetry events a post-condition logs.
    static constexpr int32_t kTelemetryEventStarted = 1969;
    static constexpr int32_t kTelemetryEventCompleted = 1970;

    // The lookup form of an event that has conditions or alarms.
    struct Event {
        serialization::Object m_Object;
        // "condition" to condition object; the first of a key stays.
        std::unordered_map<Symbol, serialization::Object> m_Conditions;
        // "alarmid" to alarm object; the first of a key stays.
        std::unordered_map<Symbol, serialization::Object> m_Alarms;
    };
    using EventPredicate = std::function<bool(const Symbol& eventId, Event event)>;

    // The processing form of an event: its dates (local values and UTC
    // seconds) and the trigger records it writes.
    struct TimedEvent {
        int32_t m_LevelLock = 0;
        serialization::Object m_Object;
        Symbol m_EventId;
        VN::StdC::DateTime m_Start;
        int64_t m_StartUTC = 0;
        // Zero without an end.
        VN::StdC::DateTime m_End;
        // -1 without an end.
        int64_t m_EndUTC = -1;
        VN::StdC::DateTime m_FloatingStart;
        const serialization::BoundEnumLayout* m_ReferenceDates = nullptr;
        vnstl::vector<ISaveGame::TriggerData> m_Triggers;
        // False when "starts" is missing or incomplete, or "ends" is present
        // but incomplete: such an event is skipped.
        bool m_DatesValid = true;
    };

    virtual ~TimedEventData();
    TimedEventData(const TimedEventData&) = delete;
    TimedEventData& operator=(const TimedEventData&) = delete;

    // The installed data, else the game's own (made on first use).
    static TimedEventData* Get();
    // Puts `data` in the game's place (a test installs one that records);
    // null restores the game's own. The caller keeps it alive while installed.
    // The data in place is the registered one.
    static void Install(TimedEventData* data);

    // ---- data ----
    UpdatableDatabase& GetDatabase() { return *m_Database; }
    // A newer copy of the database replaced the old one.
    void DatabaseUpdated();
    // Rebuilds the libraries and the events from the current root.
    void LoadLibraries();
    // A library reference resolved in `library`; any other object as it is.
    // A reference to a key the library lacks gives a dead definition.
    static OverridableObject Instantiate(const OverridableObject& object, const Library& library);
    // "EventReferenceDate" of the current database bound to ReferenceDate.
    serialization::BoundEnumLayout GetReferenceDateBinding() const;
    // "Telemetry" of the current database bound to the telemetry events.
    serialization::BoundEnumLayout GetTelemetryBinding() const;

    const Library& GetUILibrary() const { return m_UILibrary; }
    const Library& GetNotificationLibrary() const { return m_NotificationLibrary; }
    const Library& GetEffectLibrary() const { return m_EffectLibrary; }
    const std::unordered_map<Symbol, Event>& GetEvents() const { return m_Events; }
    // The root's "notifications", each resolved in the notification library.
    int GetNotificationCount() const;
    OverridableObject GetNotification(int index) const;

    // ---- scheduling ----
    // Writes the events' triggers and alarms into the save when the data's
    // versions changed, the player reached a waiting level lock, or the
    // reprocess flag is set.
    void ProcessEventTriggers();
    void UpgradeEvents(const serialization::Array& events, const serialization::BoundEnumLayout* binding);
    TimedEvent ReadEvent(const serialization::Object& event, const serialization::BoundEnumLayout* binding,
                         bool withTriggers) const;
    VN::StdC::DateTime ResolveDate(const TimedEvent& event, const serialization::Object& item) const;
    bool ReadTrigger(const serialization::Object& item, const TimedEvent& event,
                     ISaveGame::TriggerData& out) const;
    void ReadOneshotTriggers(TimedEvent& event) const;
    void AddTriggers(const TimedEvent& event);
    void AdjustTriggers(const TimedEvent& event);
    void ScheduleUnconditionalAlarms(const TimedEvent& event);
    void ScheduleEventAlarm(const Symbol& alarmId);

    // The first event of the lookup map the predicate accepts; null when none.
    const Event* FindEvent(const EventPredicate& predicate) const;
    static EventPredicate EventAlarmPredicate(const Symbol& alarmId);
    static EventPredicate EventStatusConditionPredicate(const Symbol& condition);
    static EventPredicate EventConditionPredicate(const Symbol& condition);
    static EventPredicate ActiveEventPredicate();

    int GetEventStatus(const Event* event) const;
    int GetEventStatus(const Symbol& condition) override;
    int GetCollectibleSetLimitForEvent(const Symbol& collection, int limit) override;
    int GetTimeRemainingForEvent(const Symbol& id) override;
    virtual bool IsParallelGoalButtonVisible() const { return false; }
    void SetReprocessTriggers(bool reprocess) override { m_ReprocessTriggers = reprocess; }
    int32_t GetPendingLevel() const { return m_PendingLevel; }

    // ---- conditions and post-conditions ----
    static bool EventConditionEnabled(const serialization::Object& condition);
    bool EventConditionMet(const Symbol& condition) override;
    // Shows again the effect of the running event's latest done condition.
    virtual void ShowCompleteEventCondition();
    bool ShowEventNodeWithCondition(const Symbol& condition, const Symbol& selector, LayoutWidget* widget,
                                    int statusMask) override;
    void ClearCompleteEvent(const Symbol& condition) override;
    bool DisplayEventEffect(const Symbol& selector, const OverridableObject& effect, LayoutWidget* widget);
    void ApplyPostConditions(const OverridableArray& entries) override;
    // A condition's "effect" resolved in the effect library.
    OverridableObject ResolveEffect(const serialization::Object& condition) const;

    // ---- notifications ----
    // Shows every notification whose trigger fired (every game tick).
    virtual void ShowTriggeredNotifications();
    // The first notification answering `id` whose other conditions hold,
    // shown without querying its trigger; null when none.
    std::shared_ptr<NotificationWidget> ShowNotification(const Symbol& id) override;
    // Whether a notification's "conditional" entries hold (querying them in
    // order, up to a failing "break_on_fail").
    bool OtherConditionsMetForNotification(const OverridableObject& notification) const;
    std::shared_ptr<NotificationWidget> DisplayNotification(const OverridableObject& definition) override;
    // The pages of a "PagedRewardNotification": object unlocks, further
    // unlocks, then the animations it starts.
    void SetupPagedReward(const std::shared_ptr<PagedRewardNotification>& widget,
                          const OverridableObject& definition) const;
    // Applies a "LayoutCustomization" to a widget.
    virtual void CustomizeNode(LayoutWidget* widget, const OverridableObject& definition);

    // ---- shared by the live events' parts ----
    // Whether a named trigger is active now (consuming it when one-shot);
    // false for the empty symbol.
    static bool IsActive(const Symbol& trigger);
    // The local midnight at the start of today, by the server-corrected clock.
    static VN::StdC::DateTime GetTodayMidnight();

    // ---- debug menu ----
    using DateCallback = std::function<void(int year, int month, int day)>;
    void AddDataTimeCheats(const CString& folder, const DateCallback& callback);
    void AddSavedTimeCheats(const CString& folder, const DateCallback& callback);
    // Entries that display each notification's definition and each
    // notification of the events' conditions.
    void AddNotificationCheats(const CString& folder);

    // Set when the triggers must be processed again.
    bool m_ReprocessTriggers = false;

protected:
    TimedEventData();

private:
    std::unique_ptr<UpdatableDatabase> m_Database;
    Library m_UILibrary;
    Library m_NotificationLibrary;
    Library m_EffectLibrary;
    // Each notification's "triggered_by", resolved when the data loads: the
    // check every game tick then asks only the triggers.
    std::vector<Symbol> m_NotificationTriggers;
    std::unordered_map<Symbol, Event> m_Events;
    int32_t m_PendingLevel = -1;

    // The save's first record of each key, while a processing run writes:
    // one pass over the save instead of one per trigger written.
    const ISaveGame::TriggerData* FindSavedTrigger(const Symbol& key) const;
    // The save's first record of `key` (through the index during a run); the
    // empty record when there is none.
    ISaveGame::TriggerData SavedTrigger(const ISaveGame& save, const Symbol& key) const;
    std::unordered_map<Symbol, ISaveGame::TriggerData> m_SavedTriggers;
    bool m_IndexingSavedTriggers = false;
};

} // namespace qf::app
