// Construction of the pointer-blocking panel class.
#include "toolkit/PointerBlockWidget.h"

namespace qf::app {

PointerBlockWidget::PointerBlockWidget(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity) : LayoutWidget(entity)
{
}

PointerBlockWidget::~PointerBlockWidget() = default;

} // namespace qf::app
