// The core's event routes: waiting chains first, then the switchboard (or
// the sink installed in its place).
#include "zorb/core/ZorbEvents.h"

#include "zorb/core/ChainedRequest.h"
#include "zorb/core/CoreController.h"
#include "zorb/core/CoreRoutines.h"
#include "zorb/core/CoreStates.h"
#include "zorb/core/EventSwitchboard.h"
#include "zorb/core/SdkStartUp.h"
#include "zorb/core/ISocialInfo.h"
#include "zorb/core/VNDPTargetedCrossPromotion.h"

namespace zorb {

namespace {

IZorbEventSink* s_Sink = nullptr;

bool IsGranted(const Value& purchase)
{
    const std::string granted = CheckNullString(purchase.Find("granted"));
    return granted == "1" || granted == "true";
}

void FreeSocialLoginRequestId()
{
    if (ISocialInfo* social = GetSocialInfo(); social && social->fbLoginRequestId >= 0)
        CoreController::Get().RemoveRequestId(social->fbLoginRequestId);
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
    // maker's cross-promotion targets the player by; the social network's
    // log-in having ended, its request id is free again. One switch, as
    // every event passes here.
    switch (event) {
    case Event_PurchaseItemDone:
        if (IsGranted(data))
            VNDPTargetedCrossPromotion::getComponent().updateTag(VNDPTargetedCrossPromotion::kSpentTag, "Y");
        break;
    case Event_FBLoginDone:
        VNDPTargetedCrossPromotion::getComponent().updateTag(VNDPTargetedCrossPromotion::kSocialNetworkTag, "Y");
        FreeSocialLoginRequestId();
        break;
    case Event_FBLoginError:
    case Event_LoginCancelled:
        FreeSocialLoginRequestId();
        break;
    default:
        break;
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
