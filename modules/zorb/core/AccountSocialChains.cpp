// The outcome of a chain that is not built yet.
#include "zorb/core/AccountSocialChains.h"

#include "zorb/core/FlatRequests.h"
#include "zorb/core/ZorbEvents.h"

namespace zorb {

void CRNotYetAvailable::sendCompleteEvent()
{
    // Offered to the chains first, as every outcome is: an outer chain may
    // be waiting for this one.
    Value error = CreateStandardErrorDictionary();
    ChainedRequestManager& manager = ChainedRequestManager::getInstance();
    if (manager.isChainedRequestWaitingforResponseFromRequestId(m_OriginalRequestId, m_OriginalErrorEvent))
        manager.handleResponseFromRequestId(m_OriginalRequestId, m_OriginalErrorEvent, error);
    else
        MTX_Events_Send(m_OriginalErrorEvent, m_OriginalRequestId, error);
    finishChainedRequest();
}

} // namespace zorb
