// FloorSelectWidget's construction from its layout entity.
#include "buildmode/ui/FloorSelectWidget.h"

namespace qf::app {

FloorSelectWidget::FloorSelectWidget(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : LayoutWidget(entity)
{
}

FloorSelectWidget::~FloorSelectWidget() = default;

} // namespace qf::app
