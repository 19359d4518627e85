// SlotMachineIconWidget's construction from its layout entity.
#include "goals/ui/SlotMachineIconWidget.h"

namespace qf::app {

SlotMachineIconWidget::SlotMachineIconWidget(const Symbol& identifier,
                                             const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : ClickableWorldspaceWidget(identifier, entity)
{
}

SlotMachineIconWidget::~SlotMachineIconWidget() = default;

} // namespace qf::app
