// Construction of the base of the full-screen menus.
#include "toolkit/MenuWidget.h"

namespace qf::app {

MenuWidget::MenuWidget(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity) : LayoutWidget(entity)
{
}

MenuWidget::~MenuWidget() = default;

} // namespace qf::app
