// CareerInfoPanel's construction from its layout entity.
#include "worldview/ui/CareerInfoPanel.h"

namespace qf::app {

CareerInfoPanel::CareerInfoPanel(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : InfoPanel(entity)
{
}

CareerInfoPanel::~CareerInfoPanel() = default;

} // namespace qf::app
