// MagnifyWidget's construction from its layout entity.
#include "worldview/ui/MagnifyWidget.h"

namespace qf::app {

MagnifyWidget::MagnifyWidget(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : LayoutWidget(entity)
{
}

MagnifyWidget::~MagnifyWidget() = default;

} // namespace qf::app
