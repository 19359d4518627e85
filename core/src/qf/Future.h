// Futures: counted objects through which asynchronous work reports how it
// ended. A thread can wait for the outcome, and an optional callback runs not
// on the thread that completed the work but on the thread that flushes the
// future queue named at completion.
#pragma once

#include "qf/RefCounted.h"
#include "qf/ThreadMonitor.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <utility>

namespace qf {

class FutureQueue;

// The outcome of a future; a future leaves FutureStatePending once.
enum FutureState : int32_t {
    FutureStatePending = 0,
    FutureStateFailed = 1,
    FutureStateFinished = 2,
    FutureStateCancelled = 3,
};

class FutureBase : public RefCounted {
public:
    FutureBase();
    ~FutureBase() override;

    // Whether a callback is set. Called with the callback lock held.
    virtual bool HasCallback() const = 0;
    // Runs the callback (nothing without one); the queue entry calls it.
    virtual void InvokeCallback() = 0;

    // Complete the future from any thread: store the state, wake the threads
    // in Wait(), then post the callback to `queue`, or, while no callback is
    // set, remember `queue` for the callback set later. Only the first
    // completion counts; later ones change nothing. `queue` must outlive the
    // posted or remembered callback.
    void SetFutureFinished(FutureQueue* queue);
    void SetFutureFailed(FutureQueue* queue);
    void SetFutureCancelled(FutureQueue* queue);

    // Blocks until the future is complete and returns its state.
    int32_t Wait();
    // The state now, without waiting.
    int32_t GetState() const { return m_State.load(); }

protected:
    // After a callback has been stored: posts it to the remembered queue
    // when the future completed before it was set.
    void OnCallbackSet();

    // Makes storing a callback and completing the future one step for each
    // other, so that the callback is neither lost nor posted twice.
    mutable std::mutex m_CallbackLock;

private:
    void Complete(FutureState state, FutureQueue* queue);

    ThreadMonitor m_Monitor;
    std::atomic<int32_t> m_State;
    FutureQueue* m_DeferredQueue;
};

// A future whose callback takes the concrete future T, which derives from
// Future<T> and adds its result fields.
template <class T>
class Future : public FutureBase {
public:
    using Callback = std::function<void(T*)>;

    // Replaces the callback. Set before completion, it runs when the future
    // completes; set after, it runs on the queue named at completion.
    void SetCallback(Callback callback)
    {
        {
            std::lock_guard<std::mutex> guard(m_CallbackLock);
            std::swap(m_Callback, callback);
        }
        OnCallbackSet();
        // The old callback, now in `callback`, dies after this call and
        // outside the lock: what it holds may be the last reference to this
        // future.
    }

    bool HasCallback() const override { return static_cast<bool>(m_Callback); }

    void InvokeCallback() override
    {
        Callback callback;
        {
            std::lock_guard<std::mutex> guard(m_CallbackLock);
            callback = m_Callback;
        }
        if (callback)
            callback(static_cast<T*>(this));
    }

private:
    Callback m_Callback;
};

// A future without result fields.
class EmptyFuture : public Future<EmptyFuture> {
};

// Runs a plain function on a queue's flushing thread; the future completes
// as finished once the function has run.
class FutureSimple : public FutureBase {
public:
    using Function = std::function<void()>;

    bool HasCallback() const override { return false; }
    void InvokeCallback() override {}

    // Queues the function on `queue` and, with `wait`, blocks until it has
    // run. Without a queue nothing can run: the future is cancelled at once.
    void RunFuture(Function function, FutureQueue* queue, bool wait);

private:
    friend void InvokeFutureSimpleFunction(FutureBase* future);

    Function m_Function;
};

// Queue entries: run a future's callback; run a FutureSimple's function and
// then complete it as finished.
void InvokeFutureCallback(FutureBase* future);
void InvokeFutureSimpleFunction(FutureBase* future);

} // namespace qf
