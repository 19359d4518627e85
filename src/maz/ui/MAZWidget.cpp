// MAZWidget's construction from its layout entity.
#include "maz/ui/MAZWidget.h"

namespace qf::app {

MAZWidget::MAZWidget(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : MAZWidgetBase(entity)
{
}

MAZWidget::~MAZWidget() = default;

} // namespace qf::app
