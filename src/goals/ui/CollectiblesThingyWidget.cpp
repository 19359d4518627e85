// CollectiblesThingyWidget's construction from its layout entity.
#include "goals/ui/CollectiblesThingyWidget.h"

namespace qf::app {

CollectiblesThingyWidget::CollectiblesThingyWidget(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : LayoutWidget(entity)
{
}

CollectiblesThingyWidget::~CollectiblesThingyWidget() = default;

} // namespace qf::app
