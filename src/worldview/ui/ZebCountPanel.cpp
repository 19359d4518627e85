// ZebCountPanel's construction from its layout entity.
#include "worldview/ui/ZebCountPanel.h"

namespace qf::app {

ZebCountPanel::ZebCountPanel(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : AnimatingNumberPanel(entity)
{
}

ZebCountPanel::~ZebCountPanel() = default;

} // namespace qf::app
