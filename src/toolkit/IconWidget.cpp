// Construction of a widget that shows an icon.
#include "toolkit/IconWidget.h"

namespace qf::app {

IconWidget::IconWidget(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity) : LayoutWidget(entity)
{
}

IconWidget::~IconWidget() = default;

} // namespace qf::app
