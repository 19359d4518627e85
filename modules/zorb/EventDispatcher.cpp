// The dispatcher's walk. Records are removed by marking them while a walk
// runs, so a handler that dispatches an event itself cannot pull the record
// the outer walk stands on out from under it.
#include "zorb/EventDispatcher.h"

#include "qf/Future.h"

#include <iterator>
#include <utility>

namespace qf::zorb {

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
    std::list<Record> added(1);
    Record& record = added.front();
    record.m_RequestId = requestId;
    record.m_EventId = eventId;
    record.m_Handler = std::move(handler);
    record.m_Future = Ref<FutureBase>(future);
    record.m_ErrorHandler = errorHandler;
    ScopedThreadLock lock(m_Lock);
    m_Handlers.splice(m_Handlers.end(), added);
}

void EventDispatcher::OnEvent(int eventId, int requestId, void* data)
{
    const bool generalError = IsGeneralErrorEvent(eventId);
    const bool endsRequest = !IsProgressEvent(eventId);
    // What removed records held goes once no walk runs and after the lock:
    // a handler still running may use its future, and the last reference
    // may run a destructor that registers again.
    std::list<Record> unlinked;
    {
        ScopedThreadLock lock(m_Lock);
        ++m_Walks;
        for (auto it = m_Handlers.begin(); it != m_Handlers.end(); ++it) {
            Record& record = *it;
            if (record.m_Removed)
                continue;
            const bool eventMatches =
                record.m_EventId == eventId || record.m_EventId == -1 || (record.m_ErrorHandler && generalError);
            const bool requestMatches = record.m_RequestId == requestId || record.m_RequestId == -1;
            if (eventMatches && requestMatches && record.m_Handler)
                record.m_Handler(eventId, requestId, record.m_Future.get(), data);
            if (record.m_RequestId == requestId && requestId != -1 && endsRequest) {
                record.m_Removed = true;
                m_HasRemoved = true;
            }
        }
        if (--m_Walks == 0 && m_HasRemoved) {
            for (auto it = m_Handlers.begin(); it != m_Handlers.end();) {
                auto next = std::next(it);
                if (it->m_Removed)
                    unlinked.splice(unlinked.end(), m_Handlers, it);
                it = next;
            }
            m_HasRemoved = false;
        }
    }
}

size_t EventDispatcher::GetHandlerCount()
{
    ScopedThreadLock lock(m_Lock);
    size_t count = 0;
    for (const Record& record : m_Handlers)
        count += record.m_Removed ? 0 : 1;
    return count;
}

const char* GetEventName(int /*eventId*/)
{
    return "Event";
}

} // namespace qf::zorb
