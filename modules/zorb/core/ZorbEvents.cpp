// The core's event routes: waiting chains first, then the switchboard (or
// the sink installed in its place).
#include "zorb/core/ZorbEvents.h"

#include "zorb/core/ChainedRequest.h"
#include "zorb/core/CoreController.h"
#include "zorb/core/CoreStates.h"
#include "zorb/core/EventSwitchboard.h"
#include "zorb/core/SdkStartUp.h"
#include "zorb/core/Social_Info.h"

namespace zorb {

namespace {
IZorbEventSink* s_Sink = nullptr;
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
