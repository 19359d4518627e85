// PlantSeedContextMenu's construction from its layout entity.
#include "contextmenus/ui/PlantSeedContextMenu.h"

namespace qf::app {

PlantSeedContextMenu::PlantSeedContextMenu(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : LayoutWidget(entity)
{
}

PlantSeedContextMenu::~PlantSeedContextMenu() = default;

} // namespace qf::app
