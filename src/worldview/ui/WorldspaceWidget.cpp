// WorldspaceWidget's construction from its layout entity.
#include "worldview/ui/WorldspaceWidget.h"

namespace qf::app {

WorldspaceWidget::WorldspaceWidget(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : LayoutWidget(entity)
{
}

WorldspaceWidget::~WorldspaceWidget() = default;

} // namespace qf::app
