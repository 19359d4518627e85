// FloatyValueWidget's construction from its layout entity.
#include "worldview/ui/FloatyValueWidget.h"

namespace qf::app {

FloatyValueWidget::FloatyValueWidget(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : WorldspaceWidget(entity)
{
}

FloatyValueWidget::~FloatyValueWidget() = default;

} // namespace qf::app
