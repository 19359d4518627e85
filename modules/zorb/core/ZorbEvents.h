// Where the core's events leave it: to a chained request waiting for them,
// else to the switchboard, which hands each to its request's owner. A sink
// installed in the switchboard's place takes every event instead.
#pragma once

#include "zorb/core/Value.h"

namespace zorb {

class IZorbEventSink {
public:
    virtual ~IZorbEventSink() = default;
    // To the owner registered for the request id.
    virtual void Dispatch(int event, int requestId, const Value& data) = 0;
    // To every registered owner.
    virtual void DispatchToAll(int event, int requestId, const Value& data) = 0;
    // Straight to the game (owner 0).
    virtual void SendGameEvent(int event, int requestId, const Value& data) = 0;
};

// Null removes the sink: events go to the switchboard again.
void SetZorbEventSink(IZorbEventSink* sink);
IZorbEventSink* GetZorbEventSink();

// To the request id's owner.
void MTX_Events_Send(int event, int requestId, const Value& data);
// To every chain waiting for (request id, event), else, unless
// `chainsOnly`, to the owner.
void MTX_Events_Send_By_CRManager(int event, int requestId, const Value& data, bool chainsOnly);
// To every owner; to the game (owner 0). Both defined by the switchboard.
void SBDispatchEventsToAll(int event, int requestId, const Value& data);
void SBSendGameEvent(int event, int requestId, const Value& data);

} // namespace zorb
