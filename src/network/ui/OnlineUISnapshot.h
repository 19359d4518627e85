// What the online screens watch of the current online action: compared each
// frame, a change is what makes them show, replace or close a notice.
#pragma once

#include "network/OnlineAction.h"
#include "qf/RefCounted.h"

namespace qf::app {

struct OnlineUISnapshot {
    Ref<OnlineAction> m_Action;
    // The action's state is not Halted.
    bool m_NotHalted = false;
    OnlineAction_Result m_Result = OnlineAction_Result_None;
    OnlineAction_Error m_Error = OnlineAction_Error_None;
    OnlineAction_InteractionMode m_Mode = OnlineAction_InteractionMode_Background;

    // The action has ended: succeeded or cancelled.
    bool HasEnded() const
    {
        return m_Result == OnlineAction_Result_Succeeded || m_Result == OnlineAction_Result_Cancelled;
    }
    // The action by identity, the rest by value.
    bool operator==(const OnlineUISnapshot& other) const;
    bool operator!=(const OnlineUISnapshot& other) const { return !(*this == other); }
};

// The live manager's current action now; all empty without one (or without
// a live manager).
OnlineUISnapshot TakeOnlineUISnapshot();

} // namespace qf::app
