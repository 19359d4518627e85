// The pointer-blocking panel: the widget base's blocking does the work.
#include "toolkit/PointerBlockWidget.h"

namespace qf::app {

PointerBlockWidget::PointerBlockWidget(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity) : LayoutWidget(entity)
{
    SetBlocking(true);
}

PointerBlockWidget::~PointerBlockWidget() = default;

} // namespace qf::app
