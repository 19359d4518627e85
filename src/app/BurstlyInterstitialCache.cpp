// The interstitial cache over the ad placement data.
#include "app/BurstlyInterstitialCache.h"

#include "store/BurstlyAdData.h"

namespace qf::app {

// Creates a placement's view on first request and hands out the same shared one until
// HideAndDestroyAll empties the map.
std::shared_ptr<burstly::IBurstlyView> BurstlyInterstitialCache::Get(const Symbol& placement)
{
    auto found = m_Views.find(placement);
    if (found != m_Views.end())
        return found->second;
    std::shared_ptr<burstly::IBurstlyView> view = BurstlyAdData::GetInstance().CreateInterstitial(placement);
    // A failure is not cached, so the next request tries again.
    if (!view)
        return nullptr;
    view->Initialize();
    m_Views.emplace(placement, view);
    return view;
}

void BurstlyInterstitialCache::HideAndDestroyAll()
{
    // Callers may still hold these views, so clearing the map alone might not destroy them.
    for (auto& [placement, view] : m_Views)
        view->HideAndDestroy();
    m_Views.clear();
}

} // namespace qf::app
