// Tests of the store requests: one items request at a time, the kept list,
// new requests after failures, reactivation, one restore at a time, and late
// completions that reach nothing once forgotten.
#include "app/MTXStoreRequests.h"

#include "qf/FutureQueue.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace qf::app {
namespace {

class StoreItemsTestFuture : public Future<StoreItemsTestFuture> {
};
class StoreRestoreTestFuture : public Future<StoreRestoreTestFuture> {
};

using Requests = MTXStoreRequests<StoreItemsTestFuture, StoreRestoreTestFuture>;

class MTXStoreRequestsTest : public ::testing::Test {
protected:
    MTXStoreRequestsTest()
        : m_Requests(std::make_unique<Requests>(
              [this] {
                  // The list's own reference keeps the future alive after the requests object
                  // forgets it, which lets a test complete an abandoned request later.
                  m_ItemsStarted.push_back(new StoreItemsTestFuture);
                  return m_ItemsStarted.back();
              },
              [this] {
                  m_RestoresStarted.push_back(new StoreRestoreTestFuture);
                  return m_RestoresStarted.back();
              }))
    {
        m_Requests->SetItemsCallback([this](StoreItemsTestFuture* future) { m_ItemsSeen.push_back(future); });
        m_Requests->SetRestoreCallback([this](StoreRestoreTestFuture* future) { m_RestoresSeen.push_back(future); });
    }

    // Any state other than finished or failed is completed as a cancellation. The flush comes
    // after the state is set, because completions are delivered through the queue.
    void Complete(FutureBase* future, FutureState state)
    {
        if (state == FutureStateFinished)
            future->SetFutureFinished(&m_GameThread);
        else if (state == FutureStateFailed)
            future->SetFutureFailed(&m_GameThread);
        else
            future->SetFutureCancelled(&m_GameThread);
        m_GameThread.Flush();
    }

