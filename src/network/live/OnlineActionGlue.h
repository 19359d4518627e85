// The completions of an action's asynchronous requests: each glue function
// returns the callback a request is given. It drops the answer of an action
// that is no longer running, turns transport and service failures into the
// action's errors, and hands a success to the action's next step.
#pragma once

#include "network/live/LiveOnlineManager.h"
#include "network/nimbox/BulkRequest.h"
#include "network/nimbox/RequestResult.h"

#include <functional>

namespace qf::app {

namespace glue {

// Halts through the installed live manager (none in a process without one).
inline void Halt(OnlineAction* action, OnlineAction_Error error, const char* message)
{
    if (LiveOnlineManager* manager = LiveOnlineManager::GetInstalled())
        manager->HaltWithError(action, error, message);
}

inline bool Aborted(const OnlineAction* action)
{
    LiveOnlineManager* manager = LiveOnlineManager::GetInstalled();
    return !manager || manager->AbortCheck(action);
}

} // namespace glue

// For a storage transfer (T: s3::GetSavegameRequest or s3::PutSavegameRequest).
template <class T>
std::function<void(T*)> AmazonRequestCallback(const Ref<OnlineAction>& action, std::function<void(T*)> handler)
{
    return [action, handler = std::move(handler)](T* request) {
        if (glue::Aborted(action.get()))
            return;
        if (request->GetRequestResult() == T::ResultSuccess) {
            if (handler)
                handler(request);
        } else if (request->GetCurlError() != 0) {
            glue::Halt(action.get(), OnlineAction_Error_AmazonConnectionFailed,
                       "request->GetCurlError() != CURLE_OK in AmazonRequestCallbackImpl");
        } else if (request->GetResponseCode() == 403) {
            glue::Halt(action.get(), OnlineAction_Error_AmazonForbidden,
                       "request->GetResponseCode() == 403 in AmazonRequestCallbackImpl");
        } else {
            glue::Halt(action.get(), OnlineAction_Error_Unknown_Cloud,
                       "request->GetRequestResult() != ResultSuccess in AmazonRequestCallbackImpl");
        }
    };
}

// For one sub-request of a bulk request (T: a sub-request class).
template <class T>
std::function<void(T*)> NimboxSubRequestCallback(const Ref<OnlineAction>& action, std::function<void(T*)> handler)
{
    return [action, handler = std::move(handler)](T* request) {
        if (glue::Aborted(action.get()))
            return;
        const int32_t result = request->GetRequestResult();
        if (result != nimbox::RequestResult_Success) {
            if (LiveOnlineManager* manager = LiveOnlineManager::GetInstalled())
                manager->HaltWithNimboxError(action.get(), result, OnlineAction_Type_ToCString(action->GetType()));
            return;
        }
        if (handler)
            handler(request);
    };
}

// For a whole bulk request; the handler may be empty. Its sub-requests'
// callbacks have run before it when it succeeded; when it failed they have
// not, and the action halts here alone.
inline std::function<void(nimbox::BulkRequest*)>
NimboxBulkRequestCallback(const Ref<OnlineAction>& action, std::function<void(nimbox::BulkRequest*)> handler = {})
{
    return [action, handler = std::move(handler)](nimbox::BulkRequest* request) {
        if (glue::Aborted(action.get()))
            return;
        if (request->GetRequestResult() == nimbox::BulkRequest::ResultSuccess) {
            if (handler)
                handler(request);
        } else if (request->GetCurlError() != 0) {
            glue::Halt(action.get(), OnlineAction_Error_NimboxConnectionFailed,
                       "request->GetCurlError() != CURLE_OK in NimboxBulkRequestCallbackImpl");
        } else {
            glue::Halt(action.get(), OnlineAction_Error_Unknown_Cloud,
                       "request->GetRequestResult() != ResultSuccess && request->GetCurlError() == CURLE_OK in "
                       "NimboxBulkRequestCallbackImpl");
        }
    };
}

// A failed social network future's error (the module's Error codes).
void HandleFacebookError(OnlineAction* action, int32_t error);

} // namespace qf::app
