// The placed object's save: typed values in its record's "state", the
// real-time timers kept there as "persistent_timers", and what Serialize and
// Deserialize write and read for each kind.
#include "world/live/MapObject.h"

#include "game/IAppEngine.h"
#include "game/Time.h"
#include "people/IZebObject.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "savegame/SaveGame.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/live/PlantBehaviour.h"
#include "worldview/ui/IconLayer.h"

#include <algorithm>
#include <limits>

namespace qf::app {

namespace {

// Moves a placed object's values and timers between memory and its save record, and ends timers
// when they run out. Values go straight into the record, while timers live in m_Timers and reach
// the record only when Serialize runs. Short timers are counted down by frame time and long ones
// are compared with the UTC clock, so each timer belongs to just one of the two update methods.
// Both, like the quick completion, erase a timer first and then call OnPersistentTimerComplete.
// The symbols here are the names that select special handling.
struct PersistenceSymbols {
    Symbol InfantTimer { "EVENT_INFANT_TIMER" };
    Symbol FxAge { "FX_AGE" };
    Symbol Lamp { "OBJECT_ABSTRACT_LAMP" };
    Symbol WatchableToy { "OBJECT_ABSTRACT_WATCHABLE_TOY" };
    Symbol Dancefloor { "OBJECT_PLACABLE_CLUB_DANCEFLOOR" };
    Symbol Stove { "OBJECT_ABSTRACT_STOVE" };
};

// The function-local static builds the symbols on the first call, not during static
// initialisation, and later calls share the same set.
const PersistenceSymbols& PersistenceNames()
{
    static const PersistenceSymbols names;
    return names;
}

// A timer's length in whole seconds, as the save keeps it.
int32_t LengthSeconds(const TimeValue& length)
{
    // Integer division drops the fraction: 4999 ms gives 4 and 700 ms gives 0.
    return length.GetMilliseconds() / 1000;
}

// Writes `value` under `key`: a new field takes the value's type; an
// existing field of the other text kind (symbol or string) keeps its type.
template <class T>
void WriteKeepingTextType(serialization::Object state, const char* key, const T& value)
{
    // A key already held as a string stays a string when a Symbol is written to it, and the
    // reverse. If that typed write fails, the plain Set below stores the value under its own type
    // instead.
    const serialization::FieldType existing = state.GetFieldType(key);
    if (existing.IsString() && existing.m_Type != serialization::FieldType::FromCType<T>().m_Type
        && state.Set(key, value, existing))
        return;
    state.Set(key, value);
}

} // namespace

// ---- Saved values ----------------------------------------------------------

void MapObject::SetPersistentValue(const char* key, const Symbol& value)
{
    // Without a valid record the value is silently dropped; the other setters do the same. None of
    // them calls RequestSave, so a caller that needs a save must ask for it.
    if (HasValidRecord())
        WriteKeepingTextType(m_Record.CreateState(), key, value);
}

void MapObject::SetPersistentValue(const char* key, const char* value)
{
    // Null is stored as an empty string, so the key is written rather than left at its old value.
    if (HasValidRecord())
        WriteKeepingTextType(m_Record.CreateState(), key, CString(value != nullptr ? value : ""));
}

void MapObject::SetPersistentValue(const char* key, int value)
{
    if (HasValidRecord())
        m_Record.CreateState().Set<int32_t>(key, value);
}

void MapObject::SetPersistentValue(const char* key, int64_t value)
{
    // Stored as a 64-bit field, whereas the int getters below read a 32-bit one.
    if (HasValidRecord())
        m_Record.CreateState().Set<int64_t>(key, value);
}

void MapObject::SetPersistentValue(const char* key, bool value)
{
    if (HasValidRecord())
        m_Record.CreateState().Set<bool>(key, value);
}

CString MapObject::GetPersistentValue(const char* key, const char* fallback) const
{
    // With no record the caller gets its own fallback, the same answer as for an absent key.
    if (!HasValidRecord())
        return CString(fallback);
    return m_Record.GetState().Get<CString>(key, CString(fallback));
}

int MapObject::GetPersistentValue(const char* key, int fallback) const
{
    int value = fallback;
    GetPersistentValue(key, value, fallback);
    return value;
}

// Tells a stored value from a fallback through its result, which the two-argument form cannot do.
// `out` is written on both paths, so it need not be set beforehand.
bool MapObject::GetPersistentValue(const char* key, int& out, const int& fallback) const
{
    int32_t value = 0;
    if (HasValidRecord() && m_Record.GetState().Read<int32_t>(key, &value)) {
        out = value;
        return true;
    }
    out = fallback;
    return false;
}

bool MapObject::GetPersistentValue(const char* key, bool fallback) const
{
    if (!HasValidRecord())
        return fallback;
    return m_Record.GetState().Get<bool>(key, fallback);
}

Symbol MapObject::GetPersistentValue(const char* key, const Symbol& fallback) const
{
    if (!HasValidRecord())
        return fallback;
    return m_Record.GetState().Get<Symbol>(key, fallback);
}

// ---- Timers ----------------------------------------------------------------

void MapObject::StartPersistentTimer(const Symbol& eventId, const TimeValue& length, bool allowDuplicate)
{
    // A refused duplicate changes nothing: the running timer keeps its start and length, and no
    // save is requested.
    if (!allowDuplicate && HasPersistentTimerData(eventId))
        return;
    TimerData timer;
    timer.m_EventID = eventId;
    timer.m_Length = length;
    // The start is in UTC seconds, the unit the game tick compares against.
    timer.m_Start = Time::Get().NowUTC();
    m_Timers.push_back(timer);
    if (eventId == PersistenceNames().InfantTimer) {
        // The timer is already in the list when the scene is told about it. With no current scene
        // the timer still runs, only without the icon refresh and alarm.
        if (IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent()) {
            scene->RefreshCotIconVisibility();
            scene->CreateBabyAlarm(this, length);
        }
    }
    RequestSave();
}

// Ends every timer with this id at once, running the completion handler once for each one removed.
void MapObject::QuickCompletePersistentTimer(const Symbol& eventId)
{
    // Read before the loop, which may empty the list. It records that there were timers, not that
    // one matched.
    const bool any = !m_Timers.empty();
    for (size_t i = 0; i < m_Timers.size();) {
        if (m_Timers[i].m_EventID != eventId) {
            ++i;
            continue;
        }
        // Erasing comes before the handler, so the handler no longer finds this timer. The index
        // stays put because the next timer has moved into its place.
        m_Timers.erase(m_Timers.begin() + std::ptrdiff_t(i));
        OnPersistentTimerComplete(eventId);
    }
    if (any)
        RequestSave();
}

bool MapObject::HasPersistentTimerData(const Symbol& eventId) const
{
    return std::any_of(m_Timers.begin(), m_Timers.end(),
                       [&eventId](const TimerData& timer) { return timer.m_EventID == eventId; });
}

MapObject::TimerData MapObject::GetPersistentTimerData(const Symbol& eventId) const
{
    // With duplicates, the earliest one in the list is returned, as a copy.
    for (const TimerData& timer : m_Timers) {
        if (timer.m_EventID == eventId)
            return timer;
    }
    TimerData unset;
    unset.m_Length = TimeValue(0, Denomination::kSeconds);
    // The flag is what marks a missing timer; a zero length alone could also belong to a real one.
    unset.m_Unset = true;
    return unset;
}

IMapObject::PersistentTimer MapObject::GetPersistentTimer(const Symbol& eventId) const
{
    const TimerData data = GetPersistentTimerData(eventId);
    PersistentTimer timer;
    timer.m_Present = !data.m_Unset;
    timer.m_LengthMs = data.m_Length.GetMilliseconds();
    timer.m_Start = data.m_Start;
    return timer;
}

void MapObject::StartPersistentTimerSeconds(const Symbol& eventId, int32_t seconds, bool allowDuplicate)
{
    StartPersistentTimer(eventId, TimeValue(seconds, Denomination::kSeconds), allowDuplicate);
}

// Frame time is the only clock for these timers, so time spent with the game closed does not
// shorten them. A timer with 10 ms left and a 16 ms frame reaches -6 and completes.
void MapObject::UpdatePersistentTimersOnUpdate(int dtMs)
{
    for (size_t i = 0; i < m_Timers.size();) {
        TimerData& timer = m_Timers[i];
        // Every timer too short for the game-second rule (under four whole
        // seconds) counts down here; its length is what remains.
        const int32_t remaining = timer.m_Length.GetMilliseconds();
        if (remaining < kFrameTimerLimitMs) {
            // The subtraction is done in 64 bits and clamped before the cast, so an extreme dtMs
            // cannot overflow the int.
            const int64_t left = int64_t(remaining) - int64_t(dtMs);
            timer.m_Length = TimeValue(int(std::max<int64_t>(left, std::numeric_limits<int32_t>::min() + 1)),
                                       Denomination::kMilliseconds);
        }
        if (timer.m_Length.GetMilliseconds() <= 0 && remaining < kFrameTimerLimitMs) {
            // The id is copied because erase invalidates the `timer` reference.
            const Symbol eventId = timer.m_EventID;
            m_Timers.erase(m_Timers.begin() + std::ptrdiff_t(i));
            OnPersistentTimerComplete(eventId);
            continue;
        }
        ++i;
    }
}

void MapObject::UpdatePersistentTimersOnGameTick()
{
    const int64_t now = Time::Get().NowUTC();
    for (size_t i = 0; i < m_Timers.size();) {
        const TimerData& timer = m_Timers[i];
        const int32_t seconds = LengthSeconds(timer.m_Length);
        // The length of a long timer is never reduced; only the clock decides. The comparison is
        // strict: a 60-second timer started at 1000 is still running at 1060 and completes at
        // 1061.
        if (timer.m_Length.GetMilliseconds() >= kFrameTimerLimitMs && timer.m_Start < now - int64_t(seconds)) {
            const Symbol eventId = timer.m_EventID;
            m_Timers.erase(m_Timers.begin() + std::ptrdiff_t(i));
            OnPersistentTimerComplete(eventId);
            continue;
        }
        ++i;
    }
}

// Expects the timer to be gone from m_Timers already, as its callers here ensure.
void MapObject::OnPersistentTimerComplete(const Symbol& eventId)
{
    const PersistenceSymbols& n = PersistenceNames();
    if (eventId == n.FxAge) {
        // The cot is set up again only if the effect was really there to remove.
        if (HasFX(n.FxAge)) {
            RemoveFX(n.FxAge);
            SetupCot();
        }
    } else if (eventId == n.InfantTimer) {
        SetPersistentValue("infant_ready_for_maz", true);
        if (IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent()) {
            scene->RefreshCotIconVisibility();
            scene->CancelBabyAlarmFor(this);
        }
        RequestSave();
    }
    // Ids with no handling above also need this, since the timer list itself has changed.
    RequestSave();
}

void MapObject::SerializePersistentTimers()
{
    if (!HasValidRecord())
        return;
    serialization::Object state = m_Record.CreateState();
    const int count = int(m_Timers.size());
    serialization::Array timers;
    if (state.GetFieldType("persistent_timers").m_Type == serialization::TYPE_OBJECT)
        timers = state.GetArray("persistent_timers");
    if (timers.IsValid() && timers.GetElementType().m_Type == serialization::TYPE_OBJECT) {
        // Resizing to the current count drops entries of finished timers; with no timers the array
        // becomes empty, so old ones do not return on load.
        timers.Resize(count);
    } else {
        // A field of another kind (a damaged save) is replaced.
        state.Unset("persistent_timers");
        timers = state.GetOrCreateArray("persistent_timers", serialization::FieldType(serialization::TYPE_OBJECT, 0),
                                        count);
    }
    if (!timers.IsValid())
        return;
    serialization::Database& database = *state.GetDatabase();
    for (int i = 0; i < count; ++i) {
        const TimerData& timer = m_Timers[size_t(i)];
        serialization::Object entry = database.CreateObject();
        entry.Set<Symbol>("eventid", timer.m_EventID);
        entry.Set<int64_t>("start", timer.m_Start);
        // Fractions are lost here: 2500 ms left is saved as 2 seconds, and 700 ms as 0, which
        // completes on the first frame update after loading.
        entry.Set<int32_t>("timer_length", LengthSeconds(timer.m_Length));
        timers.Set(i, entry);
    }
}

void MapObject::DeserializePersistentTimers()
{
    // Cleared before any early return, so loading replaces the list and never adds to it.
    m_Timers.clear();
    if (!HasValidRecord())
        return;
    const serialization::Array timers = m_Record.GetState().GetArray("persistent_timers");
    if (!timers.IsValid())
        return;
    const int count = timers.Size();
    if (count <= 0)
        return;
    const int64_t now = Time::Get().NowUTC();
    m_Timers.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        const serialization::Object entry = timers.GetObject(i);
        TimerData timer;
        timer.m_EventID = entry.Get<Symbol>("eventid", Symbol());
        // A start after now (a damaged save or a clock set back) counts
        // from now, so the timer still ends.
        timer.m_Start = std::min(entry.Get<int64_t>("start", 0), now);
        timer.m_Length = TimeValue(entry.Get<int32_t>("timer_length", 0), Denomination::kSeconds);
        // Added directly, since StartPersistentTimer would stamp a new start time and request a
        // save. Overdue timers complete in the next update, not during loading.
        m_Timers.push_back(timer);
    }
}

