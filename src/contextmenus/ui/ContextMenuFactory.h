// Makes the context menus the game opens: the circular menu of a tap, the
// seed, meal and ring pick lists, and the pet and car relocation menus, each
// prepared in the context-menu layer in a rectangle of its own.
#pragma once

#include "qf/BaseRectangle.h"

#include <functional>
#include <memory>

namespace qf::app {

class CircularContextMenu;
class IMapObject;
class IZebObject;
class LayoutWidget;
class MapObject;
class PlantSeedContextMenu;

class ContextMenuFactory {
public:
    // A new empty circular menu (layout "hud_context2"); `owner` may be
    // null, `platinum` selects the best-mood look.
    static std::shared_ptr<CircularContextMenu> CreateCircularMenu(MapObject* owner, bool platinum);

    // The pick lists, over the whole screen. The seed and meal lists are
    // only prepared (the tap that asked for them opens them); the ring list
    // opens at once for the partner. Empty without their layout.
    static std::shared_ptr<PlantSeedContextMenu> CreateMealMenu(IZebObject* cook, IMapObject* stove);
    static std::shared_ptr<PlantSeedContextMenu> CreateSeedMenu(IZebObject* gardener, IMapObject* planter);
    static std::shared_ptr<PlantSeedContextMenu> CreateProposeMenu(IZebObject* proposer, IZebObject* partner);
    // The pet's relocation menu, centred, opened at once.
    static void CreatePetRelocateMenu(IZebObject* pet);

    // The relocation menu of a car is the world's (it knows the town's
    // cars); it installs its builder, and without one the call opens nothing.
    using CarMenuOpener = std::function<void(MapObject* car)>;
    static void CreateCarRelocateMenu(MapObject* car);
    // Installs (or, empty, removes) the car's builder; game thread only.
    static void InstallCarRelocateMenu(CarMenuOpener opener);

    // A rectangle of the size, centred on the icon layer (the screen).
    static BaseRectangle<int> GetCenterWidgetBounds(const BaseRectangle<int>& rectangle);
};

} // namespace qf::app
