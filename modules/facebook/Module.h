// What the module's own operations share: its client, permission sets,
// delegates, request queue and error handling. Not for the game's code.
#pragma once

#include "facebook/Facebook.h"
#include "facebook/FutureDelegate.h"

#include "qf/FutureQueue.h"

#include <rapidjson/document.h>

namespace qf::facebook {

IClient& GetFacebookObject();
PermissionManager& GetPermissions();
SessionDelegate& GetSessionDelegate();
RequestDelegate& GetRequestDelegate();
DialogDelegate& GetDialogDelegate();
FutureQueue& GetGameThreadQueue();

void AddRequest(FutureBase* future, FutureFunction submit);
void RequestFinished(FutureBase* future);
void RequestFailed(FutureBase* future);

// Categorises the error into the future's m_Error and fails the running
// request; every category but a permission failure ends the session.
void HandleError(const ClientError* error, FutureBase* future);
void SetErrorState(const ClientError* error, ResultInfo* info);
Error CategoriseError(const ClientError* error);

// "id" (text or number), "name", "first_name", "installed"; missing or
// mistyped entries give the defaults.
void SetupUserFromDictionary(FacebookUser& user, const rapidjson::Value& dictionary);
bool IsNull(const rapidjson::Value* value);

} // namespace qf::facebook
