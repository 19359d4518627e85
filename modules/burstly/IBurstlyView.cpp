// The four ad view factories.
#include "burstly/IBurstlyView.h"

#include "burstly/BurstlyViewBridge.h"
#include "burstly/BurstlyViews.h"

namespace qf::burstly {

// Each factory only picks the concrete view class; the shared template CreateBurstlyView does the
// making. A new kind of view needs its class, a factory here and its declaration in the interface.
std::shared_ptr<IBurstlyView> IBurstlyView::CreateBurstlyBannerView()
{
    return CreateBurstlyView<BurstlyBannerView>();
}

std::shared_ptr<IBurstlyView> IBurstlyView::CreateBurstlyInterstitialView()
{
    return CreateBurstlyView<BurstlyInterstitialView>();
}

std::shared_ptr<IBurstlyView> IBurstlyView::CreateBurstlyOfferwallView()
{
    return CreateBurstlyView<BurstlyOfferwallView>();
}

std::shared_ptr<IBurstlyView> IBurstlyView::CreateBurstlyVNSquaredView()
{
    return CreateBurstlyView<BurstlyVNSquaredView>();
}

} // namespace qf::burstly
