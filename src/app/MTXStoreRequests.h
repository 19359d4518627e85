// The application's two requests to the platform store: the list of store
// items, kept once it arrives and asked for again only when it failed or
// was cancelled, and the restore of past purchases, one at a time. Their
// futures complete on the game thread's queue, so everything here runs on
// the run-loop thread. The future types and the calls that start the
// requests are the platform SDK's; they are given as parameters.
#pragma once

#include "qf/Future.h"
#include "qf/RefCounted.h"

#include <functional>
#include <utility>

namespace qf::app {

template <class ItemsFuture, class RestoreFuture>
class MTXStoreRequests {
public:
    using ItemsCallback = std::function<void(ItemsFuture*)>;
    using RestoreCallback = std::function<void(RestoreFuture*)>;
    using StartItems = std::function<Ref<ItemsFuture>()>;
    using StartRestore = std::function<Ref<RestoreFuture>()>;

    MTXStoreRequests(StartItems startItems, StartRestore startRestore)
        : m_StartItems(std::move(startItems)), m_StartRestore(std::move(startRestore))
    {
    }
    MTXStoreRequests(const MTXStoreRequests&) = delete;
    MTXStoreRequests& operator=(const MTXStoreRequests&) = delete;
    // The requests still running call nothing of this object afterwards.
    ~MTXStoreRequests()
    {
        DetachItems();
        if (m_Restore)
            m_Restore->SetCallback({});
    }

    // Replace the stored callbacks; an empty one clears.
    void SetItemsCallback(ItemsCallback callback) { m_ItemsCallback = std::move(callback); }
    void SetRestoreCallback(RestoreCallback callback) { m_RestoreCallback = std::move(callback); }

    // A running request is left to finish; a finished list goes to the
    // callback again; otherwise (none, failed or cancelled) a new request
    // starts.
    void FetchItems()
    {
        if (m_Items && m_Items->GetState() == FutureStatePending)
            return;
        if (m_Items && m_Items->GetState() == FutureStateFinished) {
            if (m_ItemsCallback)
                m_ItemsCallback(m_Items.get());
            return;
        }
        DetachItems();
        m_Items = m_StartItems ? m_StartItems() : nullptr;
        if (m_Items)
            m_Items->SetCallback([this](ItemsFuture* future) { OnItems(future); });
    }

    // The items request's completion: kept as the pending one and handed to
    // the callback.
    void OnItems(ItemsFuture* future)
    {
        if (m_Items.get() != future)
            m_Items = future;
        if (m_ItemsCallback)
            m_ItemsCallback(future);
    }

    // On reactivation: a running request starts again, a complete one is
    // forgotten.
    void ResumeFetchItems()
    {
        if (!m_Items)
            return;
        const bool running = m_Items->GetState() == FutureStatePending;
        DetachItems();
        if (running)
            FetchItems();
    }

    void ClearItems() { DetachItems(); }

    // Ignored while a restore is pending.
    void RestorePurchases()
    {
        if (m_Restore)
            return;
        m_Restore = m_StartRestore ? m_StartRestore() : nullptr;
        if (m_Restore)
            m_Restore->SetCallback([this](RestoreFuture* future) { OnRestore(future); });
    }

    // The restore's completion: handed to the callback, then forgotten.
    void OnRestore(RestoreFuture* future)
    {
        // Held over the callback, which may drop the last other reference.
        Ref<RestoreFuture> keep(future);
        if (m_RestoreCallback)
            m_RestoreCallback(future);
        if (m_Restore)
            m_Restore->SetCallback({});
        m_Restore = nullptr;
    }

    ItemsFuture* GetPendingItems() const { return m_Items.get(); }
    RestoreFuture* GetPendingRestore() const { return m_Restore.get(); }

private:
    // Forgets the items request so that its late completion reaches nothing.
    void DetachItems()
    {
        if (m_Items)
            m_Items->SetCallback({});
        m_Items = nullptr;
    }

    StartItems m_StartItems;
    StartRestore m_StartRestore;
    ItemsCallback m_ItemsCallback;
    RestoreCallback m_RestoreCallback;
    Ref<ItemsFuture> m_Items;
    Ref<RestoreFuture> m_Restore;
};

} // namespace qf::app
