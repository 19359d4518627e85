// BurstlyWidget's construction from its layout entity.
#include "store/ui/BurstlyWidget.h"

namespace qf::app {

BurstlyWidget::BurstlyWidget(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : scene2d_new::layouts::Widget(entity)
{
}

BurstlyWidget::~BurstlyWidget() = default;

} // namespace qf::app
