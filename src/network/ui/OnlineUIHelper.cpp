// The online action screens' reaction to each change of the current action.
#include "network/ui/OnlineUIHelper.h"

#include "game/IGameApplication.h"
#include "network/live/LiveOnlineManager.h"
#include "network/ui/AccountManagerLayer.h"
#include "network/ui/OnlineUIUtils.h"
#include "network/ui/SocialNotification.h"
#include "notifications/ui/GameLayer.h"
#include "notifications/ui/NotificationDirector.h"
#include "toolkit/UILayoutFactory.h"
#include "zorb/LogTelemetry.h"

#include <cstring>

namespace qf::app {

namespace {

// Decides whether the connecting notice offers a cancel button. An upload falls to the default, so
// it is shown without one.
bool CanBeCancelledWhileRunning(OnlineAction_Type type)
{
    switch (type) {
    case OnlineAction_Type_FacebookLogin:
    case OnlineAction_Type_FacebookLogout:
    case OnlineAction_Type_CheckSave:
    case OnlineAction_Type_DownloadSave:
    case OnlineAction_Type_UpdateLeaderboard:
        return true;
    default:
        return false;
    }
}

} // namespace

OnlineUIHelper::OnlineUIHelper() = default;

OnlineUIHelper::~OnlineUIHelper() = default;

void OnlineUIHelper::OnUpdate(const Timestep& /*timestep*/)
{
    OnUpdate();
}

// Acts on changes only. While the snapshot stays equal nothing is rebuilt, so a halted action gets
// one prompt and not one per frame.
void OnlineUIHelper::OnUpdate()
{
    if (TakeOnlineUISnapshot() != m_LastSnapshot)
        SetupNotification();
}

void OnlineUIHelper::SetupNotification()
{
    LiveOnlineManager* manager = LiveOnlineManager::GetInstalled();
    // Stored before any branch, because the notices built below read m_LastSnapshot and the next
    // update compares against it.
    m_LastSnapshot = TakeOnlineUISnapshot();
    // The notice on record belongs to an earlier action. Letting go of it here keeps it from
    // holding back the new action's callback in the branch for ended actions; the director's own
    // queue is not touched.
    if (m_LastSnapshot.m_Action.get() != m_DisplayedAction.get()) {
        m_DisplayedAction = nullptr;
        m_DisplayedNotification.reset();
    }
    OnlineAction* action = m_LastSnapshot.m_Action.get();
    if (!action || !manager)
        return;
    if (m_LastSnapshot.HasEnded()) {
        // A notice on screen hands over the callback when it closes.
        if (!m_DisplayedNotification)
            manager->InvokeActionCallback(action);
        return;
    }
    if (m_LastSnapshot.m_Mode == OnlineAction_InteractionMode_Interactive) {
        // A notice that was about to close can still fit the new state. After an automatic retry
        // the action runs again without an error, so the connecting notice stays up instead of
        // being replaced by a twin.
        if (m_DisplayedNotification && m_DisplayedNotification->CancelCloseIfSnapshotsMatch(m_LastSnapshot))
            return;
        if (m_LastSnapshot.m_Error != OnlineAction_Error_None)
            SetupErrorPrompt();
        else
            SetupDialogRunning();
        return;
    }
    // A background action has no notice through which the player could answer, so an error cancels
    // it and its callback runs at once. Without an error it simply runs on.
    if (m_LastSnapshot.m_Error != OnlineAction_Error_None)
        manager->CancelAndInvokeCallback(action);
}

void OnlineUIHelper::SetupDialogRunning()
{
    const std::shared_ptr<SocialNotification> notice = CreateNotification("social_connecting");
    if (!notice)
        return;
    // The action is read without a check: SetupNotification calls this only after it has found
    // one.
    if (CanBeCancelledWhileRunning(m_LastSnapshot.m_Action->GetType()))
        notice->EnableCancelButton();
    notice->SetMessage(Symbol("STRING_ONLINE_MSG_ACTION_CONNECTING"));
    notice->SetMinimumDisplayTime(kMinimumConnectingSeconds);
    notice->SetHoldOpen(true);
    DeployNotification(notice);
}

void OnlineUIHelper::SetupErrorPrompt()
{
    OnlineAction* action = m_LastSnapshot.m_Action.get();
    LiveOnlineManager* manager = LiveOnlineManager::GetInstalled();
    if (!action || !manager)
        return;
    switch (m_LastSnapshot.m_Error) {
    case OnlineAction_Error_None:
        return;
    case OnlineAction_Error_Disabled:
        SetupErrorPromptDisabled();
        return;
    // Another attempt with the same login would not help, so these errors lead to the account
    // screen. They return before the telemetry below, as the disabled case does.
    case OnlineAction_Error_LoginFailed:
    case OnlineAction_Error_LoginInvalid:
    case OnlineAction_Error_LoginNotTrusted:
    case OnlineAction_Error_InsufficientPermission:
        SetupErrorPromptAccounts();
        return;
    case OnlineAction_Error_AmazonForbidden: {
        const OnlineAction_Type type = action->GetType();
        // The refused addresses came from the cache: fetched afresh once,
        // without a prompt.
        if ((type == OnlineAction_Type_CheckSave || type == OnlineAction_Type_DownloadSave) &&
            !manager->GetSavegameUrlsHelper().WasRefreshed()) {
            // WasRefreshed limits this to one automatic attempt: a refusal after the refresh
            // breaks out to the retry prompt. An upload goes to the prompt on its first refusal.
            manager->RetryWithNewSavegameUrls(action);
            // The retry has changed the action's state, so a new snapshot is taken at once.
            // Otherwise m_LastSnapshot would keep the error until the next update.
            SetupNotification();
            return;
        }
        break;
    }
    default:
        break;
    }
    // Only errors that end in the retry prompt are sent; every other path has returned by now.
    zorb::LogTelemetry(kErrorTelemetryEvent, kErrorTelemetryKey, ErrorTelemetryText(m_LastSnapshot.m_Error), 0,
                       std::wstring());
    SetupErrorPromptRetryOrCancel(GetErrorMessageId(m_LastSnapshot.m_Error, action->GetLoginType(), false));
}

void OnlineUIHelper::SetupErrorPromptRetryOrCancel(const Symbol& messageId)
{
    const std::shared_ptr<SocialNotification> notice = CreateNotification("social_error");
    if (!notice)
        return;
    notice->SetMessage(messageId);
    notice->EnableBackButton();
    // The button holds its own reference, so a click retries the action this prompt was made for,
    // even if m_LastSnapshot has moved on. The manager is looked up at the click because it may be
    // gone by then.
    const Ref<OnlineAction> action = m_LastSnapshot.m_Action;
    notice->ShowOtherButton(Symbol("STRING_ONLINE_BTN_RETRY"), [action] {
        if (LiveOnlineManager* manager = LiveOnlineManager::GetInstalled())
            manager->Retry(action.get());
    });
    DeployNotification(notice);
}

void OnlineUIHelper::SetupErrorPromptAccounts()
{
    const std::shared_ptr<SocialNotification> notice = CreateNotification("social_error");
    if (!notice)
        return;
    notice->SetMessage(GetErrorMessageId(m_LastSnapshot.m_Error, m_LastSnapshot.m_Action->GetLoginType(), false));
    notice->EnableBackButton();
    notice->ShowOtherButton(Symbol("STRING_BTN_ACCOUNTS"), [] { OpenAccountScreen(); });
    DeployNotification(notice);
}

void OnlineUIHelper::SetupErrorPromptDisabled()
{
    const std::shared_ptr<SocialNotification> notice = CreateNotification("social_error_prompt");
    if (!notice)
        return;
    notice->SetMessage(GetDisabledMessageId(m_LastSnapshot.m_Action->GetType()));
    notice->ShowOtherButton([] { OpenAccountScreen(); });
    notice->EnableCancelButton();
    DeployNotification(notice);
}

void OnlineUIHelper::OpenAccountScreen()
{
    GameLayer* game = GameLayer::GetInstance();
    // The cast gives null when another kind of menu is active, and a new account screen is then
    // opened. One that is already open is reused instead of stacking a second.
    const std::shared_ptr<AccountManagerLayer> open =
        game ? std::dynamic_pointer_cast<AccountManagerLayer>(game->GetActiveMenuLayer()) : nullptr;
    if (open) {
        open->SetupContinuedErrorHandler();
        return;
    }
    if (const std::shared_ptr<AccountManagerLayer> layer = AccountManagerLayer::ShowAccountManager())
        layer->SetupNewErrorHandler();
}

std::shared_ptr<SocialNotification> OnlineUIHelper::CreateNotification(const char* layout)
{
    const std::shared_ptr<SocialNotification> notice =
        UILayoutFactory::CreateLayoutOfType<SocialNotification>(CString(layout));
    // The callers return on null without deploying, which leaves the notice on record as it was.
    if (!notice)
        return nullptr;
    notice->Init();
    notice->SetSnapshot(m_LastSnapshot);
    if (m_LastSnapshot.m_Action)
        notice->SetHeader(GetActionHeader(m_LastSnapshot.m_Action->GetType()));
    return notice;
}

void OnlineUIHelper::DeployNotification(const std::shared_ptr<SocialNotification>& notice)
{
    IGameApplication* application = GetApplication();
    if (NotificationDirector* director = application ? application->GetNotificationDirector().get() : nullptr)
        director->AddNotification(notice);
    // The action is recorded together with its notice, so the next SetupNotification can tell
    // whether the notice still belongs to the current action.
    m_DisplayedAction = notice->GetSnapshot().m_Action;
    m_DisplayedNotification = notice;
}

// Keeps the end of the name, where the errors differ. "OnlineAction_Error_Unknown" has 26
// characters, so the first 6 are erased and "Action_Error_Unknown" is left. A null name gives an
// empty text.
std::wstring OnlineUIHelper::ErrorTelemetryText(OnlineAction_Error error)
{
    const char* name = OnlineAction_Error_ToCString(error);
    std::wstring text;
    for (const char* c = name ? name : ""; *c != '\0'; ++c)
        text.push_back(wchar_t(static_cast<unsigned char>(*c)));
    if (text.size() > kErrorTelemetryLength)
        text.erase(0, text.size() - kErrorTelemetryLength);
    return text;
}

} // namespace qf::app
