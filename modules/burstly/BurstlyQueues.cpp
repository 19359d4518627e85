// The ad views' queues, made once and never freed: a flush handed to a
// thread may still find them while the process ends.
#include "burstly/BurstlyQueues.h"

#include "qf/GameThreadFutureQueue.h"
#include "qf/MainThreadFutureQueue.h"

namespace qf::burstly {

FutureQueue& GetMainThreadQueue()
{
    static MainThreadFutureQueue* queue = new MainThreadFutureQueue;
    return *queue;
}

FutureQueue& GetGameThreadQueue()
{
    static GameThreadFutureQueue* queue = new GameThreadFutureQueue;
    return *queue;
}

} // namespace qf::burstly
