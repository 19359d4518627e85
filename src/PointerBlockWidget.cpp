// Construction of a panel that swallows the touches that hit it.
#include "PointerBlockWidget.h"

namespace qf::app {

PointerBlockWidget::PointerBlockWidget(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity) : LayoutWidget(entity)
{
}

PointerBlockWidget::~PointerBlockWidget() = default;

} // namespace qf::app
