// The slots, order and timer of one kind of goal, read and written in the
// save at every call.
#include "savegame/SimpleGoalList.h"

#include "savegame/SaveArrayElement.h"
#include "savegame/GoalFactory.h"
#include "savegame/ObjectWriteStamps.h"

namespace qf::app {

namespace {

// Only these two fields are named here; a slot's goal id goes by GoalIdArray::kIdKey, and the
// timer's name sits with m_TimerPlace in the class.
constexpr const char kSimpleGoalStateKey[] = "state";
constexpr const char kSimpleGoalOrderKey[] = "goal_order";

} // namespace

// The slots' handle is taken once here, while "goal_order" is looked up again from m_GoalData at
// each call.
SimpleGoalList::SimpleGoalList(const serialization::Object& goalData)
    : m_GoalData(goalData), m_Slots(goalData.GetArray("goal_list"))
{
}

Symbol SimpleGoalList::ReadSlotGoal(const serialization::Object& slot) const
{
    qf::Symbol goal;
    // Place 0 is the one key m_SlotPlaces was given, GoalIdArray::kIdKey.
    m_SlotPlaces.ReadSymbol(slot, 0, &goal);
    return Symbol(goal);
}

// The result refers to the kept list itself, which a later call may clear and refill, so use it
// before writing a slot and asking again. With stamps 5, 9 and 7 the highest is 9; a write to the
// object stamped 5 gives it a stamp above 9, the comparison fails and every slot is read again.
const std::vector<Symbol>& SimpleGoalList::SlotGoals() const
{
    KeptSlots& kept = m_KeptSlots;
    const serialization::Database* database = m_Slots.GetDatabase();
    // Without a database there are no stamps to compare, so the slots are then read at every call.
    if (database && kept.m_Database == database && kept.m_Array == m_Slots.GetObjectIndex()) {
        if (HighestObjectWriteStamp(*database, kept.m_Objects) == kept.m_HighestStamp)
            return kept.m_Goals;
    }
    kept.m_Database = database;
    kept.m_Array = m_Slots.GetObjectIndex();
    // The array's own object is watched along with the slots, so a write to the array itself also
    // causes a new read.
    kept.m_Objects.assign(1, m_Slots.GetObjectIndex());
    kept.m_Goals.clear();
    const int count = m_Slots.Size();
    for (int slot = 0; slot < count; ++slot) {
        const serialization::Object element = m_Slots.GetObject(slot);
        kept.m_Objects.push_back(element.GetObjectIndex());
        kept.m_Goals.push_back(ReadSlotGoal(element));
    }
    // Reading writes nothing: the stamps now are those the goals were read
    // under.
    kept.m_HighestStamp = database ? HighestObjectWriteStamp(*database, kept.m_Objects) : 0;
    return kept.m_Goals;
}

int SimpleGoalList::FindSlot(const Symbol& goal) const
{
    const std::vector<Symbol>& goals = SlotGoals();
    for (size_t slot = 0; slot < goals.size(); ++slot) {
        // The lowest slot wins when several match. Searching for the empty symbol finds the first
        // free slot, which is how the callers below use it.
        if (goals[slot] == goal)
            return int(slot);
    }
    return -1;
}

bool SimpleGoalList::CanAddActiveGoal() const
{
    return FindSlot(Symbol()) >= 0;
}

void SimpleGoalList::AppendObjectsRead(std::vector<int>& objects) const
{
    AppendSaveArrayObjects(m_Slots, objects);
}

Symbol SimpleGoalList::GetActiveGoalAtSlot(int32_t slot) const
{
    const std::vector<Symbol>& goals = SlotGoals();
    // The bounds check keeps the index inside the kept goals; a negative or too large slot is put
    // to the array instead.
    if (slot >= 0 && size_t(slot) < goals.size())
        return goals[size_t(slot)];
    return ReadSlotGoal(m_Slots.GetObject(slot));
}

void SimpleGoalList::WriteSlot(int slot, const Symbol& goal)
{
    // Only the id is written, so whatever else the slot's object holds stays as it was.
    GetOrCreateSaveArrayElement(m_Slots, slot).Set(GoalIdArray::kIdKey, goal);
}

// With slots A, free, B a new goal C goes into slot 1; the next goal D then finds none free and
// replaces B in slot 2. The goal is not looked for first, so adding one that is already active
// takes a second slot.
void SimpleGoalList::AddActiveGoal(const Symbol& goal, int32_t state)
{
    const int count = m_Slots.Size();
    if (count == 0)
        return;
    // Kept on purpose: with every slot taken the last one is given to the
    // new goal, which the goal keeper relies on.
    int slot = FindSlot(Symbol());
    if (slot < 0)
        slot = count - 1;
    serialization::Object element = GetOrCreateSaveArrayElement(m_Slots, slot);
    element.Set(GoalIdArray::kIdKey, goal);
    element.Set<int32_t>(kSimpleGoalStateKey, state);
}

void SimpleGoalList::ClearActiveGoal(const Symbol& goal)
{
    const int count = m_Slots.Size();
    for (int slot = 0; slot < count; ++slot)
        if (GetActiveGoalAtSlot(slot) == goal)
            WriteSlot(slot, Symbol());
}

void SimpleGoalList::ClearActiveGoalList()
{
    const int count = m_Slots.Size();
    for (int slot = 0; slot < count; ++slot)
        WriteSlot(slot, Symbol());
}

int32_t SimpleGoalList::GetStateForActiveGoal(const Symbol& goal) const
{
    const int slot = FindSlot(goal);
    // A 0 can also be a stored state or a slot without one, so it does not prove that the goal is
    // inactive.
    return slot < 0 ? 0 : m_Slots.GetObject(slot).Get<int32_t>(kSimpleGoalStateKey, 0);
}

void SimpleGoalList::GetGoalOrderList(GoalIdList& out) const
{
    GoalIdArray::AppendKnownIds(m_GoalData.GetArray(kSimpleGoalOrderKey), out);
}

void SimpleGoalList::SaveGoalOrderList(const GoalIdList& order)
{
    GoalIdArray::Write(m_GoalData, kSimpleGoalOrderKey, order);
}

void SimpleGoalList::NewGoalOrderList()
{
    // Without a factory the order stays empty and is still saved, which clears the stored
    // "goal_order".
    GoalIdList order;
    if (const GoalFactory* factory = GoalFactory::GetInstance())
        factory->ConstructGoalList(Symbol(GoalFactory::kGoalBucket), order);
    SaveGoalOrderList(order);
}

bool SimpleGoalList::TimerKept() const
{
    const serialization::Database* database = m_GoalData.GetDatabase();
    // The stamp belongs to the whole goal data object, so a write to another of its fields also
    // ends the kept timer. A timer that was never kept has a null database and cannot match.
    return database && m_KeptTimer.m_Database == database &&
           database->GetObjectWriteStamp(m_GoalData.GetObjectIndex()) == m_KeptTimer.m_Stamp;
}

int32_t SimpleGoalList::GetNextGoalTimer() const
{
    if (TimerKept())
        return m_KeptTimer.m_Value;
    // A read does not fill m_KeptTimer; only a set does.
    return m_TimerPlace.Get<int32_t>(m_GoalData, -1);
}

void SimpleGoalList::SetNextGoalTimer(int32_t milliseconds)
{
    // The keeper counts the timer down every game second and then holds it
    // at zero while the list is full: an unchanged timer is not written, so
    // the goal data's write stamp stays for the readers keyed on it.
    if (TimerKept() && m_KeptTimer.m_Value == milliseconds)
        return;
    bool holds = false;
    m_TimerPlace.SetIfDifferent<int32_t>(m_GoalData, milliseconds, &holds);
    const serialization::Database* database = m_GoalData.GetDatabase();
    // The old value is dropped first, so a set that cannot confirm the field leaves nothing kept.
    m_KeptTimer = KeptTimer();
    if (holds && database) {
        m_KeptTimer.m_Database = database;
        // Taken after the set, because the set may itself raise the stamp; an earlier one would be
        // out of date at once.
        m_KeptTimer.m_Stamp = database->GetObjectWriteStamp(m_GoalData.GetObjectIndex());
        m_KeptTimer.m_Value = milliseconds;
    }
}

} // namespace qf::app
