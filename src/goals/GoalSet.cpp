// The length of a goal-set sequence.
#include "goals/GoalSet.h"

#include "data/Triggers.h"

#include <unordered_set>

namespace qf::app {

int GoalSet::GetSequenceCount() const
{
    int count = m_GoalCount;
    std::unordered_set<const GoalSet*> counted{ this };
    for (const GoalSet* next = m_NextSet; next && counted.insert(next).second; next = next->m_NextSet) {
        const Symbol& trigger = next->m_SequenceTrigger;
        if (int(trigger) != 0 && !Triggers::Get().IsTriggered(trigger, Triggers::s_empty))
            break;
        count += next->m_GoalCount;
    }
    return count;
}

} // namespace qf::app
