// ShopCartWidget's construction from its layout entity.
#include "store/ui/ShopCartWidget.h"

namespace qf::app {

ShopCartWidget::ShopCartWidget(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : LayoutWidget(entity)
{
}

ShopCartWidget::~ShopCartWidget() = default;

} // namespace qf::app
