// BurstlyVNSquaredWidget: an ad widget, from the shops, store screens and ads.
// So far only what layouts need of it: it is made from its layout entity; its
// subsystem fills it in.
#pragma once

#include "store/ui/BurstlyWidget.h"

#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class BurstlyVNSquaredWidget : public BurstlyWidget {
public:
    explicit BurstlyVNSquaredWidget(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~BurstlyVNSquaredWidget() override;
};

} // namespace qf::app
