// Owners and callbacks are keyed by number: the switchboard sits on the
// path of every event the SDK raises.
#include "zorb/core/EventSwitchboard.h"

#include "zorb/core/AccountRequests.h"
#include "zorb/core/CoreStates.h"
#include "zorb/core/ErrorMessageLog.h"
#include "zorb/core/TelemetryRecording.h"
#include "zorb/core/ZorbEvents.h"

#include <map>
#include <unordered_map>
#include <utility>

namespace zorb {

namespace {

struct Switchboard {
    std::unordered_map<int, int> m_RequestIdsOwnersList;
    // Ordered, so that an event to every owner goes the same way each time.
    std::map<int, SBEventCallback> m_CallbacksOwnersList;
};

Switchboard& TheSwitchboard()
{
    static auto* s_Switchboard = new Switchboard;
    return *s_Switchboard;
}

bool IsBeginEvent(int event)
{
    switch (event) {
    case Event_RegisterTokenBegin:
    case Event_GetAvailableItemsBegin:
    case Event_DownloadItemBegin:
    case Event_PurchaseItemBegin:
    case Event_RestoreItemsBegin:
        return true;
    default:
        return false;
    }
}

// A copy: the callback may register or remove callbacks as it runs.
void CallOwner(int owner, int event, int requestId, const Value& data)
{
    auto found = TheSwitchboard().m_CallbacksOwnersList.find(owner);
    if (found == TheSwitchboard().m_CallbacksOwnersList.end())
        return;
    SBEventCallback callback = found->second;
    callback(event, requestId, data);
}

} // namespace

void SBSetOwnerRequestId(int owner, int requestId)
{
    TheSwitchboard().m_RequestIdsOwnersList[requestId] = owner;
}

bool IsItSBRequest(int requestId)
{
    return TheSwitchboard().m_RequestIdsOwnersList.count(requestId) > 0;
}

void SBRegisterHandler(SBEventCallback callback, int owner)
{
    if (!callback) {
        SBUnRegisterHandler(owner);
        return;
    }
    TheSwitchboard().m_CallbacksOwnersList[owner] = std::move(callback);
}

void SBUnRegisterHandler(int owner)
{
    TheSwitchboard().m_CallbacksOwnersList.erase(owner);
}

void RegisterHandler(SBEventCallback callback)
{
    SBRegisterHandler(std::move(callback), kSBOwnerGame);
}

void SBDispatchEvents(int event, int requestId, const Value& data)
{
    Switchboard& board = TheSwitchboard();
    int owner = kSBOwnerGame;
    auto entry = board.m_RequestIdsOwnersList.find(requestId);
    if (entry != board.m_RequestIdsOwnersList.end()) {
        owner = entry->second;
        if (!IsBeginEvent(event))
            board.m_RequestIdsOwnersList.erase(entry);
    }
    CallOwner(owner, event, requestId, data);
    ErrorMessageLog::getInstance().removeMessage(requestId);
}

void SBSendGameEvent(int event, int requestId, const Value& data)
{
    if (IZorbEventSink* sink = GetZorbEventSink()) {
        sink->SendGameEvent(event, requestId, data);
        return;
    }
    CallOwner(kSBOwnerGame, event, requestId, data);
    ErrorMessageLog::getInstance().removeMessage(requestId);
}

void SBDispatchEventsToAll(int event, int requestId, const Value& data)
{
    if (IZorbEventSink* sink = GetZorbEventSink()) {
        sink->DispatchToAll(event, requestId, data);
        return;
    }
    // A copy: a callback may change the list.
    const std::map<int, SBEventCallback> callbacks = TheSwitchboard().m_CallbacksOwnersList;
    for (const auto& [owner, callback] : callbacks)
        callback(event, requestId, data);
    ErrorMessageLog::getInstance().removeMessage(requestId);
}

void SBCancelNetworkRequest(int requestId)
{
    CancelNetworkRequest(requestId);
    TheSwitchboard().m_RequestIdsOwnersList.erase(requestId);
}

int SBPostEventsData(int owner)
{
    const int requestId = PostEventsData();
    SBSetOwnerRequestId(owner, requestId);
    return requestId;
}

void SBResetSwitchboard()
{
    TheSwitchboard().m_RequestIdsOwnersList.clear();
    TheSwitchboard().m_CallbacksOwnersList.clear();
}

} // namespace zorb
