// LifepointPanel's construction from its layout entity.
#include "worldview/ui/LifepointPanel.h"

namespace qf::app {

LifepointPanel::LifepointPanel(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : AnimatingNumberPanel(entity)
{
}

LifepointPanel::~LifepointPanel() = default;

} // namespace qf::app
