// Adding, finding and counting the save's watcher entries.
#include "savegame/WatcherList.h"

#include "qf/math/Saturate.h"
#include "savegame/SaveArrayElement.h"
#include "savegame/GoalFactory.h"
#include "goals/IGoalKeeper.h"
#include "goals/Watcher.h"

#include <algorithm>
#include <cstdint>

namespace qf::app {

namespace {

// Keeps the progress of counted goals as entries of a save array: AddWatcher writes an entry, the
// two Register calls add to the current count of matching entries, and CheckConditionMet compares
// that count with the target. Questions about one goal go through FindFirst, which keeps a map
// from goal to position and reads it again after any database write. Registering does not use that
// map: Count walks the whole array, and its two callers differ in the conditional and the goal
// filter they pass.
constexpr const char kWatcherGoalKey[] = "watcherid";
constexpr const char kWatcherTypeKey[] = "watcher_type";
constexpr const char kWatcherCurrentKey[] = "current_count";
constexpr const char kWatcherTargetKey[] = "count";
constexpr const char kWatcherConditionalKey[] = "conditional";

} // namespace

WatcherList::WatcherList(const serialization::Object& goalData)
    : m_GoalData(goalData), m_Watchers(goalData.GetArray("watcher_list"))
{
}

void WatcherList::AddWatcher(const Watcher& watcher)
{
    // The array is made on the first add, not in the constructor, so merely reading a save leaves
    // it unchanged.
    if (!m_Watchers.IsValid())
        m_Watchers = GetOrCreateSaveArray(m_GoalData, "watcher_list", "Watcher");
    serialization::Object entry = AppendSaveArrayElement(m_Watchers);
    entry.Set(kWatcherGoalKey, watcher.m_GoalID);
    entry.Set(kWatcherTypeKey, watcher.m_WatcherType);
    entry.Set<int32_t>(kWatcherCurrentKey, watcher.m_CurrentCount);
    entry.Set<int32_t>(kWatcherTargetKey, watcher.m_Count);
    entry.Set(kWatcherConditionalKey, watcher.m_Conditional);
    entry.Set("name", watcher.m_Name);
}

void WatcherList::RemoveWatcher(const Symbol& goal)
{
    // Later entries move down when one is removed. The positions FindFirst kept are then wrong,
    // and the changed write count is what makes it read them again.
    RemoveSaveArrayElements(m_Watchers, kWatcherGoalKey, goal);
}

int WatcherList::FindFirst(const Symbol& goal) const
{
    const serialization::Database* database = m_Watchers.GetDatabase();
    if (!m_Watchers.IsValid() || !database)
        return -1;
    Index& index = m_Index;
    // All three must match: the same array index can occur in another database, and a write
    // anywhere in this one may have moved or renamed an entry.
    if (index.m_Database != database || index.m_Array != m_Watchers.GetObjectIndex() ||
        index.m_WriteCount != database->GetWriteCount()) {
        index.m_Database = database;
        index.m_Array = m_Watchers.GetObjectIndex();
        index.m_WriteCount = database->GetWriteCount();
        index.m_First.clear();
        const int count = m_Watchers.Size();
        // emplace leaves a key that is already there alone, so goals A, B, A give A position 0 and
        // B position 1.
        for (int position = 0; position < count; ++position)
            index.m_First.emplace(m_Watchers.GetObject(position).Get<Symbol>(kWatcherGoalKey, Symbol()), position);
    }
    const auto found = index.m_First.find(goal);
    return found == index.m_First.end() ? -1 : found->second;
}

void WatcherList::AppendObjectsRead(std::vector<int>& objects) const
{
    AppendSaveArrayObjects(m_Watchers, objects);
}

bool WatcherList::HasWatcher(const Symbol& goal) const
{
    return FindFirst(goal) >= 0;
}

int32_t WatcherList::GetCount(const Symbol& goal) const
{
    const int index = FindFirst(goal);
    return index < 0 ? 0 : m_Watchers.GetObject(index).Get<int32_t>(kWatcherCurrentKey, 0);
}

bool WatcherList::CheckConditionMet(const Symbol& goal) const
{
    const int index = FindFirst(goal);
    if (index < 0)
        return false;
    const serialization::Object entry = m_Watchers.GetObject(index);
    // A count beyond the target still meets it, and a target of 0 is met at once.
    return entry.Get<int32_t>(kWatcherCurrentKey, 0) >= entry.Get<int32_t>(kWatcherTargetKey, 0);
}

template <class Accept>
bool WatcherList::Count(const Symbol& watcherType, const Symbol& conditional, int32_t delta, const Accept& counts)
{
    bool changed = false;
    const int count = m_Watchers.Size();
    for (int index = 0; index < count; ++index) {
        serialization::Object entry = m_Watchers.GetObject(index);
        if (!entry.IsValid() || entry.Get<Symbol>(kWatcherTypeKey) != watcherType ||
            entry.Get<Symbol>(kWatcherConditionalKey) != conditional || !counts(entry.Get<Symbol>(kWatcherGoalKey)))
            continue;
        // Counts are 32-bit: a sum past the range stays at its end, and a
        // count never falls below 0.
        const int64_t sum = int64_t(entry.Get<int32_t>(kWatcherCurrentKey, 0)) + delta;
        // For example, 2147483646 plus 5 is stored as 2147483647, and 4 minus 10 as 0.
        entry.Set<int32_t>(kWatcherCurrentKey, SaturateToInt32(std::max<int64_t>(sum, 0)));
        // Set for every accepted entry, even when its number stays the same, as for 0 with a delta
        // of -1.
        changed = true;
    }
    return changed;
}

bool WatcherList::RegisterChange(const Symbol& watcherType, int32_t delta)
{
    // The empty symbol selects the entries without a conditional, and the filter accepts every
    // goal, so focus time plays no part here.
    return Count(watcherType, Symbol(), delta, [](const Symbol&) { return true; });
}

bool WatcherList::RegisterConditionalChange(const Symbol& watcherType, const Symbol& conditional, int32_t delta)
{
    const GoalFactory* factory = GoalFactory::GetInstance();
    const IGoalKeeper* keeper = IGoalKeeper::GetCurrent();
    return Count(watcherType, conditional, delta, [factory, keeper](const Symbol& goal) {
        const Goal* definition = factory ? factory->GetGoal(goal) : nullptr;
        // A goal the factory no longer knows still counts; without a goal
        // keeper no focus time limits the counting.
        return !definition || !keeper || keeper->IsWithinFocusTime(*definition);
    });
}

} // namespace qf::app
