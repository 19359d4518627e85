// One kind of goal in the save ("goal_data" for the main goals,
// "parallel_goal_data" for the parallel ones): the active-goal slots, the
// order of the goals still to come and the countdown to the next one.
#pragma once

#include "savegame/GoalIdArray.h"
#include "savegame/SaveFieldPlace.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/FieldPlaces.h"
#include "qf/serialization/Object.h"
#include "symbols/ZebSymbol.h"

#include <cstdint>
#include <vector>

namespace qf::app {

class SimpleGoalList {
public:
    // A list over nothing: no slots, no order.
    SimpleGoalList() = default;
    // Takes the handles on `goalData` and its "goal_list" of slots.
    explicit SimpleGoalList(const serialization::Object& goalData);

    // Whether a slot is free (its "goalid" is empty).
    bool CanAddActiveGoal() const;
    // The slot's goal; empty for a free slot and outside the slots.
    Symbol GetActiveGoalAtSlot(int32_t slot) const;
    // Puts the goal into the first free slot; with none free the last slot's
    // goal is overwritten. A list without slots takes nothing.
    void AddActiveGoal(const Symbol& goal, int32_t state);
    // Frees every slot that holds the goal; a freed slot keeps its state.
    void ClearActiveGoal(const Symbol& goal);
    void ClearActiveGoalList();
    // The state of the first slot holding the goal; 0 when none does.
    int32_t GetStateForActiveGoal(const Symbol& goal) const;

    // Appends the ids of "goal_order" that the goal factory knows, in order.
    void GetGoalOrderList(GoalIdList& out) const;
    // Makes "goal_order" exactly these ids.
    void SaveGoalOrderList(const GoalIdList& order);
    // Stores a fresh order of the main goals (tutorial goals first), on
    // whichever list it is called.
    void NewGoalOrderList();

    // "next_goal_timer" in milliseconds; -1 when absent.
    int32_t GetNextGoalTimer() const;
    void SetNextGoalTimer(int32_t milliseconds);

    // Appends the index of the slots' array and of every slot object: the
    // objects that ForEach and GetActiveGoalAtSlot read.
    void AppendObjectsRead(std::vector<int>& objects) const;
    // The slots' array the list reads; -1 without one.
    int GetSlotsObject() const { return m_Slots.GetObjectIndex(); }
    // Calls `visitor` with the goal of every slot in order, free slots with
    // the empty symbol.
    template <class Visitor>
    void ForEach(Visitor&& visitor) const
    {
        const int count = m_Slots.Size();
        for (int slot = 0; slot < count; ++slot)
            visitor(GetActiveGoalAtSlot(slot));
    }

private:
    // The position of the first slot holding the goal; -1 when none does.
    int FindSlot(const Symbol& goal) const;
    // Writes `goal` into the slot, made when the element holds none.
    void WriteSlot(int slot, const Symbol& goal);
    // The slot element's "goalid", as Get<Symbol> reads it.
    Symbol ReadSlotGoal(const serialization::Object& slot) const;
    // Every slot's goal in order, read again when the slots' array or a
    // slot's object has been written since the last read.
    const std::vector<Symbol>& SlotGoals() const;

    serialization::Object m_GoalData;
    serialization::Array m_Slots;
    // The goal keeper reads and writes the timer on every game second.
    mutable SaveFieldPlace m_TimerPlace { "next_goal_timer" };
    // The goal keeper looks for a free slot and reads the first slot's goal
    // on every game second: each stored id's symbol is made once.
    mutable serialization::FieldPlaces m_SlotPlaces { GoalIdArray::kIdKey };
    // SlotGoals' answer with the objects it read (the slots' array, then
    // each slot's object) and the highest of their write stamps: stamps are
    // handed out rising, so any write of one of them raises the highest.
    struct KeptSlots {
        const serialization::Database* m_Database = nullptr;
        int m_Array = -1;
        std::vector<int> m_Objects;
        uint64_t m_HighestStamp = 0;
        std::vector<Symbol> m_Goals;
    };
    mutable KeptSlots m_KeptSlots;
    // The timer as last set, with the goal data's write stamp after the set:
    // while the stamp holds the field still holds exactly that value with
    // its own type, so the keeper's read and its set of the same value on
    // an idle second touch no entry. Kept only where the set knew the field
    // held the value with its own type.
    struct KeptTimer {
        const serialization::Database* m_Database = nullptr;
        uint64_t m_Stamp = 0;
        int32_t m_Value = 0;
    };
    bool TimerKept() const;
    KeptTimer m_KeptTimer;
};

} // namespace qf::app
