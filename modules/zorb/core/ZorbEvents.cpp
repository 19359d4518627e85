// The core's event routes: waiting chains first, then the switchboard (or
// the sink installed in its place).
#include "zorb/core/ZorbEvents.h"

#include "zorb/core/ChainedRequest.h"
#include "zorb/core/CoreController.h"
#include "zorb/core/CoreRoutines.h"
#include "zorb/core/CoreStates.h"
#include "zorb/core/EventSwitchboard.h"
#include "zorb/core/SdkStartUp.h"
#include "zorb/core/Social_Info.h"
#include "zorb/core/VNDPTargetedCrossPromotion.h"

namespace zorb {

namespace {

IZorbEventSink* s_Sink = nullptr;

bool IsGranted(const Value& purchase)
{
    const std::string granted = CheckNullString(purchase.Find("granted"));
    return granted == "1" || granted == "true";
}

} // namespace

void SetZorbEventSink(IZorbEventSink* sink)
{
    s_Sink = sink;
}

IZorbEventSink* GetZorbEventSink()
{
    return s_Sink;
}

void MTX_Events_Send(int event, int requestId, const Value& data)
{
    if (s_Sink)
        s_Sink->Dispatch(event, requestId, data);
    else
        SBDispatchEvents(event, requestId, data);
    // A granted purchase and a finished social-network log-in are what the
    // maker's cross-promotion targets the player by.
    if (event == Event_PurchaseItemDone && IsGranted(data))
        VNDPTargetedCrossPromotion::getComponent().updateTag(VNDPTargetedCrossPromotion::kSpentTag, "Y");
    else if (event == Event_FBLoginDone)
        VNDPTargetedCrossPromotion::getComponent().updateTag(VNDPTargetedCrossPromotion::kSocialNetworkTag, "Y");
    // The social network's log-in has ended: its request id is free again.
    if (event == Event_FBLoginDone || event == Event_FBLoginError || event == Event_LoginCancelled) {
        if (Social_Info* social = GetSocialInfo(); social && social->fbLoginRequestId >= 0)
            CoreController::Get().RemoveRequestId(social->fbLoginRequestId);
    }
}

void MTX_Events_Send_By_CRManager(int event, int requestId, const Value& data, bool chainsOnly)
{
    ChainedRequestManager& manager = ChainedRequestManager::getInstance();
    if (manager.isChainedRequestWaitingforResponseFromRequestId(requestId, event))
        manager.handleResponseFromRequestId(requestId, event, data);
    else if (!chainsOnly)
        MTX_Events_Send(event, requestId, data);
}

} // namespace zorb
