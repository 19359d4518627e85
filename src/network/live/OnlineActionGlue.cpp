// The social network's failures as the action's errors.
#include "network/live/OnlineActionGlue.h"

#include "facebook/Facebook.h"

namespace qf::app {

void HandleFacebookError(OnlineAction* action, int32_t error)
{
    LiveOnlineManager* manager = LiveOnlineManager::GetInstalled();
    if (!manager)
        return;
    switch (error) {
    case facebook::Error_TokenInvalid:
        manager->HaltWithError(action, OnlineAction_Error_LoginInvalid, "HandleFacebookError Error_TokenInvalid");
        break;
    case facebook::Error_PermissionDenied:
        manager->HaltWithError(action, OnlineAction_Error_InsufficientPermission,
                               "HandleFacebookError Error_PermissionDenied");
        break;
    case facebook::Error_UserCancelled:
        manager->Cancel(action);
        break;
    case 0:
    case 3:
    case facebook::Error_LoginIncomplete:
    case facebook::Error_GeneralError:
        manager->HaltWithError(action, OnlineAction_Error_FacebookFailed,
                               "future->m_Error = ??? in HandleFacebookError");
        break;
    default:
        // Codes the module does not give: nothing is known to act on.
        break;
    }
}

} // namespace qf::app
