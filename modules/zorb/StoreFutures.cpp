// The stand-in's futures. Held futures are kept counted here until a test
// releases them, so that their holders may drop them meanwhile.
#include "zorb/StoreFutures.h"

#include <mutex>
#include <utility>

namespace qf::zorb {

namespace {

struct StoreFutureState {
    std::mutex m_Lock;
    FutureQueue* m_Queue = nullptr;
    StoreOutcome m_Outcome = StoreOutcome::Finish;
    std::vector<std::string> m_Catalogue;
    std::vector<Ref<FutureBase>> m_Held;
};

StoreFutureState& StoreState()
{
    static auto* s_State = new StoreFutureState;
    return *s_State;
}

void StoreComplete(FutureBase& future, StoreOutcome outcome, FutureQueue* queue)
{
    if (outcome == StoreOutcome::Fail)
        future.SetFutureFailed(queue);
    else
        future.SetFutureFinished(queue);
}

// Completes `future` now, or keeps it while futures are held.
void StoreSettle(const Ref<FutureBase>& future)
{
    StoreOutcome outcome;
    FutureQueue* queue;
    {
        std::lock_guard<std::mutex> lock(StoreState().m_Lock);
        outcome = StoreState().m_Outcome;
        queue = StoreState().m_Queue;
        if (outcome == StoreOutcome::Hold) {
            StoreState().m_Held.push_back(future);
            return;
        }
    }
    StoreComplete(*future, outcome, queue);
}

} // namespace

Ref<ShowMessageFuture> ShowMessage()
{
    Ref<ShowMessageFuture> future(new ShowMessageFuture);
    future->SetFutureFinished(nullptr);
    return future;
}

Ref<GetStoreItemsFuture> GetStoreItems()
{
    Ref<GetStoreItemsFuture> future(new GetStoreItemsFuture);
    {
        std::lock_guard<std::mutex> lock(StoreState().m_Lock);
        future->m_Items = StoreState().m_Catalogue;
    }
    StoreSettle(Ref<FutureBase>(future));
    return future;
}

Ref<RestoreStoreItemsFuture> RestoreStoreItems()
{
    Ref<RestoreStoreItemsFuture> future(new RestoreStoreItemsFuture);
    StoreSettle(Ref<FutureBase>(future));
    return future;
}

void SetStoreFutureQueue(FutureQueue* queue)
{
    std::lock_guard<std::mutex> lock(StoreState().m_Lock);
    StoreState().m_Queue = queue;
}

void SetStoreOutcome(StoreOutcome outcome)
{
    std::lock_guard<std::mutex> lock(StoreState().m_Lock);
    StoreState().m_Outcome = outcome;
}

void ReleaseHeldStoreFutures(StoreOutcome outcome)
{
    std::vector<Ref<FutureBase>> held;
    FutureQueue* queue;
    {
        std::lock_guard<std::mutex> lock(StoreState().m_Lock);
        held.swap(StoreState().m_Held);
        queue = StoreState().m_Queue;
    }
    for (const Ref<FutureBase>& future : held)
        StoreComplete(*future, outcome, queue);
}

void SetStoreCatalogue(std::vector<std::string> items)
{
    std::lock_guard<std::mutex> lock(StoreState().m_Lock);
    StoreState().m_Catalogue = std::move(items);
}

} // namespace qf::zorb
