// The module's serial request queue.
#include "facebook/RequestQueue.h"

#include "facebook/Permission.h"

namespace qf::facebook {

// Keeps a deque of waiting requests and at most one running future, guarded by a borrowed lock
// that nested calls take again. Adding appends and tries to start; starting moves the head into
// the running slot and queues its submit function for the main thread. Finishing or failing
// empties the slot, completes the future and tries the next.
RequestQueue::RequestQueue(ThreadLock& lock, PermissionManager& permissions)
    : m_Lock(lock)
    , m_Permissions(permissions)
    , m_GameThreadQueue(std::make_unique<GameThreadFutureQueue>())
    , m_MainThreadQueue(std::make_unique<MainThreadFutureQueue>())
{
}

RequestQueue::~RequestQueue()
{
    // The queues go first: what they still hold is dropped unrun.
    m_MainThreadQueue.reset();
    m_GameThreadQueue.reset();
    m_Running.reset();
    m_Waiting.clear();
}

void RequestQueue::Add(FutureBase* future, SubmitFunction submit)
{
    ScopedThreadLock hold(m_Lock);
    m_Waiting.push_back(Request{ Ref<FutureBase>(future), submit });
    TryStartRequest();
}

void RequestQueue::TryStartRequest()
{
    ScopedThreadLock hold(m_Lock);
    if (m_Running || m_Waiting.empty())
        return;
    Request head = std::move(m_Waiting.front());
    m_Waiting.pop_front();
    // Set before the submit is queued: a submit may answer at once, and an answer does nothing
    // while no request is running.
    m_Running = head.m_Future;
    m_MainThreadQueue->Add(head.m_Submit, head.m_Future.get());
}

void RequestQueue::Finish(FutureBase* future)
{
    (void)future;
    ScopedThreadLock hold(m_Lock);
    FinishRequest(&FutureBase::SetFutureFinished);
    TryStartRequest();
}

void RequestQueue::Fail(FutureBase* future)
{
    (void)future;
    ScopedThreadLock hold(m_Lock);
    FinishRequest(&FutureBase::SetFutureFailed);
    TryStartRequest();
}

void RequestQueue::FinishRequest(void (FutureBase::*completion)(FutureQueue*))
{
    ScopedThreadLock hold(m_Lock);
    if (!m_Running)
        return;
    m_Permissions.ClearRequestPermissions();
    // Moving the reference out frees the slot for the next request, while the local keeps the
    // future alive through its completion.
    Ref<FutureBase> running = std::move(m_Running);
    ((*running).*completion)(m_GameThreadQueue.get());
}

Ref<FutureBase> RequestQueue::GetRunningRequest() const
{
    ScopedThreadLock hold(m_Lock);
    return m_Running;
}

} // namespace qf::facebook
