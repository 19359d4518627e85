// BurstlyVNSquaredWidget's construction from its layout entity.
#include "store/ui/BurstlyVNSquaredWidget.h"

namespace qf::app {

BurstlyVNSquaredWidget::BurstlyVNSquaredWidget(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : BurstlyWidget(entity)
{
}

BurstlyVNSquaredWidget::~BurstlyVNSquaredWidget() = default;

} // namespace qf::app
