// The start-up chain's direction step and its end at the first answer.
#include "zorb/core/CRAppStart.h"

#include "zorb/core/CoreController.h"
#include "zorb/core/CoreRoutines.h"
#include "zorb/core/CoreStates.h"
#include "zorb/core/ZorbEvents.h"

#include <memory>

namespace zorb {

namespace {

// The chain the manager owns now; it clears itself when the manager drops it.
CRAppStart* s_Running = nullptr;

constexpr int kDirectionPriority = 4;

} // namespace

CRAppStart::CRAppStart()
{
    s_Running = this;
}

CRAppStart::~CRAppStart()
{
    if (s_Running == this)
        s_Running = nullptr;
}

void CRAppStart::sendNextRequest()
{
    CoreController& controller = CoreController::Get();
    m_PendingRequestId = controller.getNextRequestId();
    if (m_PendingRequestId < 0) {
        m_FinalEvent = Event_ServerError;
        m_Step = Step::Done;
        return;
    }
    PRINT_LOG("AppStart: asking the director, REQUEST ID: " + std::to_string(m_PendingRequestId));
    controller.addState(MTX_STATE_GETHWID, m_PendingRequestId);
    controller.setRequestPriority(kDirectionPriority, m_PendingRequestId);
    controller.prioritySortRequestQueue();
    m_Step = Step::WaitDirection;
}

bool CRAppStart::isWaitingForResponseFromRequestId(int requestId, int /*event*/) const
{
    return m_Step == Step::WaitDirection && requestId == m_PendingRequestId;
}

void CRAppStart::handleResponseFromRequestId(int /*requestId*/, int event, const Value& /*data*/)
{
    m_FinalEvent = event;
    m_Step = Step::Done;
    PRINT_LOG("AppStart: finished with " + GetEventIDName(event) + " (" + std::to_string(event) + ")");
}

bool CRAppStart::cancel()
{
    ChainedRequest::cancel();
    m_Step = Step::Done;
    return false;
}

void CRAppStart::sendCompleteEvent()
{
    if (m_PendingRequestId >= 0)
        CoreController::Get().RemoveRequestId(m_PendingRequestId);
    // Without its later steps the chain never finishes the start-up: its
    // caller hears its error event, when it named one.
    if (m_OriginalErrorEvent >= 0)
        MTX_Events_Send(m_OriginalErrorEvent, m_OriginalRequestId, Value());
    finishChainedRequest();
}

std::vector<int> CRAppStart::getSubRequestIds() const
{
    if (m_PendingRequestId < 0)
        return {};
    return {m_PendingRequestId};
}

bool CRAppStart::isPauseRequestQueuePhaseFinished()
{
    return s_Running == nullptr || s_Running->isComplete();
}

const CRAppStart* CRAppStart::GetRunning()
{
    return s_Running;
}

int AppStartServerRefresh()
{
    int requestId = CoreController::Get().getNextRequestId();
    auto chain = std::make_unique<CRAppStart>();
    chain->initOriginalRequestId(requestId, -1, -1);
    ChainedRequestManager::getInstance().addChainedRequest(std::move(chain));
    return requestId;
}

} // namespace zorb
