// The registry through which the bridge's requests hear their outcome: handler
// functions keyed by event and request id, walked in registration order for
// every event the platform SDK raises. It knows nothing of the SDK or of
// threads beyond its own lock.
#pragma once

#include "qf/RefCounted.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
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
    // A walk marks the keys an event may concern a block at a time, four
    // keys a compare; the key arrays end in a block of padding, so that a
    // block never reads past them.
    static constexpr size_t kBlock = 64;
    static constexpr int32_t kErrorHandler = 1;
    // Removed while a walk may still stand on it; dropped once no walk runs.
    static constexpr int32_t kRemoved = 2;

    // Each on its own, where no append moves it, so that a handler runs in
    // place while the lock is let go: records leave only when no walk runs.
    struct Record {
        Handler m_Handler;
        Ref<FutureBase> m_Future;
    };

    void AddEventHandlerInternal(int eventId, int requestId, Handler handler, FutureBase* future,
                                 bool errorHandler);

    // Bit i set where key `first + i` of the block at `first` may concern
    // the event: its request's own, or one of every request that hears it.
    // Removal is left to the walk, which checks it as it reaches the key.
    // `count` keys (at most a block) are looked at.
    uint64_t MarkBlock(size_t first, size_t count, int eventId, int requestId, bool generalError) const;

    // Out of the walk's loop, which stays a plain scan.
    [[gnu::noinline]] void RunHandler(size_t index, int eventId, int requestId, void* data);

    // Closes the gaps removed records left; what they held goes to `unlinked`.
    void DropRemovedRecords(std::vector<std::unique_ptr<Record>>& unlinked);

    // Never held while a handler runs, so it is never taken twice by one
    // thread.
    std::mutex m_Lock;
    // In registration order, one key per record, as three arrays the block
    // marking reads side by side, followed by at least a block of padding;
    // walked by index, so records appended by a handler are reached.
    std::vector<int32_t> m_RequestIds;
    std::vector<int32_t> m_EventIds;
    std::vector<int32_t> m_KeyFlags;
    std::vector<std::unique_ptr<Record>> m_Records;
    // Walks in progress: a handler may dispatch an event itself.
    int m_Walks = 0;
    bool m_HasRemoved = false;
};

// The name the bridge gives an event in its log: "Event" for every id.
const char* GetEventName(int eventId);

} // namespace qf::zorb
