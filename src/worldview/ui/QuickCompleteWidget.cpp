// QuickCompleteWidget's construction from its layout entity.
#include "worldview/ui/QuickCompleteWidget.h"

namespace qf::app {

QuickCompleteWidget::QuickCompleteWidget(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : WorldspaceWidget(entity)
{
}

QuickCompleteWidget::~QuickCompleteWidget() = default;

} // namespace qf::app
