// Construction of a widget that shows how many of an item there are.
#include "toolkit/ItemCountWidget.h"

namespace qf::app {

ItemCountWidget::ItemCountWidget(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity) : LayoutWidget(entity)
{
}

ItemCountWidget::~ItemCountWidget() = default;

} // namespace qf::app
