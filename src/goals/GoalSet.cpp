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
        if (int(next->m_SequenceTrigger) != 0 && !Triggers::Get().IsTriggered(next->m_SequenceTrigger, Triggers::s_empty))
            break;
        count += next->m_GoalCount;
    }
    return count;
}

} // namespace qf::app
