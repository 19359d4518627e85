// The stand-in ad view's two operations.
#include "store/BurstlyView.h"

namespace qf::burstly {

void BurstlyView::Initialize()
{
    m_InitializeCount.fetch_add(1);
    // HideAndDestroy sets m_Destroyed and nothing clears it, so a later Initialize is counted but
    // leaves the view not precached.
    if (!m_Destroyed.load())
        m_Precached.store(true);
}

void BurstlyView::HideAndDestroy()
{
    // Clears the flag directly instead of through SetVisible, so destroying a shown interstitial
    // does not call m_FullScreenHidden.
    m_Visible.store(false);
    m_Precached.store(false);
    m_Destroyed.store(true);
}

void BurstlyView::SetCallbacks(const Callbacks& callbacks)
{
    std::lock_guard<std::mutex> guard(m_CallbacksLock);
    m_Callbacks = callbacks;
}

void BurstlyView::SetVisible(bool visible)
{
    // The exchange returns the earlier state, so a second SetVisible(true) in a row reports
    // nothing. A banner's flag changes too, but without a callback.
    const bool was = m_Visible.exchange(visible);
    if (was == visible || m_Kind != Kind::Interstitial)
        return;
    Callbacks callbacks;
    {
        std::lock_guard<std::mutex> guard(m_CallbacksLock);
        callbacks = m_Callbacks;
    }
    const Callbacks::Callback callback = visible ? callbacks.m_FullScreenShown : callbacks.m_FullScreenHidden;
    if (callback)
        callback(callbacks.m_Context);
}

void BurstlyView::StartLoading()
{
    Callbacks callbacks;
    {
        std::lock_guard<std::mutex> guard(m_CallbacksLock);
        callbacks = m_Callbacks;
    }
    if (callbacks.m_LoadingStarted)
        callbacks.m_LoadingStarted(callbacks.m_Context);
}

} // namespace qf::burstly
