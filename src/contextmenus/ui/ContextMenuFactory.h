// Makes the context menus the game opens.
#pragma once

#include <memory>

namespace qf::app {

class CircularContextMenu;
class MapObject;

class ContextMenuFactory {
public:
    // A new empty circular menu; `owner` may be null, `platinum` selects the
    // best-mood look.
    static std::shared_ptr<CircularContextMenu> CreateCircularMenu(MapObject* owner, bool platinum);
};

} // namespace qf::app
