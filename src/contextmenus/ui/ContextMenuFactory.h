// Makes the context menus the game opens.
#pragma once

#include <memory>

namespace qf::app {

class CircularContextMenu;
class MapObject;
class ZebObject;

class ContextMenuFactory {
public:
    // A new empty circular menu; `owner` may be null, `platinum` selects the
    // best-mood look.
    static std::shared_ptr<CircularContextMenu> CreateCircularMenu(MapObject* owner, bool platinum);

    // ---- Garden plants: the seed pick-list ----
    // Opens the seed pick-list for the stake; built with the context menu.
    static void CreateSeedMenu(ZebObject* zeb, MapObject* object)
    {
        (void)zeb;
        (void)object;
    }
};

} // namespace qf::app
