// TownValuePanel's construction from its layout entity.
#include "worldview/ui/TownValuePanel.h"

namespace qf::app {

TownValuePanel::TownValuePanel(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : AnimatingNumberPanel(entity)
{
}

TownValuePanel::~TownValuePanel() = default;

} // namespace qf::app
