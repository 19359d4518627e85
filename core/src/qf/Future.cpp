// Completion of futures, and the queue entries that run their callbacks and
// functions.
#include "qf/Future.h"

#include "qf/FutureQueue.h"

namespace qf {

FutureBase::FutureBase()
    : m_Monitor(0)
    , m_State(FutureStatePending)
    , m_DeferredQueue(nullptr)
{
}

FutureBase::~FutureBase() = default;

void FutureBase::SetFutureFinished(FutureQueue* queue)
{
    Complete(FutureStateFinished, queue);
}

void FutureBase::SetFutureFailed(FutureQueue* queue)
{
    Complete(FutureStateFailed, queue);
}

void FutureBase::SetFutureCancelled(FutureQueue* queue)
{
    Complete(FutureStateCancelled, queue);
}

void FutureBase::Complete(FutureState state, FutureQueue* queue)
{
    bool post = false;
    {
        std::lock_guard<std::mutex> guard(m_CallbackLock);
        int32_t pending = FutureStatePending;
        if (!m_State.compare_exchange_strong(pending, state))
            return;
        if (HasCallback())
            post = true;
        else
            m_DeferredQueue = queue;
    }
    // The state is stored before the monitor wakes the waiters.
    m_Monitor.Set(1);
    if (post && queue)
        queue->Add(&InvokeFutureCallback, this);
}

void FutureBase::OnCallbackSet()
{
    FutureQueue* queue = nullptr;
    {
        std::lock_guard<std::mutex> guard(m_CallbackLock);
        // An emptied callback keeps the remembered queue for a later one.
        if (!HasCallback())
            return;
        queue = m_DeferredQueue;
        m_DeferredQueue = nullptr;
    }
    if (queue)
        queue->Add(&InvokeFutureCallback, this);
}

int32_t FutureBase::Wait()
{
    m_Monitor.Wait(1, 1);
    return m_State.load();
}

void FutureSimple::RunFuture(Function function, FutureQueue* queue, bool wait)
{
    // The caller may hold no reference; the queue entry and this one keep
    // the future alive until it has run and the wait is over.
    Ref<FutureSimple> self(this);
    if (!queue) {
        SetFutureCancelled(nullptr);
        return;
    }
    m_Function = std::move(function);
    queue->Add(&InvokeFutureSimpleFunction, this);
    if (wait)
        Wait();
}

void InvokeFutureCallback(FutureBase* future)
{
    future->InvokeCallback();
}

void InvokeFutureSimpleFunction(FutureBase* future)
{
    FutureSimple* simple = static_cast<FutureSimple*>(future);
    if (simple->m_Function)
        simple->m_Function();
    simple->SetFutureFinished(nullptr);
}

} // namespace qf
