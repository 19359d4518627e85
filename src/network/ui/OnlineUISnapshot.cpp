// The snapshot of the live manager's current action.
#include "network/ui/OnlineUISnapshot.h"

#include "network/live/LiveOnlineManager.h"

namespace qf::app {

bool OnlineUISnapshot::operator==(const OnlineUISnapshot& other) const
{
    // Actions are compared by address, so a new action in the same state still counts as a change.
    // Each snapshot holds a reference, which keeps an old action's address from being reused while
    // the two are compared.
    return m_Action.get() == other.m_Action.get() && m_NotHalted == other.m_NotHalted &&
           m_Result == other.m_Result && m_Error == other.m_Error && m_Mode == other.m_Mode;
}

OnlineUISnapshot TakeOnlineUISnapshot()
{
    OnlineUISnapshot snapshot;
    LiveOnlineManager* manager = LiveOnlineManager::GetInstalled();
    OnlineAction* action = manager ? manager->GetAction().get() : nullptr;
    // Two empty snapshots are equal, so idle frames trigger nothing.
    if (!action)
        return snapshot;
    snapshot.m_Action = action;
    snapshot.m_NotHalted = action->GetState() != OnlineAction_State_Halted;
    snapshot.m_Result = action->GetResult();
    snapshot.m_Error = action->GetError();
    snapshot.m_Mode = action->GetInteractionMode();
    return snapshot;
}

} // namespace qf::app
