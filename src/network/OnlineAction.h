// One operation against a network service on the player's behalf (a login,
// a cloud save transfer, a post): its type, the login it needs, its state,
// result and error, and the one completion callback that callers test the
// result in. The online manager runs such actions one at a time.
#pragma once

#include "qf/RefCounted.h"

#include <cstdint>
#include <functional>

namespace qf::app {

enum OnlineAction_Type : int32_t {
    OnlineAction_Type_None = 0,
    OnlineAction_Type_FacebookLogin = 1,
    OnlineAction_Type_FacebookLogout = 2,
    OnlineAction_Type_CheckSave = 3,
    OnlineAction_Type_UploadSave = 4,
    OnlineAction_Type_DownloadSave = 5,
    OnlineAction_Type_UpdateLeaderboard = 6,
    OnlineAction_Type_UploadScreenshot = 7,
    OnlineAction_Type_Tweet = 8,
    OnlineAction_Type_FacebookPost = 9,
    OnlineAction_Type_SendFacebookInvite = 10,
    OnlineAction_Type_SyncAchievements = 11,
};

enum OnlineAction_Error : int32_t {
    OnlineAction_Error_None = 0,
    OnlineAction_Error_Disabled = 1,
    OnlineAction_Error_LoginFailed = 2,
    OnlineAction_Error_LoginInvalid = 3,
    OnlineAction_Error_LoginNotTrusted = 4,
    OnlineAction_Error_InsufficientPermission = 5,
    OnlineAction_Error_FileTransferCorrupt = 6,
    OnlineAction_Error_DatabaseInvalid = 7,
    OnlineAction_Error_NimboxConnectionFailed = 8,
    OnlineAction_Error_AmazonConnectionFailed = 9,
    OnlineAction_Error_AmazonForbidden = 10,
    OnlineAction_Error_FacebookFailed = 11,
    OnlineAction_Error_TwitterFailed = 12,
    OnlineAction_Error_Unknown_Cloud = 13,
    OnlineAction_Error_Unknown = 14,
};

// The kind of login an action needs; Any is satisfied by every login helper.
enum OnlineAction_LoginType : int32_t {
    OnlineAction_LoginType_None = 0,
    OnlineAction_LoginType_Any = 1,
    OnlineAction_LoginType_Facebook = 2,
    OnlineAction_LoginType_GameCenter = 3,
};

// How an action may interact with the player: Background runs it unseen and
// an error cancels it; Interactive shows its progress and its errors. The
// short names are the ones the goals' reports were written with.
enum OnlineAction_InteractionMode : int32_t {
    OnlineAction_InteractionMode_Background = 0,
    OnlineAction_InteractionMode_Interactive = 1,
    OnlineAction_Background = OnlineAction_InteractionMode_Background,
    OnlineAction_Interactive = OnlineAction_InteractionMode_Interactive,
};

// 3 is never assigned; every test for an ended action takes 3 and Done alike.
enum OnlineAction_State : int32_t {
    OnlineAction_State_Idle = 0,
    OnlineAction_State_Running = 1,
    OnlineAction_State_Halted = 2,
    OnlineAction_State_Done = 4,
};

enum OnlineAction_Result : int32_t {
    OnlineAction_Result_None = 0,
    OnlineAction_Result_Succeeded = 1,
    OnlineAction_Result_Cancelled = 2,
};

const char* OnlineAction_Type_ToCString(int32_t type);
const char* OnlineAction_Error_ToCString(int32_t error);

class OnlineAction;
// Called once with the ended action; callers test its result.
using OnlineActionCallback = std::function<void(OnlineAction&)>;

// The shared empty callback of actions nobody waits for.
const OnlineActionCallback& NoOpOnlineActionCallback();

class OnlineAction : public RefCounted {
public:
    OnlineAction(OnlineAction_Type type, OnlineAction_LoginType loginType) : m_Type(type), m_LoginType(loginType) {}
    ~OnlineAction() override = default;

    // Starts the action's first step.
    virtual void Run() = 0;
    // Starts again after a halt.
    virtual void Retry() = 0;
    virtual void OnCancel() {}
    virtual void OnNetworkDisconnected() {}
    // Whether the game may save while this action is current or suspended.
    virtual bool CanSaveNow() const { return false; }

    OnlineAction_Type GetType() const { return m_Type; }
    OnlineAction_LoginType GetLoginType() const { return m_LoginType; }
    OnlineAction_State GetState() const { return m_State; }
    OnlineAction_Result GetResult() const { return m_Result; }
    OnlineAction_Error GetError() const { return m_Error; }
    OnlineAction_InteractionMode GetInteractionMode() const { return m_Mode; }
    bool HasCallback() const { return static_cast<bool>(m_Callback); }
    bool IsCallbackInvoked() const { return m_CallbackInvoked; }
    bool HoldsSelfReference() const { return m_SelfReferenceHeld; }
    // State 3 or Done.
    bool HasEnded() const { return m_State == 3 || m_State == OnlineAction_State_Done; }

    // The manager's transitions set these.
    void SetState(OnlineAction_State state) { m_State = state; }
    void SetResult(OnlineAction_Result result) { m_Result = result; }
    void SetError(OnlineAction_Error error) { m_Error = error; }
    void SetInteractionMode(OnlineAction_InteractionMode mode) { m_Mode = mode; }

    // Forward to the online manager with this action.
    void Finish();
    void HaltWithError(OnlineAction_Error error, const char* message);
    // Nothing once the action has ended.
    void Cancel();

    // Replaces the callback; the action then keeps itself alive until its
    // callback step has run, so that it outlives every other owner.
    void SetCallback(OnlineActionCallback callback);
    // Once only: runs the callback (if any) with this action, clears it and
    // lets go of the self reference, which may delete the action.
    void InvokeCallback();
    // For a manager going away with the action unfinished: the callback will
    // never run (what it would call may be gone), so it is dropped with the
    // self reference, which may delete the action.
    void Abandon();

private:
    const OnlineAction_Type m_Type;
    const OnlineAction_LoginType m_LoginType;
    OnlineAction_State m_State = OnlineAction_State_Idle;
    OnlineAction_Result m_Result = OnlineAction_Result_None;
    OnlineAction_Error m_Error = OnlineAction_Error_None;
    OnlineAction_InteractionMode m_Mode = OnlineAction_InteractionMode_Interactive;
    OnlineActionCallback m_Callback;
    bool m_CallbackInvoked = false;
    bool m_SelfReferenceHeld = false;
};

} // namespace qf::app
