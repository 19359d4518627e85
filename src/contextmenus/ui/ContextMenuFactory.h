// Makes the context menus the game opens.
#pragma once

#include <functional>
#include <memory>

namespace qf::app {

class CircularContextMenu;
class MapObject;
class ZebObject;

class ContextMenuFactory {
public:
    // A new empty circular menu (layout "hud_context2"); `owner` may be
    // null, `platinum` selects the best-mood look.
    static std::shared_ptr<CircularContextMenu> CreateCircularMenu(MapObject* owner, bool platinum);

    // ---- The pick-lists and the car relocation menu ----
    // The seed and meal pick-lists for the person at the object, and the
    // relocation menu of a car. Their builders live above this target (the
    // garden, the kitchen and the town's cars); each is installed by its
    // owner, and without one the call opens nothing.
    using PickListOpener = std::function<void(ZebObject* zeb, MapObject* object)>;
    using CarMenuOpener = std::function<void(MapObject* car)>;
    static void CreateSeedMenu(ZebObject* zeb, MapObject* object);
    static void CreateMealMenu(ZebObject* zeb, MapObject* object);
    static void CreateCarRelocateMenu(MapObject* car);
    // Installs (or, empty, removes) the builders; game thread only.
    static void InstallSeedMenu(PickListOpener opener);
    static void InstallMealMenu(PickListOpener opener);
    static void InstallCarRelocateMenu(CarMenuOpener opener);

    // ---- context menus: the pet relocation menu and the ring pick list ----
    // Built above this target as the car menu is (the pets' and the
    // relationships' screens); without an installed builder the call opens
    // nothing.
    using PetMenuOpener = std::function<void(ZebObject* pet)>;
    using ProposeMenuOpener = std::function<void(ZebObject* proposer, ZebObject* partner)>;
    static void CreatePetRelocateMenu(ZebObject* pet);
    static void CreateProposeMenu(ZebObject* proposer, ZebObject* partner);
    static void InstallPetRelocateMenu(PetMenuOpener opener);
    static void InstallProposeMenu(ProposeMenuOpener opener);
};

} // namespace qf::app
