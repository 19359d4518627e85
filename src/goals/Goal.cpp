// The goal's values kept in its extra object.
#include "goals/Goal.h"

#include "goals/GoalSet.h"

namespace qf::app {

int32_t Goal::GetVersion() const
{
    return m_Extra.Get<int32_t>("version", 1);
}

int32_t Goal::GetGoalAmount() const
{
    return m_Extra.Get<int32_t>("amount_int", 0);
}

CString Goal::GetLayoutNew() const
{
    // Only a null set selects the default name: a set whose own layout is empty yields that empty
    // string.
    return m_GoalSet ? m_GoalSet->m_LayoutNew : CString("hud_goals_main_new");
}

CString Goal::GetLayoutCompleted() const
{
    return m_GoalSet ? m_GoalSet->m_LayoutComplete : CString("hud_goals_main_complete");
}

Symbol Goal::GetZebSpecificType() const
{
    // An extra without this key gives the empty symbol, which converts to 0.
    return m_Extra.Get<Symbol>("zeb_required", Symbol());
}

} // namespace qf::app
