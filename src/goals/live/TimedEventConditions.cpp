// The live events' conditions: a finished goal set or collection that a
// running event lists meets its condition once, shows the effect, sets its
// "completed" trigger and runs its post-condition script; screens ask for the
// display entries that restyle their nodes.
#include "goals/live/TimedEventData.h"

#include "data/Triggers.h"
#include "game/IAppEngine.h"
#include "game/IGameApplication.h"
#include "game/Time.h"
#include "goals/Collectibles.h"
#include "goals/IGoalKeeper.h"
#include "goals/live/GoalKeeper.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/BoundEnumLayout.h"
#include "savegame/SaveGame.h"
#include "zorb/LogTelemetry.h"

#include <cstring>
#include <cwchar>
#include <string>

namespace qf::app {

namespace {

using DateTime = VN::StdC::DateTime;

// Telemetry keys of the post-condition: the context and the player's level.
constexpr int32_t kEventsTelemetryKeyContext = 15;
constexpr int32_t kEventsTelemetryKeyLevel = 21;
constexpr size_t kEventsContextLength = 20;

// The exact, case-sensitive struct name stored in the data decides what kind of entry or
// definition an object is.
bool EventsIsStruct(const serialization::Object& object, const char* name)
{
    return std::strcmp(GetStructName(object), name) == 0;
}

// Without an engine there is nobody to ask, and the change simply stays in the loaded save.
void EventsSaveWhenSafe()
{
    if (IAppEngine* engine = IAppEngine::GetCanvas())
        engine->SaveWhenSafe();
}

// The last 20 characters of a context, widened byte by byte.
std::wstring EventsContextText(const CString& context)
{
    // The sizes are compared before subtracting because size_t would wrap below zero. A
    // 25-character context starts at index 5; one of 20 or fewer starts at 0.
    const size_t start = context.size() > kEventsContextLength ? context.size() - kEventsContextLength : 0;
    std::wstring wide;
    // Going through unsigned char keeps bytes from 0x80 up in the range 128 to 255; a signed char
    // would widen them to negative values.
    for (size_t index = start; index < context.size(); ++index)
        wide.push_back(wchar_t(static_cast<unsigned char>(context[index])));
    return wide;
}

// What one post-condition entry does when it runs.
struct EventsPostConditionRun {
    TimedEventData& m_Events;
    // The clock and today's midnight are read once for the whole script, so all its triggers share
    // one start and count their days from the same date.
    int64_t m_Now;
    DateTime m_Today;

    // Removes or adds one trigger. "delete" wins over the other fields, and an entry without an id
    // is skipped so that the save gains no nameless trigger.
    void Trigger(const OverridableObject& entry) const
    {
        const Symbol id = entry.GetSymbol("triggerid");
        if (id == Symbol())
            return;
        if (entry.GetBase().Get<bool>("delete", false)) {
            Triggers::Get().Remove(id);
            return;
        }
        // -1 means no end. Otherwise the trigger ends at the local midnight that many days after
        // today's: run on 10 December at 23:50, 2 days end 24 hours and 10 minutes later. The
        // default 0 gives the midnight already past, so such a trigger is over at once.
        const int32_t days = entry.GetBase().Get<int32_t>("days", 0);
        int64_t end = -1;
        if (days != -1) {
            DateTime date = m_Today;
            date.AddTime(DateTime::kDayOfMonth, days);
            // The date holds local time while m_Now is UTC, so the zone offset is taken off to
            // make start and end comparable.
            end = date.GetSeconds() - Time::GetTzOffset();
        }
        const auto type = entry.GetBase().Get<bool>("oneshot", false) ? ISaveGame::TriggerData::kOneShot
                                                                       : ISaveGame::TriggerData::kLasting;
        Triggers::Get().Add(id, Symbol(), type, m_Now, end);
    }

    // Clothing tokens only have their maximum adjusted, while free tokens are registered and then
    // given an amount. Another token type changes nothing.
    void Token(const OverridableObject& entry) const
    {
        const Symbol id = entry.GetSymbol("tokenid");
        const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
        if (id == Symbol() || !save)
            return;
        const Symbol type = entry.GetSymbol("token_type");
        const int32_t most = entry.GetBase().Get<int32_t>("token_max", 0);
        if (type == Symbol("TOKEN_CONTEXT_CLOTHING")) {
            save->GetTokens().AdjustTokenMaxCount(id, most);
        } else if (type == Symbol("TOKEN_CONTEXT_FREE")) {
            // Registration comes first so that the amount goes to a token the save already knows.
            save->RegisterToken(id, most, type);
            save->AdjustTokenCount(id, entry.GetBase().Get<int32_t>("token_amount", 0));
        }
    }

    void Goals(const OverridableObject& entry) const
    {
        // The parallel goal calls belong to the concrete keeper, so the entry does nothing when
        // there is no keeper or another kind is current.
        auto* keeper = dynamic_cast<GoalKeeper*>(IGoalKeeper::GetCurrent());
        if (!keeper)
            return;
        // Clearing goes before queueing; the other way round, an entry with both fields would wipe
        // the set it had just queued.
        if (entry.GetBase().Get<bool>("clear_parallel", false))
            keeper->ClearParallelGoals();
        const Symbol set = entry.GetSymbol("queue_goalset");
        if (set != Symbol())
            keeper->QueueParallelGoals(set);
    }

