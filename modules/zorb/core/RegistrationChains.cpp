// Account registration and the password change, as chains.
#include "zorb/core/RegistrationChains.h"

#include "zorb/core/AccountRequests.h"
#include "zorb/core/AdTracking.h"
#include "zorb/core/BackendLoginChains.h"
#include "zorb/core/CoreStates.h"
#include "zorb/core/FlatRequests.h"
#include "zorb/core/KotanErrorResults.h"
#include "zorb/core/SocialChainValues.h"
#include "zorb/core/SocialEntries.h"
#include "zorb/core/SwitchboardCalls.h"
#include "zorb/core/ZorbEvents.h"
#include "zorb/core/ZorbSocial.h"

#include <cctype>

namespace zorb {

namespace {

constexpr int kLocationDone = 290;
constexpr int kLocationError = 291;
constexpr int kRegisterDone = 257;
constexpr int kRegisterError = 256;
constexpr int kPasswordChanged = 205;
constexpr int kDiscoverableDone = 234;
constexpr int kDiscoverableError = 235;
// The owner of the discoverability change the registration asks for.
constexpr int kRegistrationOwner = 5;

// 37, 57 and 111: the server failed rather than answered. The registration
// ends on all three; literally it awaited 37 alone and waited for ever on
// the others.
bool IsServerFailure(int event)
{
    return IsServerLevelFailure(event, true);
}

// A country code as the location answers it: two or three letters.
std::string CountryOf(const Value& data)
{
    if (!data.IsText())
        return {};
    const std::string& text = data.AsText();
    if (text.size() < 2 || text.size() > 3)
        return {};
    // The cast matters because isalpha is undefined for a negative char, which a non-ASCII byte
    // can be.
    for (char c : text)
        if (!std::isalpha(static_cast<unsigned char>(c)))
            return {};
    return text;
}

Value NoUserIdError()
{
    return CreateStandardErrorDictionary({}, {}, "-1010", "Error getting anonymous VNMobile UID for registration");
}

} // namespace

// Sends nothing; it only stores the fields and picks the first step for sendNextRequest.
void CRRegisterKotanUser::initWithUsername(const std::string& username, const std::string& email,
                                           const std::string& password, const std::string& birthdate,
                                           const std::string& language, const std::string& TOSVersion,
                                           const std::string& status, bool globalOptIn, bool thirdPartyOptIn)
{
    m_Username = username;
    m_Email = email;
    m_Password = password;
    m_BirthDate = birthdate;
    m_Language = language;
    m_TOSVersion = TOSVersion;
    m_Status = status;
    m_GlobalOptIn = globalOptIn;
    m_ThirdPartyOptIn = thirdPartyOptIn;
    m_Country = ZorbSocial().getRegistrationCountry().value_or("");
    // With a known country such as "US" the chain starts at 1 and asks for the user id alone.
    // Otherwise it starts at 3 and asks for the user id and the location together.
    m_State = m_Country.size() > 1 ? 1 : 3;
}

// An answer counts only if its id is one of the two pending ones and its event fits the current
// state. A server failure is accepted for a pending id in every state but 12, the cancelled one,
// so the chain can't hang on it.
bool CRRegisterKotanUser::isWaitingForResponseFromRequestId(int requestId, int event) const
{
    if (requestId < 0 || m_State == 12)
        return false;
    const bool userId = requestId == m_PendingRequestId;
    const bool location = requestId == m_IPLocationPendingRequestId;
    if (!userId && !location)
        return false;
    if (IsServerFailure(event))
        return true;
    const bool userIdEvent = event == Event_GetAnonVNMobileIdDone || event == Event_GetAnonVNMobileIdError;
    const bool locationEvent = event == kLocationDone || event == kLocationError;
    switch (m_State) {
    case 2:
        return userId && userIdEvent;
    // Both requests are out in this state and may answer in either order.
    case 4:
        return (userId && userIdEvent) || (location && locationEvent);
    case 5:
        return location && locationEvent;
    case 7:
        return userId && (event == kRegisterDone || event == kRegisterError);
    case 9:
        return userId && (event == Event_AuthenticateVeloraUserDone || event == Event_AuthenticateVeloraUserError);
    default:
        return false;
    }
}

// Acts in states 1, 3, 6 and 8 and moves on to the matching waiting state, 2, 4, 7 or 9. In the
// others it does nothing, so a second call while an answer is awaited doesn't send the request
// twice.
void CRRegisterKotanUser::sendNextRequest()
{
    switch (m_State) {
    case 1:
        m_PendingRequestId = GetAnonVNMobileUId(false, 0);
        m_State = 2;
        break;
    case 3:
        m_PendingRequestId = GetAnonVNMobileUId(false, 0);
        m_IPLocationPendingRequestId = MTX_GetIPLocation();
        m_State = 4;
        break;
    // Reached only once the user id is stored and the country is settled, from the start, by the
    // location or by the fallback.
    case 6:
        m_PendingRequestId = ZorbSocial().MTXKOTAN_RegisterKotanUser(
            m_ConfluoId, m_Username, m_Email, m_Password, m_BirthDate, m_Country, m_Language, m_TOSVersion, m_Status,
            m_GlobalOptIn, m_ThirdPartyOptIn);
        m_State = 7;
        // A refused registration is answered by nobody.
        if (m_PendingRequestId < 0) {
            m_PendingRequestId = -1;
            // The chain ends here itself, with the refusal as its result, since state 7 would wait
            // for an answer that can't come.
            m_CompletedResults = RefusedCallError();
            m_State = 11;
        }
        break;
    case 8:
        m_PendingRequestId = AuthenticateEncryptedTokenPrivate(m_ConfluoId, m_EncryptedToken);
        m_State = 9;
        break;
    default:
        break;
    }
}

// A failed location doesn't end the registration: an error, a server failure or a malformed code
// such as "U1" leads to the fallback country. Only a country really answered goes into the cache,
// so the fallback is not remembered as the user's own.
void CRRegisterKotanUser::LocationAnswered(int event, const Value& data)
{
    m_IPLocationPendingRequestId = -1;
    const std::string country = event == kLocationDone ? CountryOf(data) : std::string();
    if (country.empty()) {
        m_Country = kFallbackCountry;
    } else {
        m_Country = country;
        ZorbSocial().updateCountryCache(country);
    }
    // With the user id still awaited it waits for that alone; with it, the
    // registration goes out.
    m_State = m_State == 4 ? 2 : 6;
}

// Unlike the location, the user id is indispensable: an error, a server failure or a reply without
// an id ends the chain in state 11.
void CRRegisterKotanUser::UserIdAnswered(int event, const Value& data)
{
    m_PendingRequestId = -1;
    const std::string confluoId = event == Event_GetAnonVNMobileIdDone ? BackendIdOf(&data) : std::string();
    if (confluoId.empty()) {
        // The location is still pending here only when the user id answered first. Its id is
        // dropped, so a late location can't bring the ended chain back to life.
        if (m_IPLocationPendingRequestId >= 0)
            MTX_IgnoreResponse(m_IPLocationPendingRequestId, kLocationDone, kLocationError);
        m_IPLocationPendingRequestId = -1;
        m_CompletedResults = NoUserIdError();
        m_State = 11;
        return;
    }
    m_ConfluoId = confluoId;
    // From 4 the location is still missing, so the chain waits in 5; from 2 everything is there
    // and 6 sends the registration. Starting at 3, the path is 4, 5, 6 or 4, 2, 6, depending on
    // which answer comes first.
    m_State = m_State == 4 ? 5 : 6;
}

void CRRegisterKotanUser::handleResponseFromRequestId(int requestId, int event, const Value& data)
{
    if (!isWaitingForResponseFromRequestId(requestId, event))
        return;
    // Tested before the user id because state 4 accepts both, and only the request id tells the
    // two apart, even for a server failure.
    if (requestId == m_IPLocationPendingRequestId && (m_State == 4 || m_State == 5)) {
        LocationAnswered(event, data);
        return;
    }
    if (m_State == 2 || m_State == 4) {
        UserIdAnswered(event, data);
        return;
    }
    m_PendingRequestId = -1;
    // Overwritten by each later step, so a successful registration reports the data of the log-in
    // that follows it and not that of the registration reply.
    m_CompletedResults = data;
    if (m_State == 7) {
        if (event == kRegisterDone) {
            AdTracking::sharedInstance().trackUserRegistered("");
            m_EncryptedToken = data.TextOf("encryptedToken");
            m_State = 8;
        } else {
            // Server failures end up here too, as any event other than the success one does.
            m_State = 11;
        }
        return;
    }
    if (m_State == 9) {
        if (event == Event_AuthenticateVeloraUserDone) {
            // Nobody waits for this change: its answers are ignored and the registration counts as
            // complete whatever comes of it.
            MTX_IgnoreResponse(SBChangeDiscoverableByEmail(true, kRegistrationOwner), kDiscoverableDone,
                               kDiscoverableError);
            m_State = 10;
        } else {
            m_State = 11;
        }
    }
}

bool CRRegisterKotanUser::cancel()
{
    ChainedRequest::cancel();
    // Goes through pointers so that both fields are themselves reset to -1; state 4 can have two
    // requests out at once.
    for (int* pending : {&m_PendingRequestId, &m_IPLocationPendingRequestId}) {
        if (*pending >= 0 && *pending != m_OriginalRequestId)
            CancelNetworkRequest(*pending);
        *pending = -1;
    }
    // The account exists once the registration went out: it does not stay
    // logged in behind a cancelled registration.
    if (m_State > 6)
        LogOut(true);
    // From here no answer is accepted any more, and sendCompleteEvent reports nothing but still
    // finishes the chain.
    m_State = 12;
    return true;
}

std::vector<int> CRRegisterKotanUser::getSubRequestIds() const
{
    std::vector<int> ids;
    for (int id : {m_PendingRequestId, m_IPLocationPendingRequestId})
        if (id >= 0)
            ids.push_back(id);
    return ids;
}

// The caller's own result goes out first and the game-wide events after it. Every end other than
// state 10 is reported with the error event.
void CRRegisterKotanUser::sendCompleteEvent()
{
    if (m_State != 12) {
        const bool succeeded = m_State == 10;
        MTX_Events_Send_By_CRManager(succeeded ? m_OriginalSuccessEvent : m_OriginalErrorEvent, m_OriginalRequestId,
                                     m_CompletedResults, false);
        if (succeeded) {
            SBSendGameEvent(Event_RegistrationComplete, -1, Value());
            if (IsLoggedIn())
                SBSendGameEvent(Event_UserLoggedIn, -1, Value());
        }
    }
    finishChainedRequest();
}

// The password change.

void CRChangePassword::initWithPassword(const std::string& newPassword)
{
    // The e-mail is taken now because the log-in after the change needs it together with the new
    // password.
    m_NewPassword = newPassword;
    if (std::optional<SocialUser> user = GetCurrentUser())
        m_Email = user->email;
    m_State = 1;
}

bool CRChangePassword::isWaitingForResponseFromRequestId(int requestId, int event) const
{
    if (requestId != m_PendingRequestId || requestId < 0)
        return false;
    if (event == Event_ServerError || event == Event_VeloraServerError)
        return true;
    // In this state 204 is the refusal: handleResponseFromRequestId turns it into formatted error
    // results and state 6.
    if (m_State == 2)
        return event == kPasswordChanged || event == 204;
    // The log-in again may also end "unavailable"; the password changed all
    // the same, and without it the change would never report.
    return m_State == 4 && (event == Event_AuthenticateVeloraUserDone || event == Event_AuthenticateVeloraUserError ||
                            event == Event_ServerUnavailable);
}

// State 3 is reached only after the server confirmed the change, so the new password is never used
// to log in before it is valid.
void CRChangePassword::sendNextRequest()
{
    if (m_State == 1) {
        m_PendingRequestId = ChangePasswordPrivate(m_NewPassword);
        m_State = 2;
    } else if (m_State == 3) {
        m_PendingRequestId = AuthenticateKotanUser(m_Email, m_NewPassword);
        m_State = 4;
    }
}

void CRChangePassword::handleResponseFromRequestId(int requestId, int event, const Value& data)
{
    if (!isWaitingForResponseFromRequestId(requestId, event))
        return;
    m_PendingRequestId = -1;
    if (m_State == 4) {
        // The log-in's outcome does not change the result: the password did
        // change.
        m_State = 5;
        return;
    }
    // Kept apart from a refusal: state 7 makes sendCompleteEvent report Event_ServerError,
    // whichever of the two failures came in, with empty results.
    if (event == Event_ServerError || event == Event_VeloraServerError) {
        m_CompletedResults = Value();
        m_State = 7;
        return;
    }
    if (event == kPasswordChanged) {
        // These results survive the log-in that follows, since the state 4 branch above returns
        // without touching them.
        m_CompletedResults = data;
        m_State = 3;
    } else {
        m_CompletedResults = AutoFormatKotanErrorResults(data);
        m_State = 6;
    }
}

std::vector<int> CRChangePassword::getSubRequestIds() const
{
    return SubRequestIdsOf(m_PendingRequestId);
}

void CRChangePassword::sendCompleteEvent()
{
    // The error event is the default, which leaves it for state 6; 5 and 7 replace it.
    int event = m_OriginalErrorEvent;
    if (m_State == 5)
        event = m_OriginalSuccessEvent;
    else if (m_State == 7)
        event = Event_ServerError;
    MTX_Events_Send_By_CRManager(event, m_OriginalRequestId, m_CompletedResults, false);
    finishChainedRequest();
}

} // namespace zorb
