// The square ad widget: a small ad centred on the widget, from the
// "VNSquared" placement's zone. Pressing it shows the loading notice; its
// full screen silences the game until it closes.
#pragma once

#include "store/ui/BurstlyWidget.h"

#include <memory>

namespace qf::app {

class BurstlyVNSquaredWidget : public BurstlyWidget {
public:
    explicit BurstlyVNSquaredWidget(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~BurstlyVNSquaredWidget() override;

    void Init() override;

protected:
    std::shared_ptr<burstly::IBurstlyView> CreateBurstlyView() override;
    void InitialiseAdPlacement() override;
};

} // namespace qf::app
