// RadialMenu's construction from its layout entity.
#include "worldview/ui/RadialMenu.h"

namespace qf::app {

RadialMenu::RadialMenu(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : LayoutWidget(entity)
{
}

RadialMenu::~RadialMenu() = default;

} // namespace qf::app
