// Every event of the social identity module passes here before the core
// delivers it: user dictionaries become social users, the social cache
// follows invitations and the friend list, invitation and Facebook-lookup
// answers start their follow-up chains, error answers get the standard error
// object. Answers that need the friend list wait, parked, while a stale list
// is fetched again. Main thread only.
#pragma once

#include "zorb/core/Value.h"

#include <string>
#include <vector>

namespace zorb {

// The module's event callback and the parked requests' replay; a null
// result is none.
void MTXKOTAN_HandleEvent(int event, int requestId, const Value& result, bool delayed);

// Records a new friend list: the friend count once per log-in, the cached
// ids, then the parked requests replayed.
void UpdatedFriendListIds(const std::vector<std::string>& nodusIds);

class FriendListDependentRequestMgr {
public:
    using EventHandler = void (*)(int event, int requestId, const Value& result, bool delayed);

    static FriendListDependentRequestMgr& getInstance();
    static void destroyInstance();

    void setEventHandler(EventHandler handler) { m_EventHandler = handler; }
    void addDependentRequestWithEventId(int successEventId, int errorEventId, int requestId, const Value& result);
    // Each parked request, oldest first, through the handler with its
    // success (or error) event. The list is taken before the walk: what is
    // parked during it waits for the next friend list.
    void friendListUpdated();
    void friendListUpdateError();

    // Whether a friend-id request started for parked requests is still
    // unanswered: further parkings wait for it instead of starting another.
    bool isFriendIdRequestInFlight() const { return m_FriendIdRequestInFlight; }
    void setFriendIdRequestInFlight(bool inFlight) { m_FriendIdRequestInFlight = inFlight; }
    // While parked requests are replayed after a failed friend list they are
    // delivered as they are, never parked again, so a failing list cannot
    // keep asking.
    bool isReplayingAfterError() const { return m_ReplayingAfterError; }
    size_t PendingCount() const { return m_PendingRequests.Size(); }

private:
    void Replay(bool succeeded);

    Value m_PendingRequests = Value::MakeArray();
    EventHandler m_EventHandler = nullptr;
    bool m_FriendIdRequestInFlight = false;
    bool m_ReplayingAfterError = false;
};

} // namespace zorb
