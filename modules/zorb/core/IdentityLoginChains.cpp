// The identity log-ins and the anonymous log-in after a log-out, as chains.
#include "zorb/core/IdentityLoginChains.h"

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
#include "zorb/core/SdkStartUp.h"
#include "zorb/core/SocialChainValues.h"
#include "zorb/core/SocialEntries.h"
#include "zorb/core/ISocialInfo.h"
#include "zorb/core/VNDPTargetedCrossPromotion.h"
#include "zorb/core/ZorbEvents.h"
#include "zorb/core/ZorbSocial.h"

#include <ctime>
#include <optional>

namespace zorb {

namespace {

// The two answers CRAuthenticateNodusOnly accepts for its token request, in place of the Velora
// user events of the e-mail log-in.
constexpr int kIdentityOnlyLoginDone = 296;
constexpr int kIdentityOnlyLoginError = 297;
constexpr int kRegisterTokenDone = 4;
constexpr int kRegisterTokenError = 5;
// Telemetry of a finished log-in, and the key of its kind.
constexpr int kLoginTelemetryEvent = 80039;
constexpr int kLoginKindKey = 15;

// Event_ServerUnavailable is not counted here: the handlers test it beside this call, because it
// leads to an end state and a completion event of its own.
bool IsServerError(int event)
{
    return event == Event_ServerError || event == Event_VeloraServerError;
}

// The "-21003" object of a call the social module refused, with the stage.
Value RefusedStage(const char* stage)
{
    return ChainedRequest::logErrorStageInResultDictionary(RefusedCallError(), stage, false);
}

// Gives 0 for an id that isn't decimal or is longer than 18 digits. Eighteen nines still fit in 64
// bits (the limit is 9223372036854775807), while a 19-digit number may not and would make stoll
// throw.
int64_t NodusIdNumber(const std::string& nodusId)
{
    if (!IsDecimalId(nodusId) || nodusId.size() > 18)
        return 0;
    return std::stoll(nodusId);
}

} // namespace

// Ends the old social session before announcing the new one. The same id serves as the user id and
// as the application user id, and it is marked as fetched. Without a social info object nothing
// happens.
void PrepareDeviceLogin(const std::string& confluoId)
{
    SocialUser user;
    user.vnmobileUserId = confluoId;
    user.ruckusApplicationUserId = confluoId;
    user.isVnmobileUserIdFetched = true;
    if (ISocialInfo* socialInfo = GetSocialInfo()) {
        socialInfo->didLogoutFromSocialNetwork();
        socialInfo->didLoginToSocialNetworkWithAppUserId(user.ruckusApplicationUserId,
                                                         CoreController::Get().GetDeviceId(), user);
    }
}

// The previous id goes along only when it differs: going from "7" to "9" passes "7", going from
// "7" to "7" passes none. With no cached token there is nothing to register.
void ReregisterCachedDeviceToken(const std::string& previousConfluoId, const std::string& confluoId)
{
    const Value& token = GetCachedDeviceToken();
    if (token.IsNull())
        return;
    std::optional<std::string> previous;
    if (previousConfluoId != confluoId)
        previous = previousConfluoId;
    MTX_IgnoreResponse(RegisterDeviceTokenPrivate(token, previous), kRegisterTokenDone, kRegisterTokenError);
}

// Returns whatever is still held, so a chain destroyed before its end doesn't leave the core
// counting a log-in that no longer runs.
LoggingInCount::~LoggingInCount()
{
    while (m_LoggingInCount > 0)
        GiveBack();
}

void LoggingInCount::Take()
{
    SetIsLoggingIn(true);
    ++m_LoggingInCount;
}

// A call with nothing held does nothing. That lets cancel, sendCompleteEvent and the destructor
// each give back without releasing a hold that another chain took.
void LoggingInCount::GiveBack()
{
    if (m_LoggingInCount <= 0)
        return;
    SetIsLoggingIn(false);
    --m_LoggingInCount;
}

// The encrypted-token log-in.

CRAuthenticateEncryptedToken::CRAuthenticateEncryptedToken() : m_PreviousConfluoId(mtxUserInfo().m_VNUID)
{
    // The hold starts with the object, before any request is sent. The previous user id is also
    // copied at construction, because StoreIdentity overwrites the shared one before the push
    // token is registered again.
    m_LoggingInCount.Take();
}

void CRAuthenticateEncryptedToken::initWithEncryptedToken(const std::string& encryptedToken,
                                                          const std::string& confluoId)
{
    m_EncryptedToken = encryptedToken;
    m_ConfluoId = confluoId;
    m_State = 1;
}

// Only the answer pair that belongs to the current waiting state is taken, besides server-level
// failures, which count in each state with a pending request. The test for a negative id matters
// because the pending id is -1 while nothing is outstanding, and -1 must not match it.
bool CRAuthenticateEncryptedToken::isWaitingForResponseFromRequestId(int requestId, int event) const
{
    if (requestId != m_PendingRequestId || requestId < 0 || m_State == 11)
        return false;
    if (IsServerLevelFailure(event, true))
        return true;
    switch (m_State) {
    case 2:
        return event == Event_AuthenticateVeloraUserDone || event == Event_AuthenticateVeloraUserError;
    case 4:
        return event == Event_GetAuthTokenDone || event == Event_GetAuthTokenError;
    case 6:
        return event == Event_AuthenticateSocialDone || event == Event_AuthenticateSocialError;
    default:
        return false;
    }
}

// Ends the chain in state 8, for which sendCompleteEvent sends the original error event with these
// results.
void CRAuthenticateEncryptedToken::Fail(const Value& data, const char* stage)
{
    m_CompletedResults = logErrorStageInResultDictionary(data, stage, false);
    m_State = 8;
}

// Odd states send and the following even state waits: 1 and 2 authenticate the user, 3 and 4 fetch
// the auth token, 5 and 6 log in to the back-end. From 7 on the chain is complete: 7 success, 8
// failure, 9 server error, 10 server unavailable, 11 cancelled.
void CRAuthenticateEncryptedToken::sendNextRequest()
{
    IZorbSocial& social = ZorbSocial();
    switch (m_State) {
    case 1:
        m_PendingRequestId = social.MTXKOTAN_AuthenticateKotanUser(m_ConfluoId, m_EncryptedToken);
        m_State = 2;
        break;
    case 3:
        // The encrypted token may by now be the renewed one from the first answer.
        m_PendingRequestId = social.MTXKOTAN_GetAuthToken(m_ConfluoId, m_EncryptedToken);
        m_State = 4;
        break;
    case 5:
        m_PendingRequestId = AuthenticateSocialPrivate(m_ConfluoId, "confluo", m_AuthToken);
        m_State = 6;
        break;
    default:
        return;
    }
    // A call the module refused is never answered: the log-in fails now
    // rather than wait for ever.
    if (m_PendingRequestId < 0) {
        m_PendingRequestId = -1;
        m_CompletedResults = RefusedStage(m_State == 2 ? "AuthenticateEncryptedToken" : "GetAuthToken");
        m_State = 8;
    }
}

// Moves from a waiting state to the next sending state or to an end state; it sends no request of
// its own. The manager of the chain is expected to call sendNextRequest when
// isWaitingToSendNextRequest holds.
void CRAuthenticateEncryptedToken::handleResponseFromRequestId(int requestId, int event, const Value& data)
{
    if (!isWaitingForResponseFromRequestId(requestId, event))
        return;
    // Cleared before the answer is read, so a second answer with the same id no longer passes the
    // waiting check.
    m_PendingRequestId = -1;
    // Server-level failures carry no results; the end state alone selects the event sent at
    // completion.
    if (IsServerError(event) || event == Event_ServerUnavailable) {
        m_CompletedResults = Value();
        m_State = event == Event_ServerUnavailable ? 10 : 9;
        return;
    }
    switch (m_State) {
    case 2: {
        // No log-in goes on without a user the service named.
        std::optional<SocialUser> user;
        if (event == Event_AuthenticateVeloraUserDone)
            if (const Value* record = data.Find("userInfo"))
                user = SocialUserOf(*record);
        if (!user) {
            Fail(data, "AuthenticateEncryptedToken");
            return;
        }
        m_SocialUser = *user;
        // An empty or absent token in the answer keeps the one the log-in started with.
        const std::string renewed = data.TextOf("encryptedToken");
        if (!renewed.empty())
            m_EncryptedToken = renewed;
        m_State = 3;
        return;
    }
    case 4: {
        const std::string authToken = data.TextOf("authToken");
        const std::string confluoId = BackendIdOf(data.Find("uid"));
        // A success event is not enough: both the token and the user id must be there, since the
        // later steps and StoreIdentity use them.
        if (event != Event_GetAuthTokenDone || authToken.empty() || confluoId.empty()) {
            Fail(data, "GetAuthToken");
            return;
        }
        m_AuthToken = authToken;
        // The id from the answer replaces the one the chain was started with, and the user record
        // is brought in line with it.
        m_ConfluoId = confluoId;
        m_SocialUser.vnmobileUserId = m_ConfluoId;
        m_SocialUser.isVnmobileUserIdFetched = true;
        // With social authentication off the back-end step is skipped and the chain goes from 4
        // straight to 7.
        if (!IsSocialAuthenticationEnabled()) {
            m_State = 7;
            return;
        }
        // The social info object learns of the user before the back-end request of state 5 goes
        // out.
        if (ISocialInfo* socialInfo = GetSocialInfo())
            socialInfo->didLoginToSocialNetworkWithAppUserId(m_ConfluoId, m_AuthToken, m_SocialUser);
        m_State = 5;
        return;
    }
    case 6:
        if (event == Event_AuthenticateSocialDone)
            m_State = 7;
        else
            Fail(data, "AuthenticateSocial");
        return;
    default:
        return;
    }
}

// Makes the new user current in the social module, the shared user info and the cache, then builds
// the success results. It runs only from sendCompleteEvent in state 7, so a log-in that fails or
// is cancelled midway leaves the stored identity as it was.
void CRAuthenticateEncryptedToken::StoreIdentity()
{
    IZorbSocial& social = ZorbSocial();
    social.MTXKOTAN_SetAuthTokenString(m_AuthToken);
    social.MTXKOTAN_ResetRenewAuthTokenTimer();
    social.SetLoggedIn(true);
    social.setLoginTime();
    social.setVnMobileID(m_ConfluoId);
    social.SetCurrentUserInfo(NodusIdNumber(m_SocialUser.nodusId), m_ConfluoId);
    mtxUserInfo().m_VNUID = m_ConfluoId;
    social.setEncryptedToken(m_EncryptedToken);
    SetHasFriendCountBeenLogged(false);
    // The user is written to the cache first and read back below, so the results can hold the
    // fuller cached record. If the lookup finds none, the record from the log-in answer is used.
    social.updateBasicUserInfoWithSocialUsers({m_SocialUser});
    social.SaveSocialCache();
    const std::vector<std::string> ids = {m_ConfluoId};
    std::vector<SocialUser> full = social.getFullSocialUserWithNodusIds(nullptr, &ids);
    const SocialUser user = full.empty() ? m_SocialUser : full.front();
    ISocialInfo* socialInfo = GetSocialInfo();
    // The Facebook account is mapped only while it is connected and the user's record doesn't
    // already carry the same id.
    if (socialInfo && socialInfo->isConnected && user.facebookId != socialInfo->fbuid)
        social.MTXKOTAN_MapFacebookUser(socialInfo->fbuid);
    // The shared user id already holds the new value here, so the old one has to come from the
    // copy made at construction.
    ReregisterCachedDeviceToken(m_PreviousConfluoId, m_ConfluoId);
    CheckAndSetOwnedGame();
    VNDPTargetedCrossPromotion::getComponent().updateTag(VNDPTargetedCrossPromotion::kIdentityAccountTag, "Y");
    m_CompletedResults = Value::MakeDictionary();
    m_CompletedResults.Set("userInfo", SocialUserValue(user));
    m_CompletedResults.SetText("resultCode", "0");
    // The log-ins that end here answer with it, and the sign-in takes a
    // log-in without it for a refused one.
    m_CompletedResults.Set("authenticated", Value::MakeBool(true));
}

// Gives the log-in count back at once rather than at completion. The pending id is copied and
// cleared before the network call, so an answer arriving from then on is ignored. A pending id
// equal to the chain's original id is not cancelled here.
bool CRAuthenticateEncryptedToken::cancel()
{
    ChainedRequest::cancel();
    m_LoggingInCount.GiveBack();
    const int pending = m_PendingRequestId;
    m_PendingRequestId = -1;
    if (pending >= 0 && pending != m_OriginalRequestId)
        CancelNetworkRequest(pending);
    m_State = 11;
    return true;
}

std::vector<int> CRAuthenticateEncryptedToken::getSubRequestIds() const
{
    return SubRequestIdsOf(m_PendingRequestId);
}

// On success the identity is stored before the event goes out, because StoreIdentity fills in the
// results and listeners should find the new user in place. The count is given back before the
// event too. State 8 keeps the original error event; a cancelled chain sends none but is still
// finished.
void CRAuthenticateEncryptedToken::sendCompleteEvent()
{
    if (m_State != 11) {
        int event = m_OriginalErrorEvent;
        if (m_State == 7) {
            StoreIdentity();
            event = m_OriginalSuccessEvent;
        } else if (m_State == 9) {
            event = Event_ServerError;
        } else if (m_State == 10) {
            event = Event_ServerUnavailable;
        }
        m_LoggingInCount.GiveBack();
        MTX_Events_Send_By_CRManager(event, m_OriginalRequestId, m_CompletedResults, false);
    }
    finishChainedRequest();
}

// The log-in by e-mail and password.

void CRAuthenticateManual::StartManualLogin()
{
    // With Velora log-in switched off the chain starts out complete in state 9, so no request is
    // sent and the original error event carries the "-1013" results.
    if (IsVeloraLoginDisabled()) {
        m_CompletedResults =
            CreateStandardErrorDictionary({}, {}, "-1013", "Velora login disabled for this app.");
        m_State = 9;
    } else {
        m_State = 1;
    }
    // The reset has to come before Take; the other way round it would wipe out the hold this chain
    // has just taken.
    ResetIsLoggingIn();
    m_LoggingInCount.Take();
}

void CRAuthenticateManual::initWithConfluoId(const std::string& confluoId, const std::string& email,
                                             const std::string& password)
{
    m_ConfluoId = confluoId;
    m_Email = email;
    m_Password = password;
    StartManualLogin();
}

bool CRAuthenticateManual::IsTokenAnswer(int event) const
{
    return event == Event_AuthenticateVeloraUserDone || event == Event_AuthenticateVeloraUserError;
}

// State 2 asks the virtual IsTokenAnswer, since the identity-only log-in has other token events.
// State 4 waits for the sub-chain, whose events are the same for both kinds of log-in.
bool CRAuthenticateManual::isWaitingForResponseFromRequestId(int requestId, int event) const
{
    if (requestId != m_PendingRequestId || requestId < 0 || m_State == kCancelledState)
        return false;
    if (IsServerLevelFailure(event, true))
        return true;
    if (m_State == 2)
        return IsTokenAnswer(event);
    return m_State == 4 &&
           (event == Event_AuthenticateVeloraUserDone || event == Event_AuthenticateVeloraUserError);
}

int CRAuthenticateManual::SendTokenRequest()
{
    return ZorbSocial().MTXKOTAN_AuthenticateKotanUserWithEmail(m_ConfluoId, m_Email, m_Password);
}

// State 1 sends the token request, which a derived class may replace, and state 3 starts the
// encrypted-token log-in with the token and user id from the first answer. States 2 and 4 wait;
// from 5 on the chain is complete.
void CRAuthenticateManual::sendNextRequest()
{
    if (m_State == 1) {
        m_PendingRequestId = SendTokenRequest();
        m_State = 2;
        if (m_PendingRequestId < 0) {
            // Refused by the module: nothing would ever answer.
            m_PendingRequestId = -1;
            m_CompletedResults = RefusedStage("AuthenticateVeloraUser");
            m_State = 6;
        }
    } else if (m_State == 3) {
        m_PendingRequestId = AuthenticateEncryptedTokenPrivate(m_ConfluoId, m_EncryptedToken);
        m_State = 4;
    }
}

void CRAuthenticateManual::TokenRequestFailed(const Value& data)
{
    m_CompletedResults = logErrorStageInResultDictionary(data, "AuthenticateVeloraUser", false);
    m_State = 6;
}

// A success passes the sub-chain's results on unchanged, while a failure gets the stage name
// added.
void CRAuthenticateManual::SubChainAnswered(int event, const Value& data)
{
    if (event == Event_AuthenticateVeloraUserDone) {
        m_CompletedResults = data;
        m_State = 5;
    } else {
        m_CompletedResults = logErrorStageInResultDictionary(data, "AuthenticateEncryptedToken", false);
        m_State = 6;
    }
}

void CRAuthenticateManual::handleResponseFromRequestId(int requestId, int event, const Value& data)
{
    if (!isWaitingForResponseFromRequestId(requestId, event))
        return;
    m_PendingRequestId = -1;
    if (IsServerError(event) || event == Event_ServerUnavailable) {
        m_CompletedResults = Value();
        m_State = event == Event_ServerUnavailable ? 8 : 7;
        return;
    }
    // This has to be tested before the token is read: the e-mail log-in gets
    // Event_AuthenticateVeloraUserDone at both stages, and only the state tells them apart.
    if (m_State == 4) {
        SubChainAnswered(event, data);
        return;
    }
    // The token answer: both the token and the user id it is for must be
    // there before the log-in goes on.
    std::string confluoId;
    if (const Value* record = data.Find("userInfo"))
        confluoId = BackendIdOf(record->Find("vnmobileUserId"));
    const std::string token = data.TextOf("encryptedToken");
    // Both success events are listed because the identity-only log-in shares this handler; the
    // waiting check has already turned away the one that doesn't fit.
    if (event == Event_AuthenticateVeloraUserDone || event == kIdentityOnlyLoginDone) {
        if (!token.empty() && !confluoId.empty()) {
            m_EncryptedToken = token;
            m_ConfluoId = confluoId;
            m_State = 3;
            return;
        }
    }
    // A success event without a token or user id ends here as well, as a failure.
    TokenRequestFailed(data);
}

bool CRAuthenticateManual::cancel()
{
    ChainedRequest::cancel();
    m_LoggingInCount.GiveBack();
    const int pending = m_PendingRequestId;
    m_PendingRequestId = -1;
    if (pending >= 0 && pending != m_OriginalRequestId)
        CancelNetworkRequest(pending);
    m_State = kCancelledState;
    return true;
}

std::vector<int> CRAuthenticateManual::getSubRequestIds() const
{
    return SubRequestIdsOf(m_PendingRequestId);
}

void CRAuthenticateManual::sendCompleteEvent()
{
    // isCanceled is needed beside the state: the identity-only cancel calls only the base class
    // and never sets kCancelledState.
    if (m_State != kCancelledState && !isCanceled()) {
        int event = m_OriginalErrorEvent;
        if (m_State == 5) {
            LogVNServer(kLoginTelemetryEvent, kLoginKindKey, "Manual", 0, "", static_cast<double>(std::time(nullptr)));
            event = m_OriginalSuccessEvent;
        } else if (m_State == 7) {
            event = Event_ServerError;
        } else if (m_State == 8) {
            event = Event_ServerUnavailable;
        }
        m_LoggingInCount.GiveBack();
        MTX_Events_Send_By_CRManager(event, m_OriginalRequestId, m_CompletedResults, false);
        // The follow-up event and requests come after the completion event, and only if the core
        // reports a logged-in user at that point.
        if (m_State == 5 && IsLoggedIn()) {
            SBSendGameEvent(Event_UserLoggedIn, -1, Value());
            MakeDefaultPostLoginVeloraRequests();
        }
    }
    // A cancelled identity-only log-in ends here with its outcome suppressed.
    m_LoggingInCount.GiveBack();
    finishChainedRequest();
}

// The identity-only log-in.

void CRAuthenticateNodusOnly::initWithEmail(const std::string& email, const std::string& password,
                                            const std::string& username)
{
    m_Email = email;
    m_Password = password;
    m_Username = username;
    StartManualLogin();
}

// Replaces only the first request; the later steps and the completion are those of
// CRAuthenticateManual.
int CRAuthenticateNodusOnly::SendTokenRequest()
{
    return AuthenticateNodusOnlyUserPrivate(m_Email, m_Password, m_Username);
}

bool CRAuthenticateNodusOnly::IsTokenAnswer(int event) const
{
    return event == kIdentityOnlyLoginDone || event == kIdentityOnlyLoginError;
}

// Unlike the e-mail log-in, the answer is passed on as it came, with no stage name added.
void CRAuthenticateNodusOnly::TokenRequestFailed(const Value& data)
{
    m_CompletedResults = data;
    m_State = 6;
}

void CRAuthenticateNodusOnly::SubChainAnswered(int event, const Value& data)
{
    m_CompletedResults = data;
    m_State = event == Event_AuthenticateVeloraUserDone ? 5 : 6;
}

// The anonymous log-in after a log-out.

CRAnonymousLogin::CRAnonymousLogin() : m_PreviousConfluoId(mtxUserInfo().m_VNUID) {}

void CRAnonymousLogin::initWithUpdatePriority(bool updatePriority)
{
    m_UpdatePriority = updatePriority;
}

bool CRAnonymousLogin::isWaitingForResponseFromRequestId(int requestId, int /*event*/) const
{
    // Whatever answers its pending request is its answer.
    return requestId == m_PendingRequestId && requestId >= 0 && (m_State == 2 || m_State == 4);
}

void CRAnonymousLogin::sendNextRequest()
{
    if (m_State == 1) {
        // Priority needs the caller's wish and both Velora log-in and automatic log-in switched
        // on; one switch-off is enough to drop it.
        const bool priority = m_UpdatePriority && !IsVeloraLoginDisabled() && !IsVeloraAutoLoginDisabled();
        m_PendingRequestId = GetAnonVNMobileUId(priority, 0);
        m_State = 2;
    } else if (m_State == 3) {
        // The device id stands as the credential for the new anonymous user, matching what
        // PrepareDeviceLogin announced.
        m_PendingRequestId =
            AuthenticateSocialPrivate(m_ConfluoId, "confluo_device", CoreController::Get().GetDeviceId());
        m_State = 4;
    }
}

void CRAnonymousLogin::handleResponseFromRequestId(int requestId, int event, const Value& data)
{
    if (!isWaitingForResponseFromRequestId(requestId, event))
        return;
    m_PendingRequestId = -1;
    if (IsServerError(event) || event == Event_ServerUnavailable) {
        // In state 4 PrepareDeviceLogin has already announced a log-in, which must be undone. In
        // state 2 nothing has been announced yet.
        if (m_State == 4)
            if (ISocialInfo* socialInfo = GetSocialInfo())
                socialInfo->didLogoutFromSocialNetwork();
        // With the id cleared, the completion event carries an empty text.
        m_ConfluoId.clear();
        m_State = event == Event_ServerUnavailable ? 8 : 7;
        return;
    }
    if (m_State == 2) {
        // Only a usable id becomes the device's user.
        const std::string confluoId = event == Event_GetAnonVNMobileIdDone ? BackendIdOf(&data) : std::string();
        if (confluoId.empty()) {
            m_State = 6;
            return;
        }
        m_ConfluoId = confluoId;
        // The log-in is announced before state 3 sends the back-end request. With social
        // authentication off, having the id is already success.
        if (IsSocialAuthenticationEnabled()) {
            PrepareDeviceLogin(m_ConfluoId);
            m_State = 3;
        } else {
            m_State = 5;
        }
        return;
    }
    if (event == Event_AuthenticateSocialDone) {
        m_State = 5;
        return;
    }
    // Only state 4 gets this far, so the log-in announced earlier is taken back before the chain
    // ends as failed.
    if (ISocialInfo* socialInfo = GetSocialInfo())
        socialInfo->didLogoutFromSocialNetwork();
    m_State = 6;
}

std::vector<int> CRAnonymousLogin::getSubRequestIds() const
{
    return SubRequestIdsOf(m_PendingRequestId);
}

// The shared user id changes only in state 5, so a failed attempt leaves the earlier one in place.
// The game event goes out before the completion event in both outcomes. State 6 keeps the original
// error event, while 7 and 8 replace it with the server's.
void CRAnonymousLogin::sendCompleteEvent()
{
    int event = m_OriginalErrorEvent;
    if (m_State == 5) {
        mtxUserInfo().m_VNUID = m_ConfluoId;
        ReregisterCachedDeviceToken(m_PreviousConfluoId, m_ConfluoId);
        CheckAndSetOwnedGame();
        SBSendGameEvent(Event_AnonymousLoginDone, -1, Value());
        event = m_OriginalSuccessEvent;
    } else {
        SBSendGameEvent(Event_AnonymousLoginError, -1, Value());
        if (m_State == 7)
            event = Event_ServerError;
        else if (m_State == 8)
            event = Event_ServerUnavailable;
    }
    MTX_Events_Send_By_CRManager(event, m_OriginalRequestId, Value::MakeText(m_ConfluoId), false);
    finishChainedRequest();
}

} // namespace zorb
