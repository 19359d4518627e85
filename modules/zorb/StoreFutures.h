// The platform SDK's pending-message and store requests as the game makes
// them. Until the SDK exists: the pending message is a finished future, and
// the store futures complete on the queue the game names (its game-thread
// queue), finished with an empty catalogue unless a test fails or holds them.
#pragma once

#include "qf/Future.h"
#include "qf/RefCounted.h"

#include <string>
#include <vector>

namespace qf {
class FutureQueue;
}

namespace qf::zorb {

// Shows the server's pending message; the stand-in has none.
class ShowMessageFuture : public Future<ShowMessageFuture> {
};
Ref<ShowMessageFuture> ShowMessage();

// The store catalogue: the identifiers of the items on sale.
class GetStoreItemsFuture : public Future<GetStoreItemsFuture> {
public:
    std::vector<std::string> m_Items;
};
// The items bought earlier, restored.
class RestoreStoreItemsFuture : public Future<RestoreStoreItemsFuture> {
public:
    std::vector<std::string> m_Items;
};

Ref<GetStoreItemsFuture> GetStoreItems();
Ref<RestoreStoreItemsFuture> RestoreStoreItems();

// The queue on which store futures complete (their callbacks run where it
// is flushed); null: they complete without running callbacks anywhere.
void SetStoreFutureQueue(FutureQueue* queue);

// How the next store futures end: finished (the default), failed, or held
// until ReleaseHeldStoreFutures.
enum class StoreOutcome { Finish, Fail, Hold };
void SetStoreOutcome(StoreOutcome outcome);
// Completes every held future as `outcome` says (Hold counts as Finish).
void ReleaseHeldStoreFutures(StoreOutcome outcome);
// The catalogue a finished GetStoreItems carries.
void SetStoreCatalogue(std::vector<std::string> items);

} // namespace qf::zorb
