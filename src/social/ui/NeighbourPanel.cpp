// NeighbourPanel's construction from its layout entity.
#include "social/ui/NeighbourPanel.h"

namespace qf::app {

NeighbourPanel::NeighbourPanel(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : AnimatingNumberPanel(entity)
{
}

NeighbourPanel::~NeighbourPanel() = default;

} // namespace qf::app
