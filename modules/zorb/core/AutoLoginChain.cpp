// The automatic log-in's steps, fallbacks and outcome.
#include "zorb/core/AutoLoginChain.h"

#include "zorb/core/AccountRequests.h"
#include "zorb/core/BackendLoginChains.h"
#include "zorb/core/ContentRequests.h"
#include "zorb/core/CoreController.h"
#include "zorb/core/CoreRoutines.h"
#include "zorb/core/CoreStates.h"
#include "zorb/core/CoreUserInfo.h"
#include "zorb/core/FlatRequests.h"
#include "zorb/core/Preferences.h"
#include "zorb/core/RequestBookkeeping.h"
#include "zorb/core/SocialChainValues.h"
#include "zorb/core/SocialEntries.h"
#include "zorb/core/ZorbEvents.h"
#include "zorb/core/ZorbSocial.h"

#include <ctime>
#include <optional>

namespace zorb {

namespace {

// Runs the automatic log-in as a numbered state machine. In an odd state up to 13 the chain has a
// request to send; sendNextRequest sends it and steps to the even state that waits for its answer.
// handleResponseFromRequestId hands that answer to a handler, which picks the next odd state or an
// end state. The ends are 15 for success, 16 for error and 17 for cancelled, and sendCompleteEvent
// turns them into events. m_ConfluoId carries the id being logged in from step to step, and two
// already-attempted flags keep the fallbacks from going round in a circle.
constexpr int kAutoLoginTokenDone = 268;
constexpr int kAutoLoginTokenError = 269;
constexpr int kAutoLoginFailedTelemetry = 80054;
constexpr int kAutoLoginDoneTelemetry = 80039;
constexpr int kAutoLoginKindKey = 15;
// The run property that switches the automatic log-in off for one run of
// the program ("0"): the player starts logged out whatever was kept.
constexpr const char* kAutoLoginRunProperty = "ZorbAutoLogin";

double AutoLoginTime()
{
    return static_cast<double>(std::time(nullptr));
}

// A truth value as an answer may carry it: true, a non-zero number, "true".
bool AnswerTruthOf(const Value* value)
{
    // A key the answer lacks arrives as null and counts as false, so callers can pass the result
    // of Find straight in.
    if (!value)
        return false;
    if (value->GetKind() == Value::Kind::Bool)
        return value->AsBool();
    if (value->IsNumber())
        return value->AsNumber() != 0;
    // Texts are matched exactly: "1" and "true" hold, while "True" and "2" do not, although the
    // number 2 does.
    if (value->IsText())
        return value->AsText() == "true" || value->AsText() == "1";
    return false;
}

std::optional<std::string> CachedAutoLoginToken()
{
    std::optional<std::string> token = ZorbSocial().encryptedToken();
    // An empty token counts as no token, so callers need only test whether the optional holds a
    // value.
    if (token && token->empty())
        return std::nullopt;
    return token;
}

std::string CachedAutoLoginId()
{
    // A missing id becomes empty text, which cannot match the non-empty latest id it is compared
    // with in LatestIdAnswered.
    return ZorbSocial().vnMobileID().value_or("");
}

// To a chain waiting for it, else to every owner.
void SendToWaitingChainOrAll(int event, int requestId, const Value& data)
{
    ChainedRequestManager& manager = ChainedRequestManager::getInstance();
    if (manager.isChainedRequestWaitingforResponseFromRequestId(requestId, event))
        manager.handleResponseFromRequestId(requestId, event, data);
    else
        SBDispatchEventsToAll(event, requestId, data);
}

} // namespace

// Picks the first state from the switches, in order of weight: log-in disabled, then the run
// property, then auto-login disabled, else state 1, which asks the server for the latest id. The
// previous id is copied in the initializer, before LogoutClearState can run, because the outcome
// compares it with the final id.
CRAutoLogin::CRAutoLogin() : m_PreviousConfluoId(mtxUserInfo().m_VNUID)
{
    if (IsVeloraLoginDisabled()) {
        logAutoLoginProgress("AutoLogin::Velora Login Disabled. Force anonymous login.");
        m_UpdateAnonymousUidPriority = false;
        m_State = 13;
        LogoutClearState();
    } else if (ApplicationProperty(kAutoLoginRunProperty) == "0") {
        // Nothing kept is cleared: the next run logs in as before.
        logAutoLoginProgress("AutoLogin::Switched off for this run. Get anonymous id.");
        m_UpdateAnonymousUidPriority = false;
        m_State = 13;
    } else if (IsVeloraAutoLoginDisabled()) {
        m_UpdateAnonymousUidPriority = false;
        byPassServerAutoLogin();
    } else {
        m_State = 1;
    }
    // Held until the chain ends or is cancelled; the destructor reads it to tell whether the chain
    // got that far.
    m_LoggingInCount.Take();
}

CRAutoLogin::~CRAutoLogin()
{
    // Both sendCompleteEvent and cancel give the count back, so a count still held means the chain
    // is being destroyed unfinished and its published id would otherwise stay behind.
    if (m_LoggingInCount.Held() > 0)
        ClearPublishedId();
}

void CRAutoLogin::ClearPublishedId()
{
    // Another auto-login published later keeps its id.
    if (GetAutoLoginRequestId() == m_OriginalRequestId)
        SetAutoLoginRequestId(-1);
}

void CRAutoLogin::initOriginalRequestId(int requestId, int successEvent, int errorEvent)
{
    ChainedRequest::initOriginalRequestId(requestId, successEvent, errorEvent);
    // The id is published here because the constructor does not know it yet. A later auto-login
    // overwrites it, which is why ClearPublishedId compares before clearing.
    SetAutoLoginRequestId(requestId);
}

void CRAutoLogin::logAutoLoginProgress(const std::string& text)
{
    PrintLog(text);
    // The lines are kept as well as printed, because sendCompleteEvent attaches them to the result
    // under "log".
    m_ProgressLog.push_back(text);
}

// Asked after the cached token failed: the server's token is still worth a try only if it was not
// used before and neither the server's bypass nor a switch rules it out.
bool CRAutoLogin::canUseServerAutoLogin() const
{
    return !m_AlreadyAttemptedAuthWithServerEncryptedToken && !m_BypassServerAutoLogin &&
           !IsVeloraAutoLoginDisabled() && !IsVeloraLoginDisabled();
}

// Goes on without the server's token: with a cached token to state 7, without one to state 13 for
// an anonymous id. Called from the constructor and from LatestIdAnswered, so it must not count on
// an answer having arrived.
void CRAutoLogin::byPassServerAutoLogin()
{
    const std::string reason = IsVeloraAutoLoginDisabled() ? "Velora AutoLogin Disabled" : "Bypass true";
    if (CachedAutoLoginToken()) {
        const std::string cachedId = CachedAutoLoginId();
        logAutoLoginProgress("AutoLogin::" + reason + ". Authenticate with cached token, and cached uid (" + cachedId +
                             ")");
        // The cached token is paired with the cached id, whatever id the server may have named.
        m_ConfluoId = cachedId;
        m_State = 7;
    } else {
        logAutoLoginProgress("AutoLogin::" + reason + ". No cached token. Get anonymous id.");
        m_State = 13;
        LogoutClearState();
    }
}

bool CRAutoLogin::isWaitingForResponseFromRequestId(int requestId, int event) const
{
    // Between requests the pending id is -1, so the check for a negative id keeps an event sent
    // under -1 from being taken for an answer.
    if (requestId != m_PendingRequestId || requestId < 0 || m_State == 17)
        return false;
    // A server-level failure can answer any request, so it is accepted before the events that
    // belong to the state are looked at.
    if (IsServerLevelFailure(event, true))
        return true;
    switch (m_State) {
    case 2:
        return event == Event_GetLatestVNMobileIdDone || event == Event_GetLatestVNMobileIdError;
    case 4:
        return event == kAutoLoginTokenDone || event == kAutoLoginTokenError;
    case 6:
    case 8:
        return event == Event_AuthenticateVeloraUserDone || event == Event_AuthenticateVeloraUserError;
    case 10:
        return event == Event_AuthenticateSocialDone || event == Event_AuthenticateSocialError;
    case 12:
    case 14:
        return event == Event_GetAnonVNMobileIdDone || event == Event_GetAnonVNMobileIdError;
    default:
        return false;
    }
}

// Sends the request of the current odd state and moves on to the waiting state after it, for
// example from 3 to 4. In other states it returns early and leaves the state alone.
void CRAutoLogin::sendNextRequest()
{
    switch (m_State) {
    case 1:
        m_PendingRequestId = GetLatestUId();
        break;
    case 3:
        m_PendingRequestId = GetEncryptedToken(m_ConfluoId);
        break;
    case 5:
        // Marked when sent, not when answered, so the server's token is used for at most one
        // log-in whatever comes back.
        m_AlreadyAttemptedAuthWithServerEncryptedToken = true;
        m_PendingRequestId = AuthenticateEncryptedTokenPrivate(m_ConfluoId, m_EncryptedTokenFromServer);
        break;
    case 7:
        m_AlreadyAttemptedAuthWithCachedEncryptedToken = true;
        // The token is read again at this point; should it have gone since state 7 was chosen, an
        // empty one is sent.
        m_PendingRequestId = AuthenticateEncryptedTokenPrivate(m_ConfluoId, CachedAutoLoginToken().value_or(""));
        break;
    case 9:
        m_PendingRequestId =
            AuthenticateSocialPrivate(m_ConfluoId, "confluo_device", CoreController::Get().GetDeviceId());
        break;
    case 11:
        // States 11 and 13 both ask for an anonymous id. 11 is the fallback after failed tokens
        // and ends in an error, while 13 is a regular way in and can end in success.
        m_PendingRequestId = GetAnonVNMobileUId(false, 0);
        break;
    case 13:
        m_PendingRequestId = GetAnonVNMobileUId(m_UpdateAnonymousUidPriority, 0);
        break;
    default:
        return;
    }
    ++m_State;
}

// These flags replace the outcome's event in sendCompleteEvent, so they are set only where the
// failure ends the chain. A failure that still has a fallback leaves them alone.
void CRAutoLogin::SetServerFlags(int event)
{
    m_LastRequestServerError = event == Event_ServerError || event == Event_VeloraServerError;
    m_LastRequestServerUnavailable = event == Event_ServerUnavailable;
}

// Used when the latest id or the tokens fail: the failure is logged and the kept log-in state is
// cleared. On the ways to state 11 this happens before the anonymous id is asked for.
void CRAutoLogin::FailureEpilogue()
{
    LogVNServer(kAutoLoginFailedTelemetry, kAutoLoginKindKey, "Automatic", kAutoLoginKindKey, "Server Error",
                AutoLoginTime());
    LogoutClearState();
}

void CRAutoLogin::handleResponseFromRequestId(int requestId, int event, const Value& data)
{
    if (!isWaitingForResponseFromRequestId(requestId, event))
        return;
    // Cleared before the handler runs, so a second answer under the same id is no longer accepted.
    m_PendingRequestId = -1;
    switch (m_State) {
    case 2:
        LatestIdAnswered(event, data);
        break;
    case 4:
        EncryptedTokenAnswered(event, data);
        break;
    case 6:
        ServerTokenLoginAnswered(event, data);
        break;
    case 8:
        CachedTokenLoginAnswered(event, data);
        break;
    case 10:
        DeviceLoginAnswered(event, data);
        break;
    case 12:
    case 14:
        AnonymousIdAnswered(event, data);
        break;
    default:
        break;
    }
}

void CRAutoLogin::LatestIdAnswered(int event, const Value& data)
{
    // An answer without a usable user id restores nobody: it fails as a
    // refused one does.
    const std::string latestId = BackendIdOf(data.Find("uid"));
    // The bypass counts only in a successful answer; a failed one cannot switch the server's token
    // off.
    const bool bypass = event == Event_GetLatestVNMobileIdDone && AnswerTruthOf(data.Find("byPass"));
    // An empty id is acceptable when a bypass or the auto-login switch is on, since
    // byPassServerAutoLogin does not need it. The switch is asked again because it may have
    // changed since the constructor looked.
    if (event != Event_GetLatestVNMobileIdDone || (latestId.empty() && !bypass && !IsVeloraAutoLoginDisabled())) {
        logAutoLoginProgress("AutoLogin::Error getting latest uid.");
        m_CompletedResults = logErrorStageInResultDictionary(data, "GetLatestUid", false);
        SetServerFlags(event);
        // This failure ends the chain at once: neither the cached token nor an anonymous id is
        // tried.
        m_State = 16;
        FailureEpilogue();
        return;
    }
    m_BypassServerAutoLogin = bypass;
    if (m_BypassServerAutoLogin || IsVeloraAutoLoginDisabled()) {
        if (IsVeloraAutoLoginDisabled())
            m_UpdateAnonymousUidPriority = false;
        byPassServerAutoLogin();
        return;
    }
    m_ConfluoId = latestId;
    // An anonymous latest id has no token to log in with. Without social authentication the id
    // itself is the outcome; with it the device log-in follows, and its success counts as success
    // because m_SendErrorEvent is still false.
    if (AnswerTruthOf(data.Find("isAnon"))) {
        LogoutClearState();
        if (!IsSocialAuthenticationEnabled()) {
            logAutoLoginProgress("AutoLogin::Got LatestUID. Anonymous. SocialAuthentication not enabled. Done.");
            m_CompletedResults = data;
            m_State = 15;
            return;
        }
        logAutoLoginProgress("AutoLogin::Got LatestUID. Anonymous, skip to AuthenticateSocial");
        PrepareDeviceLogin(m_ConfluoId);
        m_State = 9;
        return;
    }
    // The id must match as well as the token exist: with 21 cached and 22 as the latest id, the
    // chain goes to state 3 for a token of 22 instead of using the one kept for 21.
    if (CachedAutoLoginId() == m_ConfluoId && CachedAutoLoginToken()) {
        logAutoLoginProgress(
            "AutoLogin::Got LatestUID.  UID matches cached. Attempting authentication with cached token.");
        m_State = 7;
    } else {
        logAutoLoginProgress("AutoLogin::Got LatestUID.  UID doesn't match cached or no cached token. Requesting "
                             "encrypted token.");
        m_State = 3;
    }
}

void CRAutoLogin::EncryptedTokenAnswered(int event, const Value& data)
{
    m_EncryptedTokenFromServer = data.IsDictionary() ? data.TextOf("encryptedToken") : std::string();
    // A successful answer with an empty token is handled like a refused one.
    if (event == kAutoLoginTokenDone && !m_EncryptedTokenFromServer.empty()) {
        logAutoLoginProgress("AutoLogin::Got non-empty encrypted token. Authenticating.");
        m_State = 5;
        return;
    }
    if (CachedAutoLoginToken() && !m_AlreadyAttemptedAuthWithCachedEncryptedToken) {
        const std::string cachedId = CachedAutoLoginId();
        logAutoLoginProgress(
            "AutoLogin::Failed getting encrypted token. Authenticate with cached token, and cached uid (" + cachedId +
            ")");
        m_ConfluoId = cachedId;
        m_State = 7;
        return;
    }
    logAutoLoginProgress(m_AlreadyAttemptedAuthWithCachedEncryptedToken
                             ? "AutoLogin::Failed getting encrypted token. Cached token already failed."
                             : "AutoLogin::Failed getting encrypted token. No cached token.");
    m_CompletedResults = logErrorStageInResultDictionary(data, "GetEncryptedToken", false);
    // The error result stored just before stays in m_CompletedResults through the fallback, so the
    // final error can still name the stage that failed.
    m_State = 11;
    FailureEpilogue();
}

void CRAutoLogin::ServerTokenLoginAnswered(int event, const Value& data)
{
    if (event == Event_AuthenticateVeloraUserDone) {
        logAutoLoginProgress("AutoLogin::AUTHENTICATED with server encrypted token.");
        m_CompletedResults = data;
        m_State = 15;
        return;
    }
    // The flag stops the two tokens from taking turns: once the cached one has failed too, only
    // the anonymous id is left.
    if (CachedAutoLoginToken() && !m_AlreadyAttemptedAuthWithCachedEncryptedToken) {
        logAutoLoginProgress("AutoLogin::Failed server token authentication. Authenticate with cached token.");
        m_State = 7;
        return;
    }
    logAutoLoginProgress("AutoLogin::Failed server token authentication. No cached token. Error.");
    m_CompletedResults = logErrorStageInResultDictionary(data, "AuthenticateEncryptedToken", false);
    m_State = 11;
    FailureEpilogue();
}

void CRAutoLogin::CachedTokenLoginAnswered(int event, const Value& data)
{
    m_CompletedResults = data;
    if (event == Event_AuthenticateVeloraUserDone) {
        logAutoLoginProgress("AutoLogin::AUTHENTICATED with cached token.");
        m_State = 15;
        return;
    }
    // The cached token may fail before the server's was used. Going back to state 3 still comes to
    // an end, because the cached token is now marked as attempted: another failure in state 4 or 6
    // leads to 11.
    if (canUseServerAutoLogin()) {
        if (!m_EncryptedTokenFromServer.empty()) {
            logAutoLoginProgress("AutoLogin::Failed authentication with cached token. Attempt to authenticate server "
                                 "encrypted token.");
            m_State = 5;
        } else {
            logAutoLoginProgress("AutoLogin::Failed authentication with cached token. Attempt to get and "
                                 "authenticate server encrypted token.");
            m_State = 3;
        }
        return;
    }
    logAutoLoginProgress("AutoLogin::Failed authentication with cached token. Error.");
    m_CompletedResults = logErrorStageInResultDictionary(m_CompletedResults, "AuthenticateEncryptedToken", false);
    m_State = 11;
    FailureEpilogue();
}

void CRAutoLogin::DeviceLoginAnswered(int event, const Value& data)
{
    if (event == Event_AuthenticateSocialDone) {
        logAutoLoginProgress("AutoLogin::Authenticated social with anonymous UID.");
        m_CompletedResults = data;
        // After the token fallback a working device log-in still ends as an error, as the player
        // did not get the earlier identity back.
        m_State = m_SendErrorEvent ? 16 : 15;
        return;
    }
    logAutoLoginProgress("AutoLogin::Error authenticating social with anonymous UID.");
    m_CompletedResults = logErrorStageInResultDictionary(data, "AuthenticateSocial", false);
    SetServerFlags(event);
    m_State = 16;
}

void CRAutoLogin::AnonymousIdAnswered(int event, const Value& data)
{
    // Here the answer's data is the id itself, not a dictionary with a "uid" key. A success
    // without a usable id becomes empty and fails below.
    const std::string anonymousId = event == Event_GetAnonVNMobileIdDone ? BackendIdOf(&data) : std::string();
    if (anonymousId.empty()) {
        logAutoLoginProgress("AutoLogin::Error getting an anonymous UID.");
        // Built on the earlier result and not on this answer, so a failure already recorded by the
        // token steps is kept.
        m_CompletedResults = logErrorStageInResultDictionary(m_CompletedResults, "GetAnonVNMobileUId", false);
        SetServerFlags(event);
        m_State = 16;
        return;
    }
    logAutoLoginProgress("AutoLogin::Got an anonymous UID.");
    m_ConfluoId = anonymousId;
    mtxUserInfo().m_VNUID = anonymousId;
    // Needs both ids, and m_VNUID has just been overwritten; the old one survives only in
    // m_PreviousConfluoId.
    ReregisterCachedDeviceToken(m_PreviousConfluoId, anonymousId);
    CheckAndSetOwnedGame();
    // Read before m_State changes below, since 12 or 14 is all that tells the fallback from the
    // regular way.
    const bool fallback = m_State == 12;
    if (IsSocialAuthenticationEnabled()) {
        logAutoLoginProgress("AutoLogin::Anonymous ID fetched. AuthenticateSocial");
        PrepareDeviceLogin(m_ConfluoId);
        if (fallback)
            m_SendErrorEvent = true;
        m_State = 9;
        return;
    }
    // The fallback leaves m_CompletedResults alone, so the token failure goes out and not the new
    // id.
    if (fallback) {
        m_State = 16;
    } else {
        m_CompletedResults = data;
        m_State = 15;
    }
}

// Only marks the end and stops the running request; the log-out and the cancelled event follow in
// sendCompleteEvent, as state 17 counts as complete. A repeated cancel changes nothing.
bool CRAutoLogin::cancel()
{
    if (isCanceled())
        return true;
    logAutoLoginProgress("AutoLogin::AutoLogin CANCEL received.");
    m_LoggingInCount.GiveBack();
    // The pending id is taken away before the request is cancelled, so an answer caused by the
    // cancelling is not accepted by this chain.
    const int pending = m_PendingRequestId;
    m_PendingRequestId = -1;
    if (pending >= 0 && pending != m_OriginalRequestId)
        CancelNetworkRequest(pending);
    m_State = 17;
    m_IsCanceled = true;
    return true;
}

std::vector<int> CRAutoLogin::getSubRequestIds() const
{
    return SubRequestIdsOf(m_PendingRequestId);
}

void CRAutoLogin::sendCompleteEvent()
{
    const std::string& currentId = mtxUserInfo().m_VNUID;
    int event = m_OriginalErrorEvent;
    if (m_State == 15) {
        // An empty or "0" previous id means nobody was there, so any id is a plain success. A
        // previous 21 and a final 22 give the identity-changed event instead.
        if (m_PreviousConfluoId.empty() || m_PreviousConfluoId == "0" || m_PreviousConfluoId == m_ConfluoId) {
            logAutoLoginProgress("AutoLogin::Sending AutoLogin success event. uid(" + currentId + ")");
            event = m_OriginalSuccessEvent;
        } else {
            logAutoLoginProgress("AutoLogin::Sending AutoLogin success-IDENTITY CHANGED event. prevUid(" +
                                 m_PreviousConfluoId + ") currentUid(" + m_ConfluoId + ")");
            event = Event_AutoLoginDoneIdentityChanged;
        }
        if (IsLoggedIn())
            LogVNServer(kAutoLoginDoneTelemetry, kAutoLoginKindKey, "Automatic", 0, "", AutoLoginTime());
    } else if (m_State == 17) {
        logAutoLoginProgress("AutoLogin::AutoLogin CANCELED. Forcing logout.");
    } else {
        logAutoLoginProgress("AutoLogin::Sending AutoLogin error event. uid(" + currentId + ")");
    }
    // Done before any event goes out, so an auto-login started by a receiver keeps the id it
    // publishes.
    ClearPublishedId();
    // A null result becomes an empty dictionary so the log has a place. An anonymous id is plain
    // text and goes out without a log.
    Value result = m_CompletedResults.IsNull() ? Value::MakeDictionary() : m_CompletedResults;
    if (result.IsDictionary()) {
        Value log = Value::MakeArray();
        for (const std::string& line : m_ProgressLog)
            log.Append(Value::MakeText(line));
        result.Set("log", std::move(log));
    }
    if (m_LastRequestServerError)
        event = Event_ServerError;
    else if (m_LastRequestServerUnavailable)
        event = Event_ServerUnavailable;
    if (m_State != 17) {
        // Given back before the event is sent, so receivers no longer find this chain counted. A
        // cancelled chain did this in cancel and sends its own event further down.
        m_LoggingInCount.GiveBack();
        SendToWaitingChainOrAll(event, m_OriginalRequestId, result);
    }
    IZorbSocial& social = ZorbSocial();
    // An anonymous id without a back-end log-in also ends in 15, but starts none of the post-login
    // requests.
    if (m_State == 15 && IsLoggedIn()) {
        SBSendGameEvent(Event_UserLoggedIn, -1, Value());
        MakeDefaultPostLoginVeloraRequests();
    } else if (m_State == 16) {
        // Owners waiting for the auto-login error get it even when another event was sent first,
        // such as server unavailable; the comparison avoids sending it twice.
        if (event != Event_AutoLoginError)
            SBDispatchEventsToAll(Event_AutoLoginError, m_OriginalRequestId, result);
        // State 16 can follow a device log-in that succeeded after failed tokens, so a log-in may
        // be open here and has to be ended.
        if (IsLoggedIn()) {
            LogVNServer(kAutoLoginFailedTelemetry, kAutoLoginKindKey, "Automatic", kAutoLoginKindKey,
                        "No Data Connection", AutoLoginTime());
            LogOutPrivate(true, false);
        } else {
            social.MTXKOTAN_StopRenewAuthTokenTimer();
        }
    } else if (m_State == 17) {
        LogOutPrivate(true, false);
        social.MTXKOTAN_StopRenewAuthTokenTimer();
        SBDispatchEventsToAll(Event_AutoLoginCanceled, m_OriginalRequestId, result);
    }
    finishChainedRequest();
}

} // namespace zorb
