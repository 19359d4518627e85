// Makes the context menus the game opens.
#include "contextmenus/ui/ContextMenuFactory.h"

#include "contextmenus/ui/CircularContextMenu.h"

namespace qf::app {

std::shared_ptr<CircularContextMenu> ContextMenuFactory::CreateCircularMenu(MapObject* owner, bool platinum)
{
    return std::make_shared<CircularContextMenu>(owner, platinum);
}

} // namespace qf::app
