// The start-up refresh's steps and the answers that move it on.
#include "zorb/core/CRAppStart.h"

#include "zorb/core/CoreController.h"
#include "zorb/core/CoreRoutines.h"
#include "zorb/core/CoreStates.h"
#include "zorb/core/DeviceIdentity.h"
#include "zorb/core/FlatRequests.h"
#include "zorb/core/RequestBookkeeping.h"
#include "zorb/core/SocialEntries.h"

#include <memory>
#include <string>

namespace zorb {

namespace {

// The internal answers of the director and the switches (to chains only).
constexpr int kDirectionDone = 308;
constexpr int kDirectionFailed = 309;
constexpr int kSwitchesDone = 300;
constexpr int kSwitchesFailed = 301;

// Validation answers a device id the server no longer knows, or one it
// refuses for good (whose cached copy must go): both want a new one.
constexpr int kUnknownDeviceId = -20093;
constexpr int kRevokedDeviceId = -20094;

// The refresh constructed last. The pointer does not own it: the chain manager does, and the
// destructor clears it.
CRAppStart* s_Current = nullptr;
int s_InstanceCount = 0;

bool IsDirectionAnswer(int event)
{
    return event == kDirectionDone || event == kDirectionFailed;
}

// This is a range test, so it takes in every event numbered between the two ends. An unrelated
// event given a number in there would count as a user-id answer.
bool IsUserIdAnswer(int event)
{
    return event >= Event_GetAnonVNMobileIdDone && event <= Event_GetLatestVNMobileIdError;
}

} // namespace

CRAppStart::CRAppStart()
{
    ++s_InstanceCount;
    s_Current = this;
}

CRAppStart::~CRAppStart()
{
    --s_InstanceCount;
    // A later refresh may already be the current one.
    if (s_Current == this)
        s_Current = nullptr;
}

// Odd states below kDone have a request to send and even ones wait for an answer, so new steps
// must be numbered in such pairs.
bool CRAppStart::isWaitingToSendNextRequest() const
{
    return m_State < kDone && m_State % 2 == 1;
}

// The request has already been made when its id arrives here, as the call is evaluated for the
// argument. What is left is to record the id, raise the request in the queue and move on to the
// waiting state. A priority of 0 leaves the queue as it is.
void CRAppStart::Send(int requestId, int priority, int nextState, const char* line)
{
    CoreController& controller = CoreController::Get();
    m_PendingRequestId = requestId;
    if (priority > 0) {
        controller.setRequestPriority(priority, requestId);
        controller.prioritySortRequestQueue();
    }
    m_State = nextState;
    PRINT_LOG(std::string("AppStart::") + line + ", on request id: " + std::to_string(requestId));
}

void CRAppStart::sendNextRequest()
{
    CoreController& controller = CoreController::Get();
    switch (m_State) {
    case kSendDirection:
        Send(GetDirectionByBundle(), 4, kWaitDirection, "Made request for direction");
        break;
    case kSendSwitches:
        Send(GetVeloraDefensiveSwitches(), 3, kWaitSwitches, "Made request for switches");
        break;
    case kSendValidate:
        Send(ValidateDeviceId(controller.mUDIDString.value_or(""), GetMACAddress(true), GetVNDeviceId()), 1,
             kWaitValidate, "Made request to validate device ID");
        break;
    case kSendGetDeviceId:
        Send(GetVNDeviceIdFromServer(controller.mUDIDString.value_or(""), GetMACAddress(true)), 2,
             kWaitGetDeviceId, "Made request to get device ID");
        break;
    case kSendUserId: {
        // The anonymous id is asked for only when Velora has started and nobody is logged in;
        // otherwise the latest id is wanted.
        const bool latest = !IsVeloraStarted() || IsLoggedIn();
        Send(latest ? GetLatestUId() : GetAnonVNMobileUId(false, MTX_STATE_NONE), 0, kWaitUserId,
             "Made request to get UID");
        break;
    }
    case kSendDirectionAgain:
        Send(GetDirectionByBundle(), 0, kWaitDirectionAgain, "Made request to re-get direction");
        break;
    default:
        break;
    }
}

bool CRAppStart::isWaitingForResponseFromRequestId(int requestId, int event) const
{
    if (isComplete())
        return false;
    // Direction and user-id answers are accepted whatever request id they carry, so one set off
    // elsewhere also moves the refresh on. This has to come before the comparison of ids below.
    if ((m_State == kWaitDirection || m_State == kWaitDirectionAgain) && IsDirectionAnswer(event))
        return true;
    if (m_State == kWaitUserId && IsUserIdAnswer(event))
        return true;
    if (requestId != m_PendingRequestId)
        return false;
    // Server errors count only under the refresh's own request id, so another request's failure
    // does not end it.
    if (event == Event_ServerError || event == Event_VeloraServerError)
        return true;
    switch (m_State) {
    case kWaitSwitches:
        return event == kSwitchesDone || event == kSwitchesFailed;
    case kWaitValidate:
        return event == Event_ValidateDeviceIdDone || event == Event_ValidateDeviceIdError;
    case kWaitGetDeviceId:
        return event == Event_GetVNDeviceIdDone || event == Event_GetVNDeviceIdError;
    default:
        return false;
    }
}

// Without a need for a user id the refresh ends here, and the second direction request is skipped
// with it.
int CRAppStart::AfterDeviceId()
{
    return GetUIDNeedsToBeCalled() ? kSendUserId : kDone;
}

void CRAppStart::handleResponseFromRequestId(int /*requestId*/, int event, const Value& data)
{
    // Handled before the states, so a server error ends the refresh from any step without using a
    // retry.
    if (event == Event_ServerError || event == Event_VeloraServerError) {
        m_CompletedResults = Value::MakeDictionary();
        m_State = kServerError;
        PRINT_LOG("AppStart::Server error (" + std::to_string(event) + "), the refresh ends");
        return;
    }
    switch (m_State) {
    case kWaitDirection:
        m_State = event == kDirectionDone ? kSendSwitches : kFailed;
        break;
    // Both answers lead on: failed switches do not stop the refresh. A device id already held is
    // validated, and an empty one is requested.
    case kWaitSwitches:
        m_State = GetVNDeviceId().empty() ? kSendGetDeviceId : kSendValidate;
        break;
    case kWaitValidate: {
        if (event == Event_ValidateDeviceIdDone) {
            m_State = AfterDeviceId();
            break;
        }
        // With -20093 a new id is requested at once, and with -20094 the cached one is removed
        // first. Any other code validates again while the count is 0, and the next such failure
        // finds it at 1 and ends in kFailed.
        const int code = IntOf(data.Find("resultCode"));
        if (code == kUnknownDeviceId) {
            m_State = kSendGetDeviceId;
        } else if (code == kRevokedDeviceId) {
            CoreController::Get().removeCachedVNDeviceId();
            m_State = kSendGetDeviceId;
        } else {
            m_State = m_RetryValidateCount++ == 0 ? kSendValidate : kFailed;
        }
        break;
    }
    case kWaitGetDeviceId:
        // This retry has its own count, so one already spent on validation does not shorten it.
        if (event == Event_GetVNDeviceIdDone)
            m_State = AfterDeviceId();
        else
            m_State = m_RetryGetVNDIDCount++ == 0 ? kSendGetDeviceId : kFailed;
        break;
    case kWaitUserId:
        m_State = event == Event_GetAnonVNMobileIdDone || event == Event_GetLatestVNMobileIdDone ? kSendDirectionAgain
                                                                                               : kFailed;
        break;
    // Unlike the first direction request, this one finishes the refresh whether it succeeded or
    // failed.
    case kWaitDirectionAgain:
        m_State = kDone;
        break;
    default:
        break;
    }
}

// Gives -1 in the states whose answers are accepted under any request id, matching
// isWaitingForResponseFromRequestId, and once the refresh is complete.
int CRAppStart::getPendingRequestId() const
{
    if (m_State == kWaitDirection || m_State == kWaitDirectionAgain || m_State == kWaitUserId || isComplete())
        return -1;
    return m_PendingRequestId;
}

bool CRAppStart::cancel()
{
    ChainedRequest::cancel();
    m_State = kFailed;
    return false;
}

void CRAppStart::sendCompleteEvent()
{
    PRINT_LOG("AppStart::Finished in state " + std::to_string(m_State));
    // The caller named no events: finishing frees its request id and that
    // of the last step, whose answer may never have come.
    if (m_PendingRequestId >= 0)
        CoreController::Get().RemoveRequestId(m_PendingRequestId);
    finishChainedRequest();
}

// The last step's id stays listed after its answer has come, until the next step replaces it.
std::vector<int> CRAppStart::getSubRequestIds() const
{
    if (m_PendingRequestId < 0)
        return {};
    return {m_PendingRequestId};
}

int CRAppStart::getAppStartInstanceCount()
{
    return s_InstanceCount;
}

// With no refresh running the phase counts as finished, so nobody waits for one that will not
// come.
bool CRAppStart::isPauseRequestQueuePhaseFinished()
{
    return s_Current == nullptr || s_Current->appStartPauseRequestQueuePhaseFinished();
}

// Gives the recorded id as it is, even in the states where getPendingRequestId answers -1.
int CRAppStart::getAppStartPendingRequestId()
{
    return s_Current ? s_Current->m_PendingRequestId : -1;
}

// The caller must not keep this pointer, since the chain is destroyed by its owner.
const CRAppStart* CRAppStart::GetRunning()
{
    return s_Current;
}

int AppStartServerRefresh()
{
    int requestId = CoreController::Get().getNextRequestId();
    auto chain = std::make_unique<CRAppStart>();
    // The two -1 values stand for no completion events, so the caller gets only the request id
    // back. The chain already became the current refresh when it was constructed, before the
    // manager takes it over.
    chain->initOriginalRequestId(requestId, -1, -1);
    ChainedRequestManager::getInstance().addChainedRequest(std::move(chain));
    return requestId;
}

} // namespace zorb
