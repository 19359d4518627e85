// The length of a goal-set sequence.
#include "goals/GoalSet.h"

#include "data/Triggers.h"

#include <unordered_set>

namespace qf::app {

namespace {

bool WaitsForTrigger(const GoalSet& set)
{
    const Symbol& trigger = set.m_SequenceTrigger;
    return int(trigger) != 0 && !Triggers::Get().IsTriggered(trigger, Triggers::s_empty);
}

// The goal counts of `first` and the sets after it, up to the first that
// waits for its sequence trigger; a set already counted ends the chain.
int CountFrom(const GoalSet* first, std::unordered_set<const GoalSet*>& counted)
{
    int count = 0;
    for (const GoalSet* set = first; set && counted.insert(set).second; set = set->m_NextSet) {
        if (WaitsForTrigger(*set))
            break;
        count += set->m_GoalCount;
    }
    return count;
}

} // namespace

int GoalSet::GetSequenceCount() const
{
    // The starting set's own sequence trigger is not consulted.
    std::unordered_set<const GoalSet*> counted{ this };
    return m_GoalCount + CountFrom(m_NextSet, counted);
}

int GoalSet::GetSequenceCountInternal() const
{
    std::unordered_set<const GoalSet*> counted;
    return CountFrom(this, counted);
}

bool GoalSet::IsBonusTime() const
{
    return Triggers::Get().IsTriggered(m_BonusTrigger, Triggers::s_empty);
}

} // namespace qf::app
