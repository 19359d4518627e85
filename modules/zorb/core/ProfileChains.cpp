// The profile and privacy chains.
#include "zorb/core/ProfileChains.h"

#include "zorb/core/CoreRoutines.h"
#include "zorb/core/CoreStates.h"
#include "zorb/core/FlatRequests.h"
#include "zorb/core/KotanErrorResults.h"
#include "zorb/core/SocialChainValues.h"
#include "zorb/core/SocialEntries.h"
#include "zorb/core/ZorbSocial.h"
#include "zorb/core/ZorbWire.h"

#include <algorithm>
#include <optional>

namespace zorb {

namespace {

// 37 and 111, and 57 too for the core requests, which the core answers
// with it when it cannot deliver them: each ends the chain at server level.
bool ServerFailure(int event)
{
    return IsServerLevelFailure(event, true);
}

// "userInfo" with the full cached record of the one user, and success.
Value UserRecordResults(const std::string& nodusId)
{
    // Reads the record from the cache at the time of the call, so whatever a chain has just
    // learned must be stored there before this runs.
    const std::vector<std::string> ids {nodusId};
    Value results = Value::MakeDictionary();
    results.Set("userInfo", SocialUsersValue(ZorbSocial().getFullSocialUserWithNodusIds(&ids, nullptr)));
    results.SetText("resultCode", "0");
    return results;
}

} // namespace

// A user's profile.

void CRGetUserProfile::initWithNodusId(const std::string& nodusId)
{
    m_NodusId = nodusId;
    checkVisibilityAndProfileAndSetState();
}

// Picks the first step from what is cached. States 1, 3 and 5 are ready to send both lookups, the
// profile alone or the visibility alone; 2, 4 and 6 wait for the same. 7 is success, 8 an error, 9
// a server-level failure and 10 cancelled.
void CRGetUserProfile::checkVisibilityAndProfileAndSetState()
{
    // No value means the visibility is not known, which differs from a known false.
    std::optional<bool> visible = ZorbSocial().getProfileVisibilityWithNodusId(m_NodusId);
    const bool profileCached = ZorbSocial().getUserProfile(m_NodusId).has_value();
    if (!visible) {
        m_State = profileCached ? 5 : 1;
        return;
    }
    // A profile known to be hidden is not fetched: the cached record is the whole answer, with or
    // without a profile in it.
    if (!*visible || profileCached) {
        buildSuccessResults();
        m_State = 7;
        return;
    }
    m_State = 3;
}

// One id cannot name two outstanding requests, so the answer is -1 while both are pending;
// getSubRequestIds lists them both. With one pending it is that one, with none -1.
int CRGetUserProfile::getPendingRequestId() const
{
    if (m_PendingRequestIdForProfile >= 0 && m_PendingRequestIdForVisibility >= 0)
        return -1;
    return m_PendingRequestIdForProfile >= 0 ? m_PendingRequestIdForProfile : m_PendingRequestIdForVisibility;
}

bool CRGetUserProfile::isWaitingForResponseFromRequestId(int requestId, int event) const
{
    // Idle id fields hold -1, so a negative request id has to be refused before it is compared
    // with them.
    if (requestId < 0 || m_State >= 7)
        return false;
    if (requestId == m_PendingRequestIdForProfile)
        return event == Event_GetUserProfileDone || event == Event_GetUserProfileError || ServerFailure(event);
    if (requestId == m_PendingRequestIdForVisibility)
        return event == Event_CheckProfileVisibilityDone || event == Event_CheckProfileVisibilityError ||
               IsServerLevelFailure(event, false);
    return false;
}

// The state moves on only after both checks have read it, since state 1 has to pass both and start
// two requests.
void CRGetUserProfile::sendNextRequest()
{
    if (m_State == 1 || m_State == 3)
        m_PendingRequestIdForProfile = GetUserProfilePrivate(m_NodusId);
    if (m_State == 1 || m_State == 5)
        m_PendingRequestIdForVisibility = CheckProfileVisibility(m_NodusId);
    m_State = m_State == 1 ? 2 : m_State == 3 ? 4 : m_State == 5 ? 6 : m_State;
}

// Tells the core to drop the answers still to come and forgets their ids. The handler clears the
// id that was just answered before it calls this, so only the other lookup is affected.
void CRGetUserProfile::IgnoreOutstanding()
{
    if (m_PendingRequestIdForProfile >= 0)
        MTX_IgnoreResponse(m_PendingRequestIdForProfile, Event_GetUserProfileDone, Event_GetUserProfileError);
    if (m_PendingRequestIdForVisibility >= 0)
        MTX_IgnoreResponse(m_PendingRequestIdForVisibility, Event_CheckProfileVisibilityDone,
                           Event_CheckProfileVisibilityError);
    m_PendingRequestIdForProfile = -1;
    m_PendingRequestIdForVisibility = -1;
}

void CRGetUserProfile::handleResponseFromRequestId(int requestId, int event, const Value& data)
{
    // Must be worked out before the ids are cleared, as it decides which of them this answer
    // belongs to.
    const bool forProfile = requestId == m_PendingRequestIdForProfile;
    if (forProfile)
        m_PendingRequestIdForProfile = -1;
    else
        m_PendingRequestIdForVisibility = -1;
    if (ServerFailure(event)) {
        // The other lookup's answer would reach nobody who asked for it.
        IgnoreOutstanding();
        m_CompletedResults = Value();
        m_State = 9;
        return;
    }
    // A profile answer succeeds only if it also holds a usable profile, and checking that stores
    // it in the cache. For the visibility the event alone decides.
    bool succeeded = forProfile ? event == Event_GetUserProfileDone && handleProfileResponseWithData(data)
                                : event == Event_CheckProfileVisibilityDone;
    if (!succeeded) {
        IgnoreOutstanding();
        buildErrorResultsWithData(data);
        m_State = 8;
        return;
    }
    // With both lookups out, the first success only moves on to waiting for the other: a profile
    // answer leads to 6, a visibility answer to 4. The second success then ends the chain in 7.
    if (m_State == 2) {
        // The visibility chain cached what it learned.
        m_State = forProfile ? 6 : 4;
        return;
    }
    buildSuccessResults();
    m_State = 7;
}

// Returns false without touching the cache when "userProfile" is missing or not a dictionary, and
// the handler then ends the chain as an error.
bool CRGetUserProfile::handleProfileResponseWithData(const Value& data)
{
    const Value* profile = data.Find("userProfile");
    if (!profile || !profile->IsDictionary())
        return false;
    ZorbSocial().updateUserProfileCache(m_NodusId, *profile);
    return true;
}

void CRGetUserProfile::buildErrorResultsWithData(const Value& data)
{
    m_CompletedResults = AutoFormatKotanErrorResults(data);
}

void CRGetUserProfile::buildSuccessResults()
{
    m_CompletedResults = UserRecordResults(m_NodusId);
}

// The ids are cleared and the state set to 10 before the requests are cancelled, so an answer
// arriving meanwhile finds a chain that no longer waits. A second call returns at once. Cancelling
// a chain that has finished but not yet reported drops its event too.
bool CRGetUserProfile::cancel()
{
    if (m_State == 10)
        return true;
    const int profile = m_PendingRequestIdForProfile;
    const int visibility = m_PendingRequestIdForVisibility;
    m_PendingRequestIdForProfile = -1;
    m_PendingRequestIdForVisibility = -1;
    m_State = 10;
    ChainedRequest::cancel();
    if (profile >= 0)
        CancelNetworkRequest(profile);
    if (visibility >= 0)
        CancelNetworkRequest(visibility);
    return true;
}

// A cancelled chain is finished without an event. Otherwise 7 gives the success event, 9 the
// server error, and the rest the error event of the original request.
void CRGetUserProfile::sendCompleteEvent()
{
    if (m_State == 10) {
        finishChainedRequest();
        return;
    }
    int event = m_State == 7 ? m_OriginalSuccessEvent : m_State == 9 ? Event_ServerError : m_OriginalErrorEvent;
    CompleteChain(*this, event, m_CompletedResults);
}

std::vector<int> CRGetUserProfile::getSubRequestIds() const
{
    std::vector<int> ids = PendingRequestIds(m_PendingRequestIdForProfile);
    if (m_PendingRequestIdForVisibility >= 0)
        ids.push_back(m_PendingRequestIdForVisibility);
    return ids;
}

// Whether a profile is visible.

void CRCheckProfileVisibility::initWithNodusId(const std::string& nodusId)
{
    m_NodusId = nodusId;
    // Tests whether a visibility is known, not whether it is true: a profile known to be hidden
    // also completes at once as a success.
    if (ZorbSocial().getProfileVisibilityWithNodusId(nodusId)) {
        buildSuccessResults();
        m_State = 3;
        return;
    }
    m_State = 1;
}

// A server error is accepted here too, but the handler gives it no state of its own: it ends in 4
// and is reported with the original error event.
bool CRCheckProfileVisibility::isWaitingForResponseFromRequestId(int requestId, int event) const
{
    if (m_State != 2 || requestId != m_PendingRequestId || requestId < 0)
        return false;
    return event == Event_CheckProfileVisibilityDone || event == Event_CheckProfileVisibilityError ||
           event == Event_ServerError;
}

void CRCheckProfileVisibility::sendNextRequest()
{
    m_PendingRequestId = CheckProfileVisibilityPrivate(m_NodusId);
    m_State = 2;
}

void CRCheckProfileVisibility::handleResponseFromRequestId(int /*requestId*/, int event, const Value& data)
{
    m_PendingRequestId = -1;
    const Value* visible = data.Find("profileVisible");
    // Only a truth value (or a number) is an answer: anything else fails.
    if (event != Event_CheckProfileVisibilityDone || !visible ||
        !(visible->GetKind() == Value::Kind::Bool || visible->IsNumber())) {
        m_CompletedResults = AutoFormatKotanErrorResults(data);
        m_State = 4;
        return;
    }
    // The cache is updated before the results are built, because they are read back from it.
    ZorbSocial().updateProfileVisibilityCacheWithNodusId(m_NodusId, visible->AsBool(false));
    buildSuccessResults();
    m_State = 3;
}

void CRCheckProfileVisibility::buildSuccessResults()
{
    m_CompletedResults = UserRecordResults(m_NodusId);
}

void CRCheckProfileVisibility::sendCompleteEvent()
{
    CompleteChain(*this, m_State == 3 ? m_OriginalSuccessEvent : m_OriginalErrorEvent, m_CompletedResults);
}

std::vector<int> CRCheckProfileVisibility::getSubRequestIds() const
{
    return PendingRequestIds(m_PendingRequestId);
}

// The player's own privacy setting.

bool CRGetProfilePrivacy::isWaitingForResponseFromRequestId(int requestId, int event) const
{
    if (requestId != m_pendingRequestId || requestId < 0)
        return false;
    // Server-level failures are accepted before the state is looked at, while the request's own
    // events count only in state 2.
    if (IsServerLevelFailure(event, false))
        return true;
    return m_state == 2 && (event == Event_GetProfilePrivacyDone || event == Event_GetProfilePrivacyError);
}

void CRGetProfilePrivacy::sendNextRequest()
{
    m_pendingRequestId = GetProfilePrivacyPrivate();
    m_state = 2;
}

// Ends in 3 for success, 4 for an error with formatted results, or 5 for a server-level failure
// with empty results.
void CRGetProfilePrivacy::handleResponseFromRequestId(int /*requestId*/, int event, const Value& data)
{
    m_pendingRequestId = -1;
    if (IsServerLevelFailure(event, false)) {
        m_completedResults = Value();
        m_state = 5;
        return;
    }
    if (event != Event_GetProfilePrivacyDone) {
        m_completedResults = AutoFormatKotanErrorResults(data);
        m_state = 4;
        return;
    }
    // Everyone may see the profile ("4"), or friends only ("1").
    m_completedResults = Value::MakeDictionary();
    // Letter case does not matter, and an answer other than "everyone" gives "1", the narrower
    // setting.
    m_completedResults.SetText("privacySetting", EqualsIgnoringCase(data.TextOf("privacySetting"), "everyone") ? "4"
                                                                                                               : "1");
    m_completedResults.SetText("resultCode", "0");
    m_state = 3;
}

void CRGetProfilePrivacy::sendCompleteEvent()
{
    int event = m_state == 3 ? m_OriginalSuccessEvent : m_state == 5 ? Event_ServerError : m_OriginalErrorEvent;
    CompleteChain(*this, event, m_completedResults);
}

std::vector<int> CRGetProfilePrivacy::getSubRequestIds() const
{
    return PendingRequestIds(m_pendingRequestId);
}

// Reporting a user.

void CRReportUser::initWithNodusId(const std::string& nodusId, int customerServiceIssue, const std::string& message)
{
    m_NodusId = nodusId;
    m_CustomerServiceIssue = customerServiceIssue;
    m_Message = message;
    // A cached country of at least two characters skips the lookup and starts at state 3, ready to
    // send the report. Otherwise state 1 sends the location lookup first.
    std::optional<std::string> country = ZorbSocial().getCountry();
    if (country && country->size() > 1) {
        m_Country = *country;
        m_State = 3;
        return;
    }
    m_State = 1;
}

bool CRReportUser::isWaitingForResponseFromRequestId(int requestId, int event) const
{
    if (requestId != m_PendingRequestId || requestId < 0)
        return false;
    // The same pending id serves both requests in turn, so the state decides which events belong
    // to it: 2 is the country lookup, 4 the report itself.
    if (m_State == 2)
        return event == Event_GetIPLocationDone || event == Event_GetIPLocationError || ServerFailure(event);
    if (m_State == 4)
        return event == Event_ReportUserDone || event == Event_ReportUserError || IsServerLevelFailure(event, false);
    return false;
}

void CRReportUser::sendNextRequest()
{
    if (m_State == 1) {
        m_PendingRequestId = MTX_GetIPLocation();
        m_State = 2;
    } else if (m_State == 3) {
        m_PendingRequestId = ReportUserPrivate(m_NodusId, m_CustomerServiceIssue, m_Message, m_Country);
        m_State = 4;
    }
}

void CRReportUser::handleResponseFromRequestId(int /*requestId*/, int event, const Value& data)
{
    m_PendingRequestId = -1;
    // Holds for both steps: a server-level failure during the country lookup ends the chain as
    // well, and no report is sent. Only the lookup's own error goes on with the fallback country.
    if (ServerFailure(event)) {
        m_CompletedResults = Value();
        m_State = 7;
        return;
    }
    if (m_State == 2) {
        // Only a country code of letters is kept; anything else reads as the
        // lookup's failure, which never fails the report.
        const bool located = event == Event_GetIPLocationDone && data.IsText() && data.AsText().size() >= 2 &&
                             data.AsText().size() <= 3 &&
                             std::all_of(data.AsText().begin(), data.AsText().end(),
                                         [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
        // "PT" and "PRT" pass, while an empty text, "P1" or "Portugal" do not. Only a country that
        // was found goes into the cache; the fallback serves this report alone, so it does not
        // keep a later report from looking again.
        if (located) {
            m_Country = data.AsText();
            ZorbSocial().updateCountryCache(m_Country);
        } else {
            PRINT_LOG("Error getting IP location for ReportUser. Defaulting to PT");
            m_Country = kFallbackCountry;
        }
        m_State = 3;
        return;
    }
    // The server's data is passed on unchanged for success and error alike, without the error
    // formatting that the other chains here apply.
    m_CompletedResults = data;
    m_State = event == Event_ReportUserDone ? 5 : 6;
}

void CRReportUser::sendCompleteEvent()
{
    // 5 is a report that was accepted, 7 a server-level failure, and 6 gives the original error
    // event.
    int event = m_State == 5 ? m_OriginalSuccessEvent : m_State == 7 ? Event_ServerError : m_OriginalErrorEvent;
    CompleteChain(*this, event, m_CompletedResults);
}

std::vector<int> CRReportUser::getSubRequestIds() const
{
    return PendingRequestIds(m_PendingRequestId);
}

} // namespace zorb