// ---- The object's save -----------------------------------------------------

void MapObject::Serialize()
{
    const PersistenceSymbols& n = PersistenceNames();
    // Only the first matching branch runs, so the order of the tests matters. This one keeps its
    // time in the save's building data under m_Type, not in the object's own state.
    if (HasObjectFlag(MacroMap) && m_StateNumber != 0) {
        if (const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent())
            save->GetBuildings().SetBuildingUpdateTime(m_Type, Time::Get().NowUTC());
    } else if (PlantBehaviour* plants = GetPlantBehaviour()) {
        plants->Serialize();
    } else if (IsType(n.Dancefloor)) {
        DancefloorSerialize();
    } else if (IsType(n.Lamp) || IsType(n.WatchableToy) || HasObjectFlag(TurnsOn)) {
        SetPersistentValue("on", GetRuntimeFlag(kRuntimeFlagOn));
    }
    // Timers are written for every kind, whichever branch ran.
    SerializePersistentTimers();
}

void MapObject::Deserialize()
{
    const PersistenceSymbols& n = PersistenceNames();
    if (HasObjectFlag(MacroMap) && m_StateNumber != 0) {
        if (const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent()) {
            // The seconds since the last Serialize, so 1600 now against a stored 1000 replays 600
            // seconds.
            const int64_t seconds = Time::Get().NowUTC() - save->GetBuildings().GetBuildingUpdateTime(m_Type);
            RestoreRealTimeActionState(float(seconds));
        }
    } else if (PlantBehaviour* plants = GetPlantBehaviour()) {
        plants->Deserialize();
    } else if (IsType(n.Stove) && !GetPersistentValue("meal_made", "").empty()) {
        // A meal left on the stove shows again as ready.
        IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent();
        // Without a scene or icon layer no effect is shown, and the meal stays in the state.
        if (IconLayer* icons = scene ? scene->GetIconLayer() : nullptr) {
            const Symbol meal(GetPersistentValue("meal_made", "").c_str());
            icons->AddMealReadyEffect(this, IZebObject::GetMealIcon(meal));
        }
    } else if (IsType(n.Dancefloor)) {
        DancefloorDeserialize();
    } else if (IsType(n.Lamp) || IsType(n.WatchableToy) || HasObjectFlag(TurnsOn)) {
        // A lamp under automatic light control is switched by the lighting.
        if (!(IsType(n.Lamp) && GetPersistentValue("autolight", true)))
            TurnOnOff(GetPersistentValue("on", false));
    }
    DeserializePersistentTimers();
}

} // namespace qf::app
