// The SDK's side of the app going to the background and coming back.
#include "zorb/wire/RequestEngine.h"

#include "zorb/core/AdTracking.h"
#include "zorb/core/CRAppStart.h"
#include "zorb/core/ChainedRequest.h"
#include "zorb/core/ContentRequests.h"
#include "zorb/core/CoreController.h"
#include "zorb/core/CoreRoutines.h"
#include "zorb/core/CoreUserInfo.h"
#include "zorb/core/DeviceIdentity.h"
#include "zorb/core/FlatRequests.h"
#include "zorb/core/Preferences.h"
#include "zorb/core/RequestBookkeeping.h"
#include "zorb/core/SdkStartUp.h"
#include "zorb/core/TelemetryEvents.h"
#include "zorb/core/TelemetryRecording.h"
#include "zorb/core/ZorbSocial.h"
#include "zorb/core/ZorbStore.h"
#include "zorb/wire/DirectorAnswer.h"

#include "qf/MainThreadQueue.h"

#include <ctime>

namespace zorb {

namespace {

// The configuration older than this is asked for again on coming back.
constexpr double kRefreshAfterSeconds = 300;
constexpr int kLastEventKeyType = 15;

double Today()
{
    return static_cast<double>(std::time(nullptr));
}

// The background's session end is recorded as the first 20000 of the
// session, so that coming back can find it again.
void ResetSessionEndCounter()
{
    CoreUserInfo& info = mtxUserInfo();
    if (info.m_EventsCounter.IsDictionary() && info.m_TrackingData.IsDictionary())
        info.m_EventsCounter.SetText("20000", "0");
}

} // namespace

void RequestEngine::SendZORBIntoBackground()
{
    // The open store screens first: a download or restore they wait for is
    // cancelled by them, marked so that its error answer reloads nothing.
    ZorbStore().MTXStore_EnterBackground();
    // Outcomes first: the request cancels below would otherwise end the
    // chains that issued them without a word to their callers.
    if (ChainedRequestManager::HasInstance())
        ChainedRequestManager::getInstance().cancelAllChainedRequestsWithErrorEvents();
    CancelEveryRequestButTheAutoLogin();
    PRINT_LOG("Saving No UDID switches");
    SaveUseUdid();
    SaveUseMacAddress();
    ResetSessionEndCounter();
    LogVNServer(20003, kLastEventKeyType, std::to_string(lastEventTypeId()), 0, std::string(), Today());
    LogVNServer(20000, kLastEventKeyType, std::string(), 0, std::string(), Today());
    PRINT_LOG("Saving Products Data");
    ZorbStore().SaveProductsData();
    ZorbStore().MTXPVQ_EnterBackground();
    SetIsLoggingIn(false);
    AdTracking::sharedInstance().saveAdEvents();
    coreGlobals().bAppMinimized = true;
    ChainedRequestManager::destroyInstance();
    ClearRateLimitTimers();
}

void RequestEngine::BringZORBIntoForeground()
{
    AdTracking::sharedInstance().trackAppResume("Resume");
    CheckMTXController();
    CoreController& controller = CoreController::Get();
    const std::optional<double> answered = LastDirectionAnswerTime();
    const bool stale = !answered || qf::MainThreadQueue::Get().Now() - *answered >= kRefreshAfterSeconds;
    if ((mtxUserInfo().m_iHWID < 1 || stale) && !controller.isHWIDReqInQ())
        AppStartServerRefresh();
    if (ZorbSocial().MTXKOTAN_IsStarted()) {
        PRINT_LOG("Entering foreground, AutoLogin Kotan.");
        AutoLogin();
    }
    // The background's session end, still in memory, goes with its step:
    // the length event recorded before it already tells how long play lasted.
    CoreUserInfo& info = mtxUserInfo();
    if (info.m_TrackingData.IsDictionary() &&
        info.m_TrackingData.Remove("20000-1-" + GetSessionId()) && stepNum() > 0)
        --stepNum();
    ResetSessionEndCounter();
    PRINT_LOG("Old MTX Session Id: " + GetSessionId());
    generateSession();
    stepNum() = 0;
    PRINT_LOG("New MTX Session Id: " + GetSessionId());
    LogVNServer(10004, 0, std::string(), 0, std::string(), Today());
    if (ZorbStore().MTXPVQ_IsMoreGamesShowing())
        ZorbStore().MTXPVQ_EnterForeground();
    controller.mFreeSpace = getFreeSpace();
    coreGlobals().bAppMinimized = false;
    ZorbStore().MTXStore_EnterForeground();
    // Back in the foreground, the purchases held meanwhile are recorded.
    ZorbStore().processUnfinishedTransactions();
}

} // namespace zorb
