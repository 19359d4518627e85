// ManagementMenu's construction from its layout entity.
#include "worldview/ui/ManagementMenu.h"

namespace qf::app {

ManagementMenu::ManagementMenu(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : ExpandablePanel(entity)
{
}

ManagementMenu::~ManagementMenu() = default;

} // namespace qf::app
