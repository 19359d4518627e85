// How an online action receives a future of the social network module: the
// handler runs only while the action still runs and the future finished; a
// failed future halts or cancels the action by its error, and the developer
// switch that corrupts the next answer halts it instead.
#pragma once

#include "network/OnlineAction.h"
#include "network/OnlineManager.h"
#include "network/live/OnlineActionGlue.h"

#include "qf/Future.h"

#include <functional>

namespace qf::app {

template <class T>
void FacebookCallbackImpl(OnlineAction* action, T* future, const std::function<void(T*)>& handler)
{
    OnlineManager& manager = OnlineManager::GetInstance();
    if (manager.AbortCheck(action))
        return;
    if (manager.GetDebugCorruptNextFacebook()) {
        manager.SetDebugCorruptNextFacebook(false);
        manager.HaltWithError(action, OnlineAction_Error_FacebookFailed, "Debug corrupt facebook");
    } else if (future->GetState() != FutureStateFinished) {
        HandleFacebookError(action, future->m_Error);
    } else if (handler) {
        handler(future);
    }
}

// The completion function to set on a future of type T.
template <class T>
std::function<void(T*)> FacebookCallback(const Ref<OnlineAction>& action, std::function<void(T*)> handler)
{
    return [action, handler = std::move(handler)](T* future) { FacebookCallbackImpl(action.get(), future, handler); };
}

} // namespace qf::app
