// The live events' developer-menu entries: jump to an event's dates or to the
// starts of the triggers it saved, and show any of its notifications. The
// menu shows nothing in this build, so the entries only stand ready.
#include "goals/live/TimedEventData.h"

#include "game/Time.h"
#include "qf/debug/DebugMenu.h"
#include "qf/serialization/Array.h"
#include "savegame/SaveGame.h"

#include <memory>
#include <string>

namespace qf::app {

namespace {

using DateTime = VN::StdC::DateTime;

// Passes a fixed date to the menu's callback.
class EventDateAction final : public debug::IAction {
public:
    EventDateAction(TimedEventData::DateCallback callback, const DateTime& date)
        : m_Callback(std::move(callback)), m_Date(date)
    {
    }
    // An empty annotation: the date is not shown beside the entry.
    String GetAnnotation() const override { return String(); }
    void OnAction() override
    {
        // An empty callback makes the entry do nothing, where calling it would throw.
        if (m_Callback)
            m_Callback(int(m_Date.GetParameter(DateTime::kYear)), int(m_Date.GetParameter(DateTime::kMonth)),
                       int(m_Date.GetParameter(DateTime::kDayOfMonth)));
    }

private:
    TimedEventData::DateCallback m_Callback;
    // A copy, since the entry is used long after the loop variable it came from is gone.
    DateTime m_Date;
};

// Runs any stored function when chosen. The function must not be empty, because OnAction calls it
// without a check; an entry with nothing to do passes an empty lambda.
class EventRunAction final : public debug::IAction {
public:
    explicit EventRunAction(std::function<void()> run) : m_Run(std::move(run)) {}
    String GetAnnotation() const override { return String(); }
    void OnAction() override { m_Run(); }

private:
    std::function<void()> m_Run;
};

void AddDateEntry(const std::string& path, const TimedEventData::DateCallback& callback, const DateTime& date)
{
    debug::DebugMenu::Add(path.c_str(), std::make_unique<EventDateAction>(callback, date));
}

// A symbol may have no text, and building a std::string from a null pointer is undefined, so an
// empty string stands in.
std::string SymbolText(const Symbol& symbol)
{
    return symbol.c_str() ? symbol.c_str() : "";
}

} // namespace

// Builds the entries from the events' data alone and does not look at the save: the start, the end
// and one entry per trigger, under the folder and the event's id.
void TimedEventData::AddDataTimeCheats(const CString& folder, const DateCallback& callback)
{
    const serialization::BoundEnumLayout binding = GetReferenceDateBinding();
    const serialization::Array events = m_Database->GetRoot().GetArray("events");
    // An invalid array counts as empty, so a database without events adds no entries.
    for (int index = 0; index < (events.IsValid() ? events.Size() : 0); ++index) {
        const TimedEvent event = ReadEvent(events.GetObject(index), &binding, false);
        const std::string base = std::string(folder.c_str()) + "/" + SymbolText(event.m_EventId) + "/";
        AddDateEntry(base + "Starts", callback, event.m_Start);
        AddDateEntry(base + "Ends", callback, event.m_End);
        const serialization::Array triggers = event.m_Object.GetArray("triggers");
        for (int trigger = 0; trigger < (triggers.IsValid() ? triggers.Size() : 0); ++trigger) {
            const serialization::Object item = triggers.GetObject(trigger);
            DateTime date = event.m_Start;
            // The trigger's day is an offset from the event's start: a start on 1 April with
            // begins_on_day 2 gives 3 April. A missing value means the start itself.
            date.AddTime(DateTime::kDayOfMonth, item.Get<int32_t>("begins_on_day", 0));
            AddDateEntry(base + SymbolText(item.Get<Symbol>("triggerid", Symbol())), callback, date);
        }
    }
}

// Lists the triggers as the save holds them, so their dates can differ from those the data would
// give.
void TimedEventData::AddSavedTimeCheats(const CString& folder, const DateCallback& callback)
{
    // The whole folder is cleared first, so a rebuild does not leave entries from an earlier state
    // of the save.
    debug::DebugMenu::Remove(folder.c_str());
    debug::DebugMenu::Add((std::string(folder.c_str()) + "/Refresh").c_str(),
                          std::make_unique<EventRunAction>([this, folder, callback] {
                              AddSavedTimeCheats(folder, callback);
                          }));
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    const serialization::BoundEnumLayout binding = GetReferenceDateBinding();
    const serialization::Array events = m_Database->GetRoot().GetArray("events");
    for (int index = 0; index < (events.IsValid() ? events.Size() : 0); ++index) {
        TimedEvent event = ReadEvent(events.GetObject(index), &binding, true);
        ReadOneshotTriggers(event);
        const std::string base = std::string(folder.c_str()) + "/" + SymbolText(event.m_EventId) + "/";
        bool any = false;
        for (const ISaveGame::TriggerData& trigger : event.m_Triggers) {
            // Without a save an empty trigger stands in, which the next check skips, so every
            // event then ends up with the placeholder.
            const ISaveGame::TriggerData saved = save ? save->GetTrigger(trigger.m_Key) : ISaveGame::TriggerData();
            if (saved.m_Key == Symbol())
                continue;
            // The saved start is shifted by the time zone offset before it is split into year,
            // month and day; near midnight this can change the day.
            AddDateEntry(base + SymbolText(saved.m_Key), callback, DateTime(saved.m_Start + Time::GetTzOffset()));
            any = true;
        }
        // Keeps an event without saved triggers visible in the menu. The empty lambda is needed
        // because the action calls its function unconditionally.
        if (!any)
            debug::DebugMenu::Add((base + "<No Event>").c_str(), std::make_unique<EventRunAction>([] {}));
    }
}

// Covers two sources: the notifications tied to a trigger, and the display entries in the effects
// of each event's conditions.
void TimedEventData::AddNotificationCheats(const CString& folder)
{
    const std::string base = std::string(folder.c_str()) + "/";
    for (int index = 0; index < GetNotificationCount(); ++index) {
        const OverridableObject notification = GetNotification(index);
        const std::string path = base + "Triggered/" + SymbolText(notification.GetSymbol("triggered_by"));
        // The notification is captured by value, because the loop's copy ends with this pass. It
        // is instantiated when the entry is chosen, not while the menu is built.
        debug::DebugMenu::Add(path.c_str(), std::make_unique<EventRunAction>([this, notification] {
                                  DisplayNotification(Instantiate(notification.GetObject("definition"), m_UILibrary));
                              }));
    }
    for (const auto& [id, event] : m_Events) {
        for (const auto& [condition, object] : event.m_Conditions) {
            // The display list is read from the resolved effect, not from the condition's object
            // directly.
            const OverridableArray display = ResolveEffect(object).GetArray("display");
            for (int entry = 0; entry < display.GetSize(); ++entry) {
                const OverridableObject item = display.GetObject(entry);
                // The path joins event, selector and trigger, and ends in " - " or " - (not)"
                // depending on isset. A missing isset reads as false and gives the "(not)" form.
                const std::string path = base + "Event: " + SymbolText(id) + " " +
                                         SymbolText(item.GetSymbol("selectorid")) + " " +
                                         SymbolText(item.GetSymbol("trigger")) +
                                         (item.GetBase().Get<bool>("isset", false) ? " - " : " - (not)");
                debug::DebugMenu::Add(path.c_str(), std::make_unique<EventRunAction>([this, item] {
                                          DisplayNotification(Instantiate(item.GetObject("definition"), m_UILibrary));
                                      }));
            }
        }
    }
}

} // namespace qf::app
