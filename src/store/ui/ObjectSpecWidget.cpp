// ObjectSpecWidget's construction from its layout entity.
#include "store/ui/ObjectSpecWidget.h"

namespace qf::app {

ObjectSpecWidget::ObjectSpecWidget(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : LayoutWidget(entity)
{
}

ObjectSpecWidget::~ObjectSpecWidget() = default;

} // namespace qf::app