    void Alarm(const OverridableObject& entry) const
    {
        const CString id = entry.GetString("alarmid");
        // Scheduling goes through the events, which hold the alarm's definition under its id.
        // Cancelling needs only the id and goes straight to the application.
        if (!entry.GetBase().Get<bool>("cancel", false)) {
            m_Events.ScheduleEventAlarm(Symbol(id));
        } else if (IGameApplication* application = GetApplication()) {
            application->CancelAlarm(id);
        }
    }

    void Telemetry(const OverridableObject& entry) const
    {
        // The stored number follows the database's own enum, so it is translated into this class's
        // constants before it is logged.
        const serialization::BoundEnumLayout binding = m_Events.GetTelemetryBinding();
        const int32_t event = binding.Deserialize(entry.GetBase().Get<int32_t>("telemetry", 0));
        const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
        wchar_t level[16];
        // Level 8 becomes "008", and a missing save gives "000". Sixteen characters hold any
        // 32-bit value with its sign and terminator.
        std::swprintf(level, 16, L"%03d", save ? save->GetMetascoreLevel() : 0);
        zorb::LogTelemetry(event, kEventsTelemetryKeyContext, EventsContextText(entry.GetString("context")), kEventsTelemetryKeyLevel,
                           level);
    }

    void Collectibles(const OverridableObject& entry) const
    {
        if (!entry.GetBase().Get<bool>("reset", false))
            return;
        // Inside this struct the method of the same name hides the class, hence the app::
        // qualifier.
        if (app::Collectibles* collectibles = app::Collectibles::GetInstance())
            collectibles->ResetCollection(entry.GetSymbol("hobbyid"));
    }

    // Pays out each kind of reward an entry may carry. An absent amount counts as 0, so its
    // adjustment is still called but adds nothing.
    void Reward(const OverridableObject& entry) const
    {
        const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
        if (!save)
            return;
        const serialization::Object& stored = entry.GetBase();
        const std::wstring reason = EventsContextText(entry.GetString("context"));
        save->GetProgress().AdjustMoney(stored.Get<int32_t>("zebcoins", 0), reason);
        save->AdjustLifestylePoints(stored.Get<int32_t>("lsp", 0), reason);
        save->GetProgress().AdjustCurrency3(stored.Get<int32_t>("currency3", 0), reason);
        save->GetProgress().AdjustMetascoreXP(stored.Get<int32_t>("xp", 0), reason);
        save->GetBuildings().AdjustTownmapValue(stored.Get<int32_t>("tv", 0));
    }

