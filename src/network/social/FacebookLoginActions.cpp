// The explicit login and logout actions.
#include "network/social/FacebookLoginActions.h"

#include "game/IAppEngine.h"
#include "network/live/LiveOnlineManager.h"
#include "network/live/LoginManager.h"
#include "network/social/FacebookLoginHelper.h"

namespace qf::app {

// Runs the login and logout actions through the installed manager's login helper. Each action
// hands the helper a continuation that holds a reference to the action and finishes it. Without a
// helper, login halts with an error while logout simply finishes.
FacebookLoginHelper* GetFacebookHelper()
{
    LiveOnlineManager* manager = LiveOnlineManager::GetInstalled();
    return manager ? &manager->GetLoginManager().GetFacebookHelper() : nullptr;
}

void FacebookLoginAction::Run()
{
    FacebookLoginHelper* helper = GetFacebookHelper();
    if (!helper) {
        HaltWithError(OnlineAction_Error_LoginFailed, "No Facebook helper");
        return;
    }
    helper->SetEnabled(true);
    // Must precede Login, which reads the flag while it builds its queue and then starts an
    // authorisation instead of only checking the saved token.
    helper->ForceAuthoriseOnNextRun();
    Ref<OnlineAction> self(this);
    helper->Login(this, [self] {
        if (IAppEngine* engine = IAppEngine::GetCanvas())
            engine->SaveWhenSafe();
        self->Finish();
    });
}

void FacebookLogoutAction::Run()
{
    FacebookLoginHelper* helper = GetFacebookHelper();
    if (!helper) {
        Finish();
        return;
    }
    Ref<OnlineAction> self(this);
    helper->Logout(this, [self] { self->Finish(); });
}

} // namespace qf::app
