// Goal entries read through the goal factory and written in array order.
#include "savegame/GoalIdArray.h"

#include "savegame/SaveArrayElement.h"
#include "savegame/GoalFactory.h"

namespace qf::app::GoalIdArray {

// Reads and rewrites save arrays whose entries name a goal under kIdKey. Reading the ids out
// passes them through the goal factory, and without a factory instance nothing is appended.
// Contains and the two writers look only at the stored entries, so an id the factory does not know
// still counts as present.
void AppendKnownIds(const serialization::Array& entries, GoalIdList& out)
{
    const GoalFactory* factory = GoalFactory::GetInstance();
    const int count = entries.Size();
    for (int index = 0; index < count; ++index) {
        const Symbol goal = entries.GetObject(index).Get<Symbol>(kIdKey);
        if (factory && factory->GetGoal(goal))
            out.push_back(goal);
    }
}

bool Contains(const serialization::Array& entries, const Symbol& goal)
{
    return FindSaveArrayElement(entries, kIdKey, goal) >= 0;
}

void Write(serialization::Object owner, const char* key, const GoalIdList& ids)
{
    serialization::Array entries = GetOrCreateSaveArray(owner, key, kEntryStruct);
    // Emptying first keeps a shorter list from leaving old entries behind: B and C written over A,
    // B, A gives two entries.
    entries.Resize(0);
    for (const Symbol& goal : ids)
        AppendSaveArrayElement(entries).Set(kIdKey, goal);
}

void AppendOnce(serialization::Object owner, const char* key, const Symbol& goal)
{
    serialization::Array entries = GetOrCreateSaveArray(owner, key, kEntryStruct);
    if (!Contains(entries, goal))
        AppendSaveArrayElement(entries).Set(kIdKey, goal);
}

} // namespace qf::app::GoalIdArray
