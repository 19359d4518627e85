// A queue of future callbacks and plain functions that one thread runs when
// it flushes the queue; any thread may add to it.
#pragma once

#include "qf/RefCounted.h"
#include "qf/ThreadLock.h"

#include <atomic>
#include <deque>
#include <functional>
#include <thread>
#include <utility>

namespace qf {

class FutureBase;

using FutureFunction = void (*)(FutureBase* future);
// An entry: the future (may be null; the entry holds a reference on it) and
// the function that runs it.
using FuturePairType = std::pair<Ref<FutureBase>, FutureFunction>;

class FutureQueue {
public:
    FutureQueue();
    // Entries still queued are dropped without running; their functions'
    // futures are cancelled, which releases callers waiting for them.
    virtual ~FutureQueue();
    FutureQueue(const FutureQueue&) = delete;
    FutureQueue& operator=(const FutureQueue&) = delete;

    // Called once each time the queue stops being empty, so that a queue
    // whose thread does not flush regularly can ask for a flush.
    virtual void OnRequireFlush();

    // Appends an entry, from any thread. A null function is ignored.
    void Add(FutureFunction function, FutureBase* future);
    // Runs the entries in order on the calling thread until the queue is
    // empty, also those added meanwhile. The lock is not held while an entry
    // runs, so entries may add entries.
    void Flush();

    // Runs `function` at the queue's next flush; the caller keeps nothing.
    void RunAsync(std::function<void()> function);
    // Runs `function` at the queue's next flush and returns once it has run.
    // Called on the thread that flushes this queue, it flushes the queue
    // itself rather than wait for itself.
    void RunWaitUntilDone(std::function<void()> function);

protected:
    // Whether the calling thread is the one that flushes this queue: by
    // default the thread of the latest Flush().
    virtual bool IsFlushingThread() const;

private:
    ThreadLock m_Lock;
    std::deque<FuturePairType> m_Entries;
    std::atomic<std::thread::id> m_FlushingThread;
};

} // namespace qf
