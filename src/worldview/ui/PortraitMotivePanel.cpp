// PortraitMotivePanel's construction from its layout entity.
#include "worldview/ui/PortraitMotivePanel.h"

namespace qf::app {

PortraitMotivePanel::PortraitMotivePanel(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : LayoutWidget(entity)
{
}

PortraitMotivePanel::~PortraitMotivePanel() = default;

} // namespace qf::app
