// BusyZebProgressWidget's construction from its layout entity.
#include "worldview/ui/BusyZebProgressWidget.h"

namespace qf::app {

BusyZebProgressWidget::BusyZebProgressWidget(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : WorldspaceWidget(entity)
{
}

BusyZebProgressWidget::~BusyZebProgressWidget() = default;

} // namespace qf::app
