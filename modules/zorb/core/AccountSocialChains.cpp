// The outcome of a chain that is not built yet.
#include "zorb/core/AccountSocialChains.h"

#include "zorb/core/FlatRequests.h"
#include "zorb/core/ZorbEvents.h"

namespace zorb {

void CRNotYetAvailable::sendCompleteEvent()
{
    // Offered to the chains first, as every outcome is: an outer chain may
    // be waiting for this one.
    MTX_Events_Send_By_CRManager(m_OriginalErrorEvent, m_OriginalRequestId, CreateStandardErrorDictionary(), false);
    finishChainedRequest();
}

} // namespace zorb
