// PlayerDrivenSlotMachineIconWidget's construction from its layout entity.
#include "goals/ui/PlayerDrivenSlotMachineIconWidget.h"

namespace qf::app {

// Passes the layout entity on to the WorldspaceWidget base and stores the identifier as a member,
// which GetIdentifier later hands out by reference.
PlayerDrivenSlotMachineIconWidget::PlayerDrivenSlotMachineIconWidget(
    const Symbol& identifier, const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : WorldspaceWidget(entity)
    , m_Identifier(identifier)
{
}

PlayerDrivenSlotMachineIconWidget::~PlayerDrivenSlotMachineIconWidget() = default;

} // namespace qf::app
