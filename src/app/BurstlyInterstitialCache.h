// The application's interstitial ad views, one per placement: made through
// the ad placement data and prepared on the first request for a placement,
// then handed out again until the cache is emptied at the end.
#pragma once

#include "burstly/IBurstlyView.h"
#include "symbols/ZebSymbol.h"

#include <memory>
#include <unordered_map>

namespace qf::app {

class BurstlyInterstitialCache {
public:
    // The placement's view; on the first request it is made, initialised and
    // kept. Null when the placement data makes none (not kept, so a later
    // request asks again).
    std::shared_ptr<burstly::IBurstlyView> Get(const Symbol& placement);
    // Hides and destroys every kept view and forgets them.
    void HideAndDestroyAll();

    size_t GetSize() const { return m_Views.size(); }

private:
    std::unordered_map<Symbol, std::shared_ptr<burstly::IBurstlyView>> m_Views;
};

} // namespace qf::app
