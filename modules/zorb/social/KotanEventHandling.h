// The identity module's events on their way to the core, and the requests
// that wait for a fresh friend list. The identity event handling fills this
// in; until then every event is dropped and nothing is parked.
#pragma once

#include "zorb/core/Value.h"

namespace zorb {

inline void MTXKOTAN_HandleEvent(int, int, const Value&, bool) {}

class FriendListDependentRequestMgr {
public:
    using Handler = void (*)(int event, int requestId, const Value& result, bool delayed);
    static FriendListDependentRequestMgr& getInstance()
    {
        static FriendListDependentRequestMgr s_Instance;
        return s_Instance;
    }
    void setEventHandler(Handler handler) { m_EventHandler = handler; }

    Handler m_EventHandler = nullptr;
};

} // namespace zorb
