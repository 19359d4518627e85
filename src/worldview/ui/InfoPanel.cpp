// InfoPanel's construction from its layout entity.
#include "worldview/ui/InfoPanel.h"

namespace qf::app {

InfoPanel::InfoPanel(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : LayoutWidget(entity)
{
}

InfoPanel::~InfoPanel() = default;

} // namespace qf::app
