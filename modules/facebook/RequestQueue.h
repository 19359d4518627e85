// Runs the module's requests one at a time in the order they were added:
// each starts on the main thread and completes its future through the game
// thread's queue, so callers' callbacks run on the game thread.
#pragma once

#include "qf/Future.h"
#include "qf/GameThreadFutureQueue.h"
#include "qf/MainThreadFutureQueue.h"
#include "qf/RefCounted.h"
#include "qf/ThreadLock.h"

#include <deque>
#include <memory>

namespace qf::facebook {

class PermissionManager;

class RequestQueue {
public:
    // Runs on the main thread with the request's future once the request
    // reaches the head of the queue.
    using SubmitFunction = FutureFunction;

    struct Request {
        Ref<FutureBase> m_Future;
        SubmitFunction m_Submit = nullptr;
    };

    // The per-request permissions of `permissions` are cleared at every
    // completion.
    RequestQueue(ThreadLock& lock, PermissionManager& permissions);
    ~RequestQueue();
    RequestQueue(const RequestQueue&) = delete;
    RequestQueue& operator=(const RequestQueue&) = delete;

    void Add(FutureBase* future, SubmitFunction submit);
    // Completes the running request, whichever future is passed, then starts
    // the next one. Without a running request nothing happens, so a late or
    // repeated answer cannot complete a request it does not belong to.
    void Finish(FutureBase* future);
    void Fail(FutureBase* future);

    // The running request's future, null when none runs.
    Ref<FutureBase> GetRunningRequest() const;
    // The queue through which running requests complete.
    FutureQueue& GetGameThreadQueue() { return *m_GameThreadQueue; }

private:
    void TryStartRequest();
    void FinishRequest(void (FutureBase::*completion)(FutureQueue*));

    ThreadLock& m_Lock;
    PermissionManager& m_Permissions;
    std::deque<Request> m_Waiting;
    Ref<FutureBase> m_Running;
    std::unique_ptr<GameThreadFutureQueue> m_GameThreadQueue;
    std::unique_ptr<MainThreadFutureQueue> m_MainThreadQueue;
};

} // namespace qf::facebook
