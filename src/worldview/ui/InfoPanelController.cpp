// InfoPanelController's construction from its layout entity.
#include "worldview/ui/InfoPanelController.h"

namespace qf::app {

InfoPanelController::InfoPanelController(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : LayoutWidget(entity)
{
}

InfoPanelController::~InfoPanelController() = default;

} // namespace qf::app
