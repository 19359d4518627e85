// The square ad's view, callbacks and place.
#include "store/ui/BurstlyVNSquaredWidget.h"

#include "burstly/IBurstlyView.h"
#include "store/BurstlyAdData.h"
#include "store/ui/BurstlyAdNotices.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace qf::app {

// Gives the base widget a square ad view, with its zone from the ad data, and connects the
// installed notices to it. The base's Init makes the view, so the callbacks are set after it. The
// ad is centred on the widget, whose size is left alone.
BurstlyVNSquaredWidget::BurstlyVNSquaredWidget(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : BurstlyWidget(entity)
{
}

BurstlyVNSquaredWidget::~BurstlyVNSquaredWidget() = default;

std::shared_ptr<burstly::IBurstlyView> BurstlyVNSquaredWidget::CreateBurstlyView()
{
    std::shared_ptr<burstly::IBurstlyView> view = burstly::IBurstlyView::CreateBurstlyVNSquaredView();
    std::string zone;
    // Without a zone in the ad data the view is still used, with the zone it already has.
    if (view && BurstlyAdData::GetInstance().GetVNSquaredZoneID(zone))
        view->SetZoneID(zone);
    return view;
}

void BurstlyVNSquaredWidget::Init()
{
    BurstlyWidget::Init();
    if (const std::shared_ptr<burstly::IBurstlyView>& view = GetView()) {
        // The notices are read once here; a later Install does not reach this view.
        view->SetAdPressedCallback(BurstlyAdNotices::GetShowLoading(), nullptr);
        view->SetPresentFullScreenCallback(BurstlyAdNotices::GetFullScreenShown(), nullptr);
        view->SetDismissFullScreenCallback(BurstlyAdNotices::GetFullScreenHidden(), nullptr);
    }
}

void BurstlyVNSquaredWidget::InitialiseAdPlacement()
{
    // Taking the smaller edge and the absolute width gives a flipped rectangle the same centre: 40
    // to 120 and 120 to 40 both give 80.
    const float left = std::min(GetLeft(), GetRight());
    const float top = std::min(GetTop(), GetBottom());
    const int x = static_cast<int>(left + std::abs(GetRight() - GetLeft()) * 0.5f);
    const int y = static_cast<int>(top + std::abs(GetBottom() - GetTop()) * 0.5f);
    GetView()->SetAnchorPoint(x, y);
    GetView()->SetAnchor(burstly::IBurstlyView::kAnchorCentre);
}

} // namespace qf::app