    // Chooses the action by the entry's struct name. An unknown kind is passed over without
    // stopping the script; "ConditionalControl" never gets here because ApplyPostConditions
    // handles it.
    void Run(const OverridableObject& entry) const
    {
        const serialization::Object& stored = entry.GetBase();
        if (EventsIsStruct(stored, "PostCondition_Trigger"))
            Trigger(entry);
        else if (EventsIsStruct(stored, "PostCondition_Token"))
            Token(entry);
        else if (EventsIsStruct(stored, "PostCondition_Goals"))
            Goals(entry);
        else if (EventsIsStruct(stored, "PostCondition_Alarm"))
            Alarm(entry);
        else if (EventsIsStruct(stored, "PostCondition_Telemetry"))
            Telemetry(entry);
        else if (EventsIsStruct(stored, "PostCondition_Collectibles"))
            Collectibles(entry);
        else if (EventsIsStruct(stored, "PostCondition_Reward"))
            Reward(entry);
    }
};

} // namespace

// "isset" names the trigger state that disables the condition: with true it is disabled while the
// trigger is set, with false while it is not. Without a "disabled_when" it is always enabled.
bool TimedEventData::EventConditionEnabled(const serialization::Object& condition)
{
    const Symbol disabledWhen = condition.Get<Symbol>("disabled_when", Symbol());
    if (disabledWhen == Symbol())
        return true;
    return Triggers::Get().IsTriggered(disabledWhen, Triggers::s_empty) != condition.Get<bool>("isset", false);
}

// An effect written inline comes back as it is; a library reference brings the shared definition
// with its own overrides and arguments.
OverridableObject TimedEventData::ResolveEffect(const serialization::Object& condition) const
{
    return Instantiate(OverridableObject(condition.GetObject("effect")), m_EffectLibrary);
}

bool TimedEventData::EventConditionMet(const Symbol& condition)
{
    const Event* event = FindEvent(EventConditionPredicate(condition));
    if (!event)
        return false;
    // The predicate must accept only events whose lookup has this condition, since at() throws on
    // a missing key.
    const serialization::Object object = event->m_Conditions.at(condition);
    if (!EventConditionEnabled(object))
        return false;
    const OverridableObject effect = ResolveEffect(object);
    const Symbol completed = effect.GetSymbol("completed");
    // Without a "completed" trigger the condition could never count as
    // done: every report would pay again and the save would gain a nameless
    // trigger. Such an effect changes nothing.
    if (completed == Symbol() || IsActive(completed))
        return false;
    // With no selector and no widget, only notification entries without a "selectorid" can answer.
    // The result is ignored: the condition is met even when nothing is shown.
    DisplayEventEffect(Symbol(), effect, nullptr);
    // The trigger is set before the script runs, so a repeated report of the same condition from
    // here on stops at the check above. With no end, it lasts until something removes it.
    Triggers::Get().Add(completed, Symbol(), ISaveGame::TriggerData::kLasting, 0, -1);
    ApplyPostConditions(effect.GetArray("post_conditions"));
    // One save request after the script covers the trigger and all that the script changed.
    EventsSaveWhenSafe();
    return true;
}

void TimedEventData::ShowCompleteEventCondition()
{
    const Event* event = FindEvent(ActiveEventPredicate());
    if (!event)
        return;
    const serialization::Array conditions = event->m_Object.GetArray("event_conditions");
    // The array is read instead of the lookup map because the map keeps no order. Going backwards
    // finds the last listed done condition first; a missing array starts at -1 and skips the loop.
    for (int index = (conditions.IsValid() ? conditions.Size() : 0) - 1; index >= 0; --index) {
        const serialization::Object condition = conditions.GetObject(index);
        if (!EventConditionEnabled(condition))
            continue;
        const OverridableObject effect = ResolveEffect(condition);
        // Only the display is repeated; the post-conditions stay untouched, so nothing is paid
        // twice.
        if (IsActive(effect.GetSymbol("completed"))) {
            DisplayEventEffect(Symbol(), effect, nullptr);
            return;
        }
    }
}

bool TimedEventData::ShowEventNodeWithCondition(const Symbol& condition, const Symbol& selector,
                                                LayoutWidget* widget, int statusMask)
{
    const Event* event = FindEvent(EventStatusConditionPredicate(condition));
    if (!event)
        return false;
    // Each status owns the bit of its number: mask 6 accepts 1 and 2, mask 12 accepts 2 and 3.
    // Status 0 is refused by any mask but 0, which skips the check.
    if (statusMask != 0) {
        const int status = GetEventStatus(event);
        if (status == 0 || (statusMask & (1 << status)) == 0)
            return false;
    }
    return DisplayEventEffect(selector, ResolveEffect(event->m_Conditions.at(condition)), widget);
}

void TimedEventData::ClearCompleteEvent(const Symbol& condition)
{
    const Event* event = FindEvent(EventStatusConditionPredicate(condition));
    if (GetEventStatus(event) != 3)
        return;
    // This removes the trigger named by "event_status", while EventConditionMet checks the one
    // named by the effect. The condition can be met anew only if both name the same trigger.
    Triggers::Get().Remove(event->m_Object.GetObject("event_status").Get<Symbol>("completed", Symbol()));
    EventsSaveWhenSafe();
}

// Uses the first entry that fits the selector, the gate and the presence of a widget. An entry of
// the wrong kind does not end the search, so one selector can serve both a customization and a
// notification.
bool TimedEventData::DisplayEventEffect(const Symbol& selector, const OverridableObject& effect,
                                        LayoutWidget* widget)
{
    const OverridableArray entries = effect.GetArray("display");
    for (int index = 0; index < entries.GetSize(); ++index) {
        const OverridableObject entry = entries.GetObject(index);
        if (entry.GetSymbol("selectorid") != selector)
            continue;
        // The entry counts only while the trigger's state equals "isset", so with the default
        // false it shows while the trigger is not set.
        const Symbol gate = entry.GetSymbol("trigger");
        if (gate != Symbol() &&
            Triggers::Get().IsTriggered(gate, Triggers::s_empty) != entry.GetBase().Get<bool>("isset", false))
            continue;
        const OverridableObject definition = Instantiate(entry.GetObject("definition"), m_UILibrary);
        const bool customization = EventsIsStruct(definition.GetBase(), "LayoutCustomization");
        if (widget && customization) {
            CustomizeNode(widget, definition);
            return true;
        }
        if (!widget && !customization) {
            DisplayNotification(definition);
            return true;
        }
    }
    return false;
}

void TimedEventData::ApplyPostConditions(const OverridableArray& entries)
{
    const EventsPostConditionRun run {*this, Time::Get().NowUTC(), GetTodayMidnight()};
    // Entries before the first control always run. Each control replaces the flag, even while
    // entries are being skipped, so blocks follow one another and do not nest.
    bool running = true;
    for (int index = 0; index < entries.GetSize(); ++index) {
        const OverridableObject entry = entries.GetObject(index);
        if (EventsIsStruct(entry.GetBase(), "ConditionalControl")) {
            // The whole texts are compared, so "GO " with a trailing space differs from "GO". With
            // "equal" absent, the block runs when they differ.
            const bool equal = entry.GetString("condition_value") == entry.GetString("condition_test");
            running = entry.GetBase().Get<bool>("equal", false) ? equal : !equal;
        } else if (running) {
            run.Run(entry);
        }
    }
}

} // namespace qf::app
