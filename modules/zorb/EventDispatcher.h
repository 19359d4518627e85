// The registry through which the bridge's requests hear their outcome: handler
// functions keyed by event and request id, walked in registration order for
// every event the platform SDK raises. It knows nothing of the SDK or of
// threads beyond its own lock.
#pragma once

#include "qf/RefCounted.h"
#include "qf/ThreadLock.h"

#include <functional>
#include <vector>

namespace qf {
class FutureBase;
}

namespace qf::zorb {

class EventDispatcher {
public:
    // Event id, request id, the record's future (may be null) and the event's
    // data (a `::zorb::Value`, or null).
    using Handler = std::function<void(int eventId, int requestId, FutureBase* future, void* data)>;

    EventDispatcher();
    ~EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    // Request id -1 hears the event of every request, event id -1 every
    // event; either kind stays registered. The record holds a reference on
    // `future` until it is removed. Any thread, handlers included.
    void AddEventHandler(int eventId, int requestId, Handler handler, FutureBase* future);
    // The same, and the record also hears the general error events of its
    // request.
    void AddErrorEventHandler(int eventId, int requestId, Handler handler, FutureBase* future);

    // Calls every matching record's handler in registration order, then
    // removes the records of the event's request unless it is a progress
    // event. Records added by a handler are visited in the same walk. The
    // lock is let go while a handler runs; removed records are dropped once
    // no walk runs.
    void OnEvent(int eventId, int requestId, void* data);

    // Records still registered (removed ones excluded).
    size_t GetHandlerCount();

    static bool IsGeneralErrorEvent(int eventId);
    static bool IsProgressEvent(int eventId);

private:
    // What a walk compares, kept apart from the handler and the future so
    // that the walk reads a small array.
    struct Key {
        int m_RequestId = -1;
        int m_EventId = -1;
        bool m_ErrorHandler = false;
        // Removed while a walk may still stand on it; dropped once no walk
        // runs.
        bool m_Removed = false;
    };
    struct Record {
        Handler m_Handler;
        Ref<FutureBase> m_Future;
    };

    void AddEventHandlerInternal(int eventId, int requestId, Handler handler, FutureBase* future,
                                 bool errorHandler);

    // Out of the walk's loop, which stays a plain scan.
    [[gnu::noinline]] void RunHandler(size_t index, int eventId, int requestId, void* data);

    ThreadLock m_Lock;
    // In registration order, one key per record. Walked by index, so
    // records appended by a handler are reached.
    std::vector<Key> m_Keys;
    std::vector<Record> m_Records;
    // Walks in progress: a handler may dispatch an event itself.
    int m_Walks = 0;
    bool m_HasRemoved = false;
};

// The name the bridge gives an event in its log: "Event" for every id.
const char* GetEventName(int eventId);

} // namespace qf::zorb
