// The back-end log-in, its session key's renewal and the auth token's
// renewal, as chains.
#include "zorb/core/BackendLoginChains.h"

#include "zorb/core/ContentRequests.h"
#include "zorb/core/CoreController.h"
#include "zorb/core/CoreRoutines.h"
#include "zorb/core/CoreStates.h"
#include "zorb/core/CoreUserInfo.h"
#include "zorb/core/FlatRequests.h"
#include "zorb/core/SdkStartUp.h"
#include "zorb/core/SocialEntries.h"
#include "zorb/core/ISocialInfo.h"
#include "zorb/core/ZorbEvents.h"
#include "zorb/core/ZorbSocial.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <ctime>
#include <string>

namespace zorb {

namespace {

// Longer ids than any the back-end hands out are not ids.
constexpr size_t kMaxIdLength = 64;

// Three chains keep the back-end log-in alive. The log-in looks a user up, creates one if the
// server does not know it, then fetches a session key, trying each step a second time before
// giving up. The session key's renewal is a single request, and the auth token's renewal falls
// back to a log-out after its second failure. Handlers only store values and move the state; the
// completion methods then apply them to the social info, or log the user out of the social network
// when the log-in or session key fails.
bool IsServerLevel(int event)
{
    return event == Event_ServerError || event == Event_SocialServerError;
}

void TellLoggedOut()
{
    // The social info may be absent, and then there is nobody to tell.
    if (ISocialInfo* socialInfo = GetSocialInfo())
        socialInfo->didLogoutFromSocialNetwork();
}

// "secondsToExpiration" as a whole number of seconds; 0 when unreadable.
int SecondsOf(const std::string& text)
{
    char* end = nullptr;
    double seconds = std::strtod(text.c_str(), &end);
    // The whole text must be a number: "3600.9" gives 3600, while "12s", "-5" and an empty text
    // give 0. The upper bound of 1e9 keeps the cast below within the range of a 32-bit int.
    if (text.empty() || *end != '\0' || !std::isfinite(seconds) || seconds < 0 || seconds > 1e9)
        return 0;
    return static_cast<int>(seconds);
}

// A session key answer: both values, false when the key is missing (the
// step then failed, whatever the event said).
bool ReadSessionKey(const Value& data, std::string& key, std::string& seconds)
{
    // On a missing, non-text or empty key the function returns before writing, so both output
    // strings keep their old values.
    const Value* keyValue = data.Find("sessionKey");
    if (!keyValue || !keyValue->IsText() || keyValue->AsText().empty())
        return false;
    key = keyValue->AsText();
    // The expiry is optional. A number such as 3600.7 becomes "3600", text is taken as it stands,
    // and anything else becomes an empty string, which SecondsOf later reads as 0.
    const Value* secondsValue = data.Find("secondsToExpiration");
    if (secondsValue && secondsValue->IsNumber())
        seconds = std::to_string(static_cast<long long>(secondsValue->AsNumber()));
    else
        seconds = secondsValue && secondsValue->IsText() ? secondsValue->AsText() : std::string();
    return true;
}

} // namespace

std::vector<int> SubRequestIdsOf(int pendingRequestId)
{
    // A negative id means nothing is pending, so no sub-request is reported.
    if (pendingRequestId < 0)
        return {};
    return {pendingRequestId};
}

// Turns an id sent as text or as a number into one text form. An empty result means the id is
// unusable, and the callers treat that as a failed step.
std::string BackendIdOf(const Value* value)
{
    if (!value)
        return {};
    std::string id;
    if (value->IsText()) {
        id = value->AsText();
    } else if (value->IsNumber()) {
        double number = value->AsNumber();
        // Whole numbers up to 9.0e15 are exact in a double, so the text shows the id as sent: 42.0
        // becomes "42", while 42.5 and negative numbers are rejected.
        if (!std::isfinite(number) || number < 0 || number > 9.0e15 || number != std::floor(number))
            return {};
        id = std::to_string(static_cast<long long>(number));
    }
    // Values that are neither text nor number arrive here still empty and are rejected too. 64
    // characters pass, 65 do not.
    if (id.empty() || id.size() > kMaxIdLength)
        return {};
    // Only letters, digits, '-' and '_' are let through, so "a/b" or "12 34" gives an empty id.
    // The cast is needed because isalnum is undefined for negative char values.
    for (char c : id)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_'))
            return {};
    return id;
}

// The back-end log-in.

void CRAuthenticateRuckus::initWithConfluoId(const std::string& confluoId, const std::string& authMethod,
                                             const std::string& authParams)
{
    m_ConfluoId = confluoId;
    m_AuthMethod = authMethod;
    m_AuthParams = authParams;
    // States 1, 3 and 5 are ready to send, and 2, 4 and 6 await the matching answer. State 7 is
    // success, 8 an ordinary failure, 9 a server error and 10 an unavailable server.
    m_State = 1;
}

bool CRAuthenticateRuckus::isWaitingForResponseFromRequestId(int requestId, int event) const
{
    // Rejects negative ids outright, since the idle value -1 would otherwise equal an event's -1.
    if (requestId != m_PendingRequestId || requestId < 0)
        return false;
    // These can come in place of any step's answer, so they are accepted whatever the state.
    if (event == Event_ServerError || event == Event_ServerUnavailable || event == Event_SocialServerError)
        return true;
    switch (m_State) {
    case 2:
        return event == Event_RuckusGetUserDone || event == Event_RuckusGetUserError;
    case 4:
        return event == Event_RuckusPostUserDone || event == Event_RuckusPostUserError;
    case 6:
        return event == Event_RuckusGetTokenDone || event == Event_RuckusGetTokenError;
    default:
        return false;
    }
}

void CRAuthenticateRuckus::sendNextRequest()
{
    switch (m_State) {
    case 1:
        m_PendingRequestId = RuckusGetUserIndirectPrivate("confluo", m_ConfluoId);
        m_State = 2;
        break;
    case 3:
        // Reached only when the lookup said the user does not exist, or to repeat a failed
        // creation.
        m_PendingRequestId = RuckusPostUserPrivate("confluo", m_ConfluoId, m_AuthMethod, m_AuthParams);
        m_State = 4;
        break;
    case 5:
        // Needs the back-end user id, which by now has come from either the lookup or the
        // creation.
        m_PendingRequestId = RuckusGetTokenPrivate(m_ConfluoId, m_RuckusUserId, m_AuthMethod, m_AuthParams);
        m_State = 6;
        break;
    default:
        break;
    }
}

void CRAuthenticateRuckus::StepFailed(int event, const Value& data, int& retryCount, int retryState,
                                      const char* stage)
{
    // The counter belongs to the step that failed, so each step has one retry of its own. A lookup
    // that fails twice runs through states 1, 2, 1, 2 and then ends in 8 or 9.
    if (retryCount == 0) {
        retryCount = 1;
        m_State = retryState;
        return;
    }
    // Only the second failure's data is kept, marked with the stage that failed; the first
    // attempt's error is dropped.
    m_CompletedResults = logErrorStageInResultDictionary(data, stage, false);
    m_State = IsServerLevel(event) ? 9 : 8;
}

void CRAuthenticateRuckus::handleResponseFromRequestId(int requestId, int event, const Value& data)
{
    // Tests the id and event again, so an answer that does not belong to the current step changes
    // nothing.
    if (!isWaitingForResponseFromRequestId(requestId, event))
        return;
    // Cleared after the test above, which still needs the old value.
    m_PendingRequestId = -1;
    // An unavailable server ends the chain at once and uses up no retry.
    if (event == Event_ServerUnavailable) {
        m_CompletedResults = Value();
        m_State = 10;
        return;
    }
    switch (m_State) {
    case 2:
        if (event == Event_RuckusGetUserDone) {
            // A found user without a usable id is no user: the step failed.
            m_RuckusUserId = BackendIdOf(data.Find("ruckusUserId"));
            if (!m_RuckusUserId.empty()) {
                // An existing user skips creation and goes straight to the token step.
                m_State = 5;
                return;
            }
        } else if (data.IsDictionary() && data.TextOf("errorCode") == "404" &&
                   data.TextOf("errorType") == "NO_SUCH_RESOURCE") {
            // An unknown user is an expected answer and not a failure, so it leads to creation
            // without touching the retry count. Both the 404 code and the type must match; another
            // 404 counts as a failed lookup.
            m_State = 3;
            return;
        }
        // Also reached by a success event without a usable id. The step is then repeated from
        // state 1.
        StepFailed(event, data, m_GetUserRetryCount, 1, "RuckusGetUser");
        break;
    case 4:
        if (event == Event_RuckusPostUserDone) {
            m_RuckusUserId = BackendIdOf(data.Find("ruckusUserId"));
            if (!m_RuckusUserId.empty()) {
                // Only a newly created user is entered in the map here, and before the token step,
                // so the entry stays even if fetching the token fails.
                ZorbSocial().updateConfluoIdRuckusIdMap(m_ConfluoId, m_RuckusUserId);
                m_State = 5;
                return;
            }
        }
        StepFailed(event, data, m_PostUserRetryCount, 3, "RuckusPostUser");
        break;
    case 6:
        // A success event alone is not enough: without a session key the step counts as failed and
        // is repeated from state 5.
        if (event == Event_RuckusGetTokenDone &&
            ReadSessionKey(data, m_SessionKey, m_SessionKeySecondsToExpiration)) {
            m_State = 7;
            return;
        }
        StepFailed(event, data, m_GetAuthRetryCount, 5, "RuckusGetToken");
        break;
    default:
        break;
    }
}

std::vector<int> CRAuthenticateRuckus::getSubRequestIds() const
{
    return SubRequestIdsOf(m_PendingRequestId);
}

void CRAuthenticateRuckus::sendCompleteEvent()
{
    ISocialInfo* socialInfo = GetSocialInfo();
    // The ordinary error event and the stored results are the default; the branches below replace
    // them for success, a server error or an unavailable server.
    int event = m_OriginalErrorEvent;
    Value results = m_CompletedResults;
    if (m_State == 7) {
        SocialUser user;
        user.vnmobileUserId = m_ConfluoId;
        // The same id serves as both the user id and the application user id; only the back-end id
        // differs.
        user.ruckusApplicationUserId = m_ConfluoId;
        user.ruckusUserId = m_RuckusUserId;
        if (socialInfo) {
            // Any earlier log-in is ended before the new one begins. The session key, the back-end
            // id and the renewal timer follow, once the new user is in place.
            socialInfo->didLogoutFromSocialNetwork();
            socialInfo->didLoginToSocialNetworkWithAppUserId(user.ruckusApplicationUserId,
                                                             CoreController::Get().GetDeviceId(), user);
            socialInfo->setRuxSessionKey(m_SessionKey);
            socialInfo->didReceiveGetUserIndirectWithRuckusUserID(m_RuckusUserId, m_ConfluoId);
            // An unreadable expiry arrives here as 0; it does not make the log-in fail.
            socialInfo->resetRenewTokenTimer(SecondsOf(m_SessionKeySecondsToExpiration));
        }
        event = m_OriginalSuccessEvent;
        results = Value();
    } else {
        // A failed log-in also ends any earlier one, and does so before the event goes out, so
        // listeners already find the user logged out.
        TellLoggedOut();
        if (m_State == 9)
            event = Event_ServerError;
        else if (m_State == 10)
            event = Event_ServerUnavailable;
    }
    MTX_Events_Send_By_CRManager(event, m_OriginalRequestId, results, false);
    finishChainedRequest();
}

// The session key's renewal.

void CRRenewRuckusToken::initWithConfluoId(const std::string& confluoId, const std::string& ruckusUserId,
                                           const std::string& authMethod, const std::string& authParams)
{
    m_ConfluoId = confluoId;
    // The back-end id is handed in, so a renewal needs no lookup or creation and consists of the
    // token request alone.
    m_RuckusUserId = ruckusUserId;
    m_AuthMethod = authMethod;
    m_AuthParams = authParams;
    m_State = 1;
}

bool CRRenewRuckusToken::isWaitingForResponseFromRequestId(int requestId, int event) const
{
    // All accepted events need state 2, so nothing is taken before the request is sent or after it
    // is answered.
    return m_State == 2 && requestId == m_PendingRequestId && requestId >= 0 &&
           (event == Event_ServerError || event == Event_SocialServerError || event == Event_RuckusGetTokenDone ||
            event == Event_RuckusGetTokenError);
}

void CRRenewRuckusToken::sendNextRequest()
{
    m_PendingRequestId = RuckusGetTokenPrivate(m_ConfluoId, m_RuckusUserId, m_AuthMethod, m_AuthParams);
    m_State = 2;
}

void CRRenewRuckusToken::handleResponseFromRequestId(int requestId, int event, const Value& data)
{
    if (!isWaitingForResponseFromRequestId(requestId, event))
        return;
    m_PendingRequestId = -1;
    // A success event without a key goes on to the last branch and ends as an ordinary failure.
    if (event == Event_RuckusGetTokenDone && ReadSessionKey(data, m_SessionKey, m_SessionKeySecondsToExpiration)) {
        m_State = 3;
    } else if (event == Event_ServerError) {
        // Only Event_ServerError leads to state 5. Event_SocialServerError takes the branch below,
        // keeps its data and is reported through the original error event.
        m_CompletedResults = Value();
        m_State = 5;
    } else {
        m_CompletedResults = data;
        m_State = 4;
    }
}

std::vector<int> CRRenewRuckusToken::getSubRequestIds() const
{
    return SubRequestIdsOf(m_PendingRequestId);
}

void CRRenewRuckusToken::sendCompleteEvent()
{
    ISocialInfo* socialInfo = GetSocialInfo();
    // A successful renewal replaces the key, restarts the timer and sends no event. Only failures
    // are reported.
    if (m_State == 3) {
        if (socialInfo) {
            socialInfo->setRuxSessionKey(m_SessionKey);
            socialInfo->resetRenewTokenTimer(SecondsOf(m_SessionKeySecondsToExpiration));
        }
        PRINT_LOG("*** RuckusToken Renewal SUCCESS.");
    } else {
        // A failed renewal ends the social log-in first, then sends its event.
        TellLoggedOut();
        if (m_State == 5) {
            PRINT_LOG("*** RuckusToken Renewal ERROR! Server error!");
            MTX_Events_Send_By_CRManager(Event_ServerError, m_OriginalRequestId, m_CompletedResults, false);
        } else {
            PRINT_LOG("*** RuckusToken Renewal ERROR!");
            MTX_Events_Send_By_CRManager(m_OriginalErrorEvent, m_OriginalRequestId, m_CompletedResults, false);
        }
    }
    finishChainedRequest();
}

// The auth token's renewal.

void CRRenewAuthToken::initWithConfluoId(const std::string& confluoId, const std::string& encryptedToken)
{
    m_ConfluoId = confluoId;
    m_EncryptedToken = encryptedToken;
    m_State = 1;
}

bool CRRenewAuthToken::isWaitingForResponseFromRequestId(int requestId, int event) const
{
    if (requestId != m_PendingRequestId || requestId < 0)
        return false;
    // Accepted on the id alone, because either the token request or the log-out can end this way.
    if (event == Event_ServerError || event == Event_VeloraServerError)
        return true;
    if (m_State == 2)
        return event == Event_GetAuthTokenDone || event == Event_GetAuthTokenError;
    // The anonymous log-in after the log-out also ends with "unavailable".
    if (m_State == 4)
        return event == Event_LogoutDone || event == Event_LogoutError || event == Event_ServerUnavailable;
    return false;
}

void CRRenewAuthToken::sendNextRequest()
{
    if (m_State == 1) {
        m_PendingRequestId = ZorbSocial().MTXKOTAN_GetAuthToken(m_ConfluoId, m_EncryptedToken);
        // Set before the refusal test because the handler called there acts by state and would
        // otherwise not count the attempt.
        m_State = 2;
        // A refused request is a failed attempt, answered by nobody.
        if (m_PendingRequestId < 0)
            handleResponseFromRequestId(m_PendingRequestId, Event_GetAuthTokenError, Value());
        return;
    }
    // Reached after the second failed attempt: the chain gives up on the token and logs the user
    // out.
    if (m_State == 3) {
        LogVNServer(80054, 15, "Automatic", 15, "No Data Connection", static_cast<double>(std::time(nullptr)));
        // The second argument is false when the last attempt ended with a server error and true
        // after other failures.
        m_PendingRequestId = LogOutPrivate(false, !m_RenewFailedWithServerError);
        m_State = 4;
    }
}

void CRRenewAuthToken::handleResponseFromRequestId(int requestId, int event, const Value& data)
{
    // A negative id comes from the direct call in sendNextRequest after a refusal. It would fail
    // the waiting test, so the test is skipped for it.
    if (requestId >= 0 && !isWaitingForResponseFromRequestId(requestId, event))
        return;
    m_PendingRequestId = -1;
    if (m_State == 2) {
        if (event == Event_GetAuthTokenDone) {
            const Value* token = data.Find("authToken");
            // A success event without a non-empty text token falls through and counts as a failed
            // attempt.
            if (token && token->IsText() && !token->AsText().empty()) {
                m_AuthToken = token->AsText();
                m_State = 5;
                return;
            }
        }
        // A count of 1 goes back to state 1 for another try; a count of 2 goes on to the log-out.
        ++m_RetryAttemptNumber;
        if (m_RetryAttemptNumber < 2) {
            m_State = 1;
            return;
        }
        // Only the last attempt decides this, since an earlier failure has already returned above.
        if (event == Event_ServerError || event == Event_VeloraServerError)
            m_RenewFailedWithServerError = true;
        m_State = 3;
        return;
    }
    // Both answers to the log-out, done or error, give state 6. A server error or an unavailable
    // server gives state 7.
    if (m_State == 4)
        m_State = (event == Event_LogoutDone || event == Event_LogoutError) ? 6 : 7;
}

std::vector<int> CRRenewAuthToken::getSubRequestIds() const
{
    return SubRequestIdsOf(m_PendingRequestId);
}

void CRRenewAuthToken::sendCompleteEvent()
{
    if (m_State == 5) {
        IZorbSocial& social = ZorbSocial();
        // The social module gets the new token before its renewal timer is restarted.
        social.MTXKOTAN_SetAuthTokenString(m_AuthToken);
        social.MTXKOTAN_ResetRenewAuthTokenTimer();
        ISocialInfo* socialInfo = GetSocialInfo();
        // The social info is logged in again only when social authentication is on and it still
        // holds a different token, so an unchanged token causes no second log-in.
        if (IsSocialAuthenticationEnabled() && socialInfo &&
            socialInfo->getRuckusSocialAuthParams() != m_AuthToken) {
            // Without a current user an empty one is passed, so the new token still reaches the
            // social info.
            std::optional<SocialUser> user = GetCurrentUser();
            socialInfo->didLoginToSocialNetworkWithAppUserId(m_ConfluoId, m_AuthToken,
                                                             user ? *user : SocialUser());
        }
        PRINT_LOG("*** AuthToken Renewal SUCCESS.");
    } else if (m_State == 6) {
        PRINT_LOG("*** AuthToken Renewal ERROR!");
        // The token could not be renewed but the log-out was answered, so the caller gets its own
        // error event with a standard error.
        MTX_Events_Send_By_CRManager(m_OriginalErrorEvent, m_OriginalRequestId, CreateStandardErrorDictionary(),
                                     false);
    } else {
        // The log-out itself failed at server level, so the general server error replaces the
        // caller's error event and carries no data.
        MTX_Events_Send_By_CRManager(Event_ServerError, m_OriginalRequestId, Value(), false);
    }
    finishChainedRequest();
}

} // namespace zorb