    FutureQueue m_GameThread;
    std::vector<Ref<StoreItemsTestFuture>> m_ItemsStarted;
    std::vector<Ref<StoreRestoreTestFuture>> m_RestoresStarted;
    std::vector<StoreItemsTestFuture*> m_ItemsSeen;
    std::vector<StoreRestoreTestFuture*> m_RestoresSeen;
    // Declared last so that it is destroyed first: its destructor clears the callbacks on futures
    // it still holds, and its own callbacks write to the lists above.
    std::unique_ptr<Requests> m_Requests;
};

TEST_F(MTXStoreRequestsTest, ASecondFetchWhileTheFirstRunsStartsNothing)
{
    m_Requests->FetchItems();
    m_Requests->FetchItems();
    // A fatal check, since the code below indexes the list and must not run if it is empty.
    ASSERT_EQ(m_ItemsStarted.size(), 1u);
    EXPECT_TRUE(m_ItemsSeen.empty());

    Complete(m_ItemsStarted[0].get(), FutureStateFinished);
    ASSERT_EQ(m_ItemsSeen.size(), 1u);
    EXPECT_EQ(m_ItemsSeen[0], m_ItemsStarted[0].get());
}

TEST_F(MTXStoreRequestsTest, AFinishedListIsHandedOutAgainWithoutANewRequest)
{
    m_Requests->FetchItems();
    Complete(m_ItemsStarted[0].get(), FutureStateFinished);
    // The state is already finished, so this call runs the callback directly, with no flush
    // needed.
    m_Requests->FetchItems();
    EXPECT_EQ(m_ItemsStarted.size(), 1u);
    ASSERT_EQ(m_ItemsSeen.size(), 2u);
    EXPECT_EQ(m_ItemsSeen[1], m_ItemsStarted[0].get());
}

TEST_F(MTXStoreRequestsTest, AFailedOrCancelledListIsAskedForAgain)
{
    for (FutureState state : { FutureStateFailed, FutureStateCancelled }) {
        SCOPED_TRACE(state);
        m_ItemsStarted.clear();
        // The first round ends with a second request still pending. Without this call the next
        // FetchItems would return early, and index 0 of the emptied list would not exist.
        m_Requests->ClearItems();
        m_Requests->FetchItems();
        Complete(m_ItemsStarted[0].get(), state);
        m_Requests->FetchItems();
        ASSERT_EQ(m_ItemsStarted.size(), 2u);
        EXPECT_EQ(m_Requests->GetPendingItems(), m_ItemsStarted[1].get());
    }
}

TEST_F(MTXStoreRequestsTest, ReactivationRestartsARunningRequestAndForgetsAFinishedOne)
{
    m_Requests->FetchItems();
    // The first request is still pending, so it is detached before its replacement starts;
    // detaching also lets FetchItems get past its pending check.
    m_Requests->ResumeFetchItems();
    ASSERT_EQ(m_ItemsStarted.size(), 2u);
    EXPECT_EQ(m_Requests->GetPendingItems(), m_ItemsStarted[1].get());
    // The abandoned request's late answer reaches nobody.
    Complete(m_ItemsStarted[0].get(), FutureStateFinished);
    EXPECT_TRUE(m_ItemsSeen.empty());

    Complete(m_ItemsStarted[1].get(), FutureStateFinished);
    m_Requests->ResumeFetchItems();
    EXPECT_EQ(m_ItemsStarted.size(), 2u);
    EXPECT_EQ(m_Requests->GetPendingItems(), nullptr);
    // Still one: resuming after a finished list drops it without calling the callback again.
    EXPECT_EQ(m_ItemsSeen.size(), 1u);
}

TEST_F(MTXStoreRequestsTest, OneRestoreAtATime)
{
    m_Requests->RestorePurchases();
    m_Requests->RestorePurchases();
    ASSERT_EQ(m_RestoresStarted.size(), 1u);

    Complete(m_RestoresStarted[0].get(), FutureStateFinished);
    ASSERT_EQ(m_RestoresSeen.size(), 1u);
    // OnRestore clears the pending restore after its callback, and that is what lets the next
    // RestorePurchases start a second one.
    EXPECT_EQ(m_Requests->GetPendingRestore(), nullptr);
    m_Requests->RestorePurchases();
    EXPECT_EQ(m_RestoresStarted.size(), 2u);
}

TEST_F(MTXStoreRequestsTest, CompletionsAfterTheRequestsAreGoneRunNothing)
{
    m_Requests->FetchItems();
    m_Requests->RestorePurchases();
    // Only the requests hold the futures, as when the SDK lets go of them.
    Ref<StoreItemsTestFuture> items = m_ItemsStarted[0];
    Ref<StoreRestoreTestFuture> restore = m_RestoresStarted[0];
    m_ItemsStarted.clear();
    m_RestoresStarted.clear();
    // The completion callbacks capture the requests object, so its destructor has to empty them
    // before the futures complete below.
    m_Requests.reset();
    Complete(items.get(), FutureStateFinished);
    Complete(restore.get(), FutureStateFinished);
    EXPECT_TRUE(m_ItemsSeen.empty());
    EXPECT_TRUE(m_RestoresSeen.empty());
}

TEST_F(MTXStoreRequestsTest, WithoutCallbacksCompletionsStillSettleTheRequests)
{
    m_Requests->SetItemsCallback({});
    m_Requests->SetRestoreCallback({});
    m_Requests->FetchItems();
    m_Requests->RestorePurchases();
    Complete(m_ItemsStarted[0].get(), FutureStateFinished);
    Complete(m_RestoresStarted[0].get(), FutureStateFinished);
    // The finished list is kept even though nobody was told of it, so this call finds it and
    // starts nothing.
    m_Requests->FetchItems();
    EXPECT_EQ(m_ItemsStarted.size(), 1u);
    EXPECT_EQ(m_Requests->GetPendingRestore(), nullptr);
}

} // namespace
} // namespace qf::app
