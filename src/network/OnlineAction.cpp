// The action's own half of its life: the texts of its enums, its callback
// step and the self reference that keeps it alive while a callback waits.
#include "network/OnlineAction.h"

#include "network/OnlineManager.h"

#include <utility>

namespace qf::app {

const char* OnlineAction_Type_ToCString(int32_t type)
{
    // Value 1's text is spelled as the service's logs have always had it.
    static const char* const kNames[] = {
        "OnlineAction_Type_None",
        "OnlineAction_Type_FacenpplLogin",
        "OnlineAction_Type_FacebookLogout",
        "OnlineAction_Type_CheckSave",
        "OnlineAction_Type_UploadSave",
        "OnlineAction_Type_DownloadSave",
        "OnlineAction_Type_UpdateLeaderboard",
        "OnlineAction_Type_UploadScreenshot",
        "OnlineAction_Type_Tweet",
        "OnlineAction_Type_FacebookPost",
        "OnlineAction_Type_SendFacebookInvite",
        "OnlineAction_Type_SyncAchievements",
    };
    if (type < 0 || type >= int32_t(sizeof(kNames) / sizeof(kNames[0])))
        return "Unrecognized OnlineAction_Type!";
    return kNames[type];
}

const char* OnlineAction_Error_ToCString(int32_t error)
{
    static const char* const kNames[] = {
        "OnlineAction_Error_None",
        "OnlineAction_Error_Disabled",
        "OnlineAction_Error_LoginFailed",
        "OnlineAction_Error_LoginInvalid",
        "OnlineAction_Error_LoginNotTrusted",
        "OnlineAction_Error_InsufficientPermission",
        "OnlineAction_Error_FileTransferCorrupt",
        "OnlineAction_Error_DatabaseInvalid",
        "OnlineAction_Error_NimboxConnectionFailed",
        "OnlineAction_Error_AmazonConnectionFailed",
        "OnlineAction_Error_AmazonForbidden",
        "OnlineAction_Error_FacebookFailed",
        "OnlineAction_Error_TwitterFailed",
        "OnlineAction_Error_Unknown_Cloud",
        "OnlineAction_Error_Unknown",
    };
    if (error < 0 || error >= int32_t(sizeof(kNames) / sizeof(kNames[0])))
        return "Unrecognized OnlineAction_Error!";
    return kNames[error];
}

const OnlineActionCallback& NoOpOnlineActionCallback()
{
    // Empty, so that a background action bound with it can be joined or
    // cancelled by a later request.
    static const OnlineActionCallback s_NoOp;
    return s_NoOp;
}

void OnlineAction::Finish()
{
    OnlineManager::GetInstance().Finish(this);
}

void OnlineAction::HaltWithError(OnlineAction_Error error, const char* message)
{
    OnlineManager::GetInstance().HaltWithError(this, error, message);
}

void OnlineAction::Cancel()
{
    if (HasEnded())
        return;
    OnlineManager::GetInstance().Cancel(this);
}

void OnlineAction::SetCallback(OnlineActionCallback callback)
{
    m_Callback = std::move(callback);
    if (m_SelfReferenceHeld || m_CallbackInvoked)
        return;
    AddRef();
    m_SelfReferenceHeld = true;
}

void OnlineAction::InvokeCallback()
{
    if (m_CallbackInvoked)
        return;
    m_CallbackInvoked = true;
    // Moved out first: the callback may set another, or drop the last
    // outside reference.
    OnlineActionCallback callback = std::move(m_Callback);
    m_Callback = nullptr;
    if (callback)
        callback(*this);
    if (m_SelfReferenceHeld) {
        m_SelfReferenceHeld = false;
        // May delete this action: nothing touches it afterwards.
        Release();
    }
}

void OnlineAction::Abandon()
{
    m_Callback = nullptr;
    if (m_SelfReferenceHeld) {
        m_SelfReferenceHeld = false;
        Release();
    }
}

} // namespace qf::app
