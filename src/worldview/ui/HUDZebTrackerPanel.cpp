// HUDZebTrackerPanel's construction from its layout entity.
#include "worldview/ui/HUDZebTrackerPanel.h"

namespace qf::app {

HUDZebTrackerPanel::HUDZebTrackerPanel(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : InfoPanel(entity)
{
}

HUDZebTrackerPanel::~HUDZebTrackerPanel() = default;

} // namespace qf::app
