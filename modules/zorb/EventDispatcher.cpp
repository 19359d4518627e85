// The dispatcher's walk. Records are removed by marking them while a walk
// runs, so a handler that dispatches an event itself cannot pull the record
// the outer walk stands on out from under it.
#include "zorb/EventDispatcher.h"

#include "qf/Future.h"

#include <utility>

namespace qf::zorb {

EventDispatcher::EventDispatcher() = default;
EventDispatcher::~EventDispatcher() = default;

bool EventDispatcher::IsGeneralErrorEvent(int eventId)
{
    // Server error, unknown error, server unavailable, general error, social
    // server error.
    return eventId == 37 || eventId == 38 || eventId == 57 || eventId == 66 || eventId == 67;
}

bool EventDispatcher::IsProgressEvent(int eventId)
{
    // Token registration, catalogue, download, purchase and restore begun.
    return eventId == 3 || eventId == 6 || eventId == 11 || eventId == 15 || eventId == 19;
}

void EventDispatcher::AddEventHandler(int eventId, int requestId, Handler handler, FutureBase* future)
{
    AddEventHandlerInternal(eventId, requestId, std::move(handler), future, false);
}

void EventDispatcher::AddErrorEventHandler(int eventId, int requestId, Handler handler, FutureBase* future)
{
    AddEventHandlerInternal(eventId, requestId, std::move(handler), future, true);
}

void EventDispatcher::AddEventHandlerInternal(int eventId, int requestId, Handler handler, FutureBase* future,
                                              bool errorHandler)
{
    // Built before the lock: taking the reference needs no lock of ours.
    Record record {std::move(handler), Ref<FutureBase>(future)};
    ScopedThreadLock lock(m_Lock);
    m_Keys.push_back({requestId, eventId, errorHandler, false});
    m_Records.push_back(std::move(record));
}

void EventDispatcher::OnEvent(int eventId, int requestId, void* data)
{
    const bool generalError = IsGeneralErrorEvent(eventId);
    const bool endsRequest = requestId != -1 && !IsProgressEvent(eventId);
    // What removed records held goes once no walk runs and after the lock:
    // a handler still running may use its record's future, and the last
    // reference may run a destructor that registers again.
    std::vector<Record> unlinked;
    {
        ScopedThreadLock lock(m_Lock);
        ++m_Walks;
        // A tight scan for the records the event concerns; the keys are read
        // again after a handler ran, which may have appended.
        const Key* keys = m_Keys.data();
        size_t count = m_Keys.size();
        for (size_t index = 0; index < count; ++index) {
            const Key& key = keys[index];
            const bool ownRequest = key.m_RequestId == requestId;
            if (!ownRequest && key.m_RequestId != -1)
                continue;
            const bool eventMatches =
                key.m_EventId == eventId || key.m_EventId == -1 || (key.m_ErrorHandler && generalError);
            if (!eventMatches && !(ownRequest && endsRequest))
                continue;
            if (key.m_Removed)
                continue;
            if (eventMatches)
                RunHandler(index, eventId, requestId, data);
            if (ownRequest && endsRequest) {
                m_Keys[index].m_Removed = true;
                m_HasRemoved = true;
            }
            keys = m_Keys.data();
            count = m_Keys.size();
        }
        if (--m_Walks == 0 && m_HasRemoved) {
            size_t kept = 0;
            for (size_t index = 0; index < m_Keys.size(); ++index) {
                if (m_Keys[index].m_Removed) {
                    unlinked.push_back(std::move(m_Records[index]));
                    continue;
                }
                m_Keys[kept] = m_Keys[index];
                m_Records[kept] = std::move(m_Records[index]);
                ++kept;
            }
            m_Keys.resize(kept);
            m_Records.resize(kept);
            m_HasRemoved = false;
        }
    }
}

void EventDispatcher::RunHandler(size_t index, int eventId, int requestId, void* data)
{
    // Copies run: a handler that registers may move the records, and the
    // future stays alive for the call whatever is removed meanwhile.
    Handler handler = m_Records[index].m_Handler;
    Ref<FutureBase> future = m_Records[index].m_Future;
    if (!handler)
        return;
    // Handlers run outside the lock: they post to the main thread's queue,
    // which flushes at once there and may register again, so holding the
    // lock would order it against the queue's own.
    m_Lock.Unlock();
    handler(eventId, requestId, future.get(), data);
    m_Lock.Lock();
}

size_t EventDispatcher::GetHandlerCount()
{
    ScopedThreadLock lock(m_Lock);
    size_t count = 0;
    for (const Key& key : m_Keys)
        count += key.m_Removed ? 0 : 1;
    return count;
}

const char* GetEventName(int /*eventId*/)
{
    return "Event";
}

} // namespace qf::zorb
