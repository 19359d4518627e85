// ZebcoinPanel's construction from its layout entity.
#include "worldview/ui/ZebcoinPanel.h"

namespace qf::app {

ZebcoinPanel::ZebcoinPanel(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : AnimatingNumberPanel(entity)
{
}

ZebcoinPanel::~ZebcoinPanel() = default;

} // namespace qf::app
