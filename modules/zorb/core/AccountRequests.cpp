// The account chains' core requests and the cancelling of a request by id.
#include "zorb/core/AccountRequests.h"

#include "zorb/core/ChainedRequest.h"
#include "zorb/core/CoreController.h"
#include "zorb/core/CoreRoutines.h"
#include "zorb/core/CoreStates.h"
#include "zorb/core/RequestBookkeeping.h"
#include "zorb/core/SdkStartUp.h"
#include "zorb/core/SocialEntries.h"
#include "zorb/core/ZorbWire.h"

namespace zorb {

namespace {

// The record is built from the global parameters as it is queued: `query`
// replaces whatever query an earlier request left there.
int QueueCoreState(int state, std::string query = {})
{
    GetGlobalRequestParams().SetText("params", std::move(query));
    CoreController& controller = CoreController::Get();
    int requestId = controller.getNextRequestId();
    controller.addState(state, requestId);
    return requestId;
}

} // namespace

int RegisterDeviceTokenPrivate(const Value& deviceToken, const std::optional<std::string>& previousConfluoId)
{
    CheckMTXController();
    Value& params = GetGlobalRequestParams();
    params.Set("deviceToken", deviceToken);
    std::string query;
    if (previousConfluoId && !previousConfluoId->empty())
        query = "prevUid=" + stringURLEncode(*previousConfluoId);
    const int requestId = QueueCoreState(MTX_STATE_REGISTERTOKEN, std::move(query));
    // Only this record carries the token.
    GetGlobalRequestParams().Remove("deviceToken");
    return requestId;
}

int SBChangeDiscoverableByEmail(bool discoverable, int /*ownerId*/)
{
    // The owner only chooses who hears the answer; the request is the
    // social module's.
    return ChangeDiscoverableByEmail(discoverable);
}

void CancelNetworkRequest(int requestId)
{
    if (requestId < 0)
        return;
    CoreController::Get().removeRequestFromQ(requestId);
    ZorbWire().CancelNetworkRequest(requestId);
    if (ChainedRequestManager::HasInstance())
        ChainedRequestManager::getInstance().cancelChainedRequest(requestId);
}

} // namespace zorb
