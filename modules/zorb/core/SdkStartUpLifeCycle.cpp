// The core's lazy start on first use, its timer, and its pause and resume
// while the game is interrupted. Everything here runs on the main thread.
#include "zorb/core/SdkStartUp.h"

#include "zorb/core/AdTracking.h"
#include "zorb/core/ChainedRequest.h"
#include "zorb/core/CoreController.h"
#include "zorb/core/CoreRoutines.h"
#include "zorb/core/CoreUserInfo.h"
#include "zorb/core/CRAppStart.h"
#include "zorb/core/Preferences.h"
#include "zorb/core/RequestBookkeeping.h"
#include "zorb/core/ServerAddresses.h"
#include "zorb/core/ISocialInfo.h"
#include "zorb/core/TelemetryEventStore.h"
#include "zorb/core/ZorbSocial.h"
#include "zorb/core/ZorbStore.h"

#include "qf/LogBuffer.h"
#include "qf/MainThreadQueue.h"
#include "qf/Platform.h"

#include <sys/utsname.h>

#include <cctype>
#include <cmath>
#include <memory>
#include <mutex>

namespace zorb {

namespace {

// Brings the core up once on first use, then keeps its timer, pause and resume going through one
// shared LifeCycle object. CheckMTXController is the gate: it runs StartCore a single time and
// records Started or Halted, which later calls consult. StartZORBTimer passes through that gate
// before it starts the timer and perhaps a log-in. PauseZORB leaves a flag that ResumeZORB uses to
// bring the message alert back. Halted lasts until ResetZORBStartUp.
constexpr const char* kSdkVersion = "4.5.9";

// Whatever the debug switch says: the game's log must tell why its SDK does
// nothing.
qf::log::LogBuffer s_HaltLog("zorb/error", nullptr, true, false);

enum class StartUp { NotStarted, Started, Halted };

struct LifeCycle {
    StartUp m_StartUp = StartUp::NotStarted;
    SdkStartUpState m_State;
    std::unique_ptr<ISocialInfo> mSocialInfo;
    // Guards the social info object's creation and release against readers
    // on other threads (the session key).
    std::mutex m_SocialInfoLock;
    int (*m_AutoLogin)() = nullptr;
    // Not owned: whoever installs an alert must set null here before the alert goes away.
    IZorbMessageAlert* m_Alert = nullptr;
};

LifeCycle& TheLifeCycle()
{
    static LifeCycle s_LifeCycle;
    return s_LifeCycle;
}

int StartAutoLogin()
{
    LifeCycle& life = TheLifeCycle();
    // Callers hand the 0 on as "no request started".
    if (!life.m_AutoLogin) {
        PRINT_LOG("AutoLogin is not available");
        return 0;
    }
    return life.m_AutoLogin();
}

std::string PlatformName()
{
    std::string name = GetHardwareVersion();
    // Spaces become underscores and letters lower case, so "Model X1" turns into "model_x1".
    for (char& c : name)
        c = c == ' ' ? '_' : char(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

// The SDK's own folders under the process's documents and caches roots,
// unless something (a test) named them already.
void NameSdkFolders()
{
    // Without a platform there is no root to build on, and the names stay empty.
    if (!GetPreferenceFolder(false).empty() || !qf::Platform::IsInitialized())
        return;
    const qf::Platform* platform = qf::Platform::GetPlatform();
    const qf::CString documents = platform->GetDocumentPath();
    const qf::CString caches = platform->GetCachePath();
    SetPreferenceFolders(std::string(documents.data(), documents.size()) + "/zorb",
                         std::string(caches.data(), caches.size()) + "/zorb");
}

// The first start: everything up to the point a malformed version stops it.
bool StartCore()
{
    NameSdkFolders();
    const SdkConfiguration configuration = ReadSdkConfiguration();
    // Applied before anything else starts, because later steps read it back: CheckSocialInfo takes
    // the game version from the applied configuration.
    ApplySdkConfiguration(configuration);

    CoreController& controller = CoreController::Get();
    controller.Start(configuration.m_DisableUDIDFlagCount);
    InstallTelemetryEventStore();
    InstallAdTracking();

    // Has to come before the log line below, which asks for the director's address, and before the
    // start-up chain sends requests.
    ResetServerAddresses(configuration.serverEnvironment);
    PRINT_LOG("ServerEnvironment: " + configuration.serverEnvironment + ", director " +
              GetServerBase(ZorbService::Director));

    PRINT_LOG(std::string("ZORB SDK Version: ") + kSdkVersion);
    PRINT_LOG(std::string("SDK BUILD: ") + __DATE__ + " " + __TIME__);
    PRINT_LOG("Phone Model: " + GetHardwareVersion());
    struct utsname system {};
    if (uname(&system) == 0) {
        PRINT_LOG(std::string("Phone Name: ") + system.nodename);
        PRINT_LOG(std::string("Phone System Name: ") + system.sysname);
    }

    ChainedRequestManager::getInstance();
    CheckMTXUserInfo();
    // CheckSocialInfo may answer null, and the store is then started with null.
    ZorbStore().MTXPVQ_StartUp(CheckSocialInfo());

    CoreUserInfo& userInfo = mtxUserInfo();
    userInfo.m_AppVersion = configuration.m_BundleVersion;
    // By now the controller is running its set-up and the version is stored, but no start-up chain
    // has begun. Returning here keeps it that way, and the caller halts the SDK.
    if (!IsBundleVersionValid(configuration.m_BundleVersion)) {
        PRINT_LOG("************ BundleVersion not in #.#.# format! Check the app Info.plist. ************");
        return false;
    }
    // A language set before the first use is kept.
    if (userInfo.m_LangCode.empty())
        userInfo.m_LangCode = "en";

    GetGlobalRequestParams() = Value::MakeDictionary();
    if (!controller.isHWIDReqInQ())
        AppStartServerRefresh();

    SdkStartUpState& state = TheLifeCycle().m_State;
    state.mKOTANConfig = -1;
    state.mIACConfig = -1;
    state.mIACDLStates = {"26", "27", "34", "35", "36", "38"};
    state.mKOTANDLStates.clear();
    // Start-up begins with no download types left over from an earlier start in this process.
    ClearDownloadTypes();

    if (!ZorbSocial().LoadSocialCache())
        ZorbSocial().SaveSocialCache();
    return true;
}

} // namespace

SdkStartUpState& sdkStartUpState()
{
    return TheLifeCycle().m_State;
}

void CheckMTXController()
{
    LifeCycle& life = TheLifeCycle();
    // The state changes after StartCore returns, so nothing StartCore calls may come back here: it
    // would begin a second start.
    if (life.m_StartUp == StartUp::NotStarted) {
        life.m_StartUp = StartCore() ? StartUp::Started : StartUp::Halted;
        if (life.m_StartUp == StartUp::Halted)
            HaltZORB("the application's version is not of the form digits.digits.digits");
        // The first use builds the core but leaves the timer alone; StartZORBTimer or a later use
        // starts it.
        return;
    }
    if (life.m_StartUp != StartUp::Started)
        return;
    CoreController& controller = CoreController::Get();
    // bProcessStarted stays set once the timer has ticked, so a timer that ran and was then
    // stopped is not revived here. Nor is one stopped on purpose, until the flag is cleared.
    if (!controller.bProcessStarted && !life.m_State.timerForceStopped) {
        PRINT_LOG("Attempting to start server");
        controller.StartMTXTimer();
    }
}

bool IsZORBStarted()
{
    return TheLifeCycle().m_StartUp == StartUp::Started;
}

void HaltZORB(std::string_view why)
{
    LifeCycle& life = TheLifeCycle();
    s_HaltLog.GetStream() << "ZORB::The platform SDK stops: " << why << '\n';
    // With this set, CheckMTXController and StartZORBTimer return early, so the timer stopped next
    // is not started again.
    life.m_StartUp = StartUp::Halted;
    CoreController::Get().StopMTXTimer();
}

int StartZORBTimer()
{
    LifeCycle& life = TheLifeCycle();
    // Cleared before the check below, which would otherwise leave the timer stopped.
    life.m_State.timerForceStopped = false;
    CheckMTXController();
    if (life.m_StartUp != StartUp::Started)
        return 0;
    // Needed even after the check above, which starts no timer on the very first use or after one
    // has already ticked.
    CoreController::Get().StartMTXTimer();
    // A log-in already running is not doubled; the count of running ones is returned instead.
    if (ZorbSocial().MTXKOTAN_IsStarted() && !IsLoggingIn())
        return StartAutoLogin();
    return IsLoggingIn() ? GetIsLoggingInCount() : 0;
}

void PauseZORB()
{
    LifeCycle& life = TheLifeCycle();
    ZorbStore().MTXStore_Pause();
    // A second pause in a row finds the alert hidden and leaves the flag as it was, so the alert
    // still returns on resume.
    if (life.m_Alert && life.m_Alert->IsAlertVisible()) {
        life.m_State.bRequiredToShowAlert = true;
        life.m_Alert->DismissAlert();
    }
    if (ZorbStore().MTXPVQ_IsMoreGamesShowing())
        ZorbStore().MTXPVQ_PauseMoreGames();
    ClearRateLimitTimers();
}

int ResumeZORB()
{
    LifeCycle& life = TheLifeCycle();
    ZorbStore().MTXStore_Resume();
    // Uses the social info object if there is one and does not create it. The agent is optional as
    // well.
    if (life.mSocialInfo && life.mSocialInfo->mFacebookAgent)
        life.mSocialInfo->mFacebookAgent->extendAccessToken();
    if (life.m_Alert && life.m_State.bRequiredToShowAlert) {
        // One pause brings the messages back once; a further resume without a pause shows nothing.
        life.m_State.bRequiredToShowAlert = false;
        life.m_Alert->showMessages();
    }
    if (ZorbStore().MTXPVQ_IsMoreGamesShowing())
        ZorbStore().MTXPVQ_ResumeMoreGames();

    IZorbSocial& social = ZorbSocial();
    // Everything above happens whatever the log-in state; the token part needs a started module
    // and a logged-in user.
    if (!social.MTXKOTAN_IsStarted() || !social.MTXKOTAN_IsLoggedIn())
        return 0;
    std::optional<double> updated = social.MTXKOTAN_GetAutoTokenLastUpdateDate();
    if (!updated)
        return 0;
    const double interval = social.MTXKOTAN_GetAuthTokenRenewInterval();
    // The age is a difference, so the update date must come from the same clock as the main queue.
    // Updated 500 seconds ago, an interval of 3600 restarts the timer with 3040 and an interval of
    // 400 starts a log-in.
    const RenewPlan plan = PlanTokenRenewal(qf::MainThreadQueue::Get().Now() - *updated, interval);
    if (plan.m_StartAutoLogin)
        return StartAutoLogin();
    social.MTXKOTAN_ResetRenewAuthTokenTimerWithInterval(plan.m_TimerSeconds);
    return 0;
}

void CheckMTXUserInfo()
{
    PRINT_LOG("CheckMTXUserInfo: VNMobileUId is: " + mtxUserInfo().m_VNUID);
}

ISocialInfo* CheckSocialInfo()
{
    LifeCycle& life = TheLifeCycle();
    if (life.mSocialInfo)
        return life.mSocialInfo.get();
    {
        // CreateSocialInfo runs under this lock, which is not recursive, so it must not ask for
        // the session key. The lock ends with the block, before the object is filled in.
        std::lock_guard<std::mutex> lock(life.m_SocialInfoLock);
        life.mSocialInfo = ZorbSocial().CreateSocialInfo();
    }
    life.mSocialInfo->setGameVersion(GetSdkConfiguration().m_BundleVersion);
    life.mSocialInfo->m_Platform = PlatformName();
    PRINT_LOG("Social Platform: " + life.mSocialInfo->m_Platform);
    const CoreUserInfo& userInfo = mtxUserInfo();
    if (userInfo.m_RuckusGameCode.empty() || userInfo.m_FacebookAppId.empty())
        return nullptr;
    return life.mSocialInfo->initSocial(userInfo.m_FacebookAppId);
}

ISocialInfo* GetSocialInfo()
{
    return TheLifeCycle().mSocialInfo.get();
}

std::optional<std::string> GetRuckusSessionKey()
{
    LifeCycle& life = TheLifeCycle();
    // Held until the key has been fetched, so that a reset on the main thread cannot destroy the
    // object in the middle of the call.
    std::lock_guard<std::mutex> lock(life.m_SocialInfoLock);
    if (!life.mSocialInfo)
        return std::nullopt;
    return life.mSocialInfo->ruxSessionKey();
}

void SetAutoLoginFunction(int (*autoLogin)())
{
    TheLifeCycle().m_AutoLogin = autoLogin;
}

void SetZorbMessageAlert(IZorbMessageAlert* alert)
{
    TheLifeCycle().m_Alert = alert;
}

IZorbMessageAlert* GetZorbMessageAlert()
{
    return TheLifeCycle().m_Alert;
}

void ResetZORBStartUp()
{
    CoreController::Get().StopMTXTimer();
    LifeCycle& life = TheLifeCycle();
    life.m_StartUp = StartUp::NotStarted;
    // The installed log-in function and alert are not part of this state and survive the reset.
    life.m_State = SdkStartUpState();
    // A reader waiting for the lock finds no object afterwards and gets no key.
    std::lock_guard<std::mutex> lock(life.m_SocialInfoLock);
    life.mSocialInfo.reset();
}

} // namespace zorb
