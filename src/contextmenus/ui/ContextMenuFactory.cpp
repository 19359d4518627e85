// Makes the context menus the game opens.
#include "contextmenus/ui/ContextMenuFactory.h"

#include "contextmenus/ui/CircularContextMenu.h"
#include "toolkit/UILayoutFactory.h"

#include <utility>

namespace qf::app {
namespace {

ContextMenuFactory::PickListOpener& SeedMenu()
{
    static ContextMenuFactory::PickListOpener s_Opener;
    return s_Opener;
}

ContextMenuFactory::PickListOpener& MealMenu()
{
    static ContextMenuFactory::PickListOpener s_Opener;
    return s_Opener;
}

ContextMenuFactory::CarMenuOpener& CarMenu()
{
    static ContextMenuFactory::CarMenuOpener s_Opener;
    return s_Opener;
}

// ---- context menus: the pet relocation menu and the ring pick list ----
ContextMenuFactory::PetMenuOpener& PetMenu()
{
    static ContextMenuFactory::PetMenuOpener s_Opener;
    return s_Opener;
}

ContextMenuFactory::ProposeMenuOpener& ProposeMenu()
{
    static ContextMenuFactory::ProposeMenuOpener s_Opener;
    return s_Opener;
}

} // namespace

std::shared_ptr<CircularContextMenu> ContextMenuFactory::CreateCircularMenu(MapObject* owner, bool platinum)
{
    std::shared_ptr<CircularContextMenu> menu =
        UILayoutFactory::CreateLayoutOfType<CircularContextMenu>(CString("hud_context2"));
    // Without its layout (a test's lot without content) the menu still
    // takes its items; it only has nothing of its own to draw.
    if (!menu)
        menu = std::make_shared<CircularContextMenu>(nullptr);
    menu->SetAttentionMode(platinum);
    menu->SetTarget(owner);
    menu->InitMaxItemCount();
    return menu;
}

void ContextMenuFactory::CreateSeedMenu(ZebObject* zeb, MapObject* object)
{
    if (SeedMenu())
        SeedMenu()(zeb, object);
}

void ContextMenuFactory::CreateMealMenu(ZebObject* zeb, MapObject* object)
{
    if (MealMenu())
        MealMenu()(zeb, object);
}

void ContextMenuFactory::CreateCarRelocateMenu(MapObject* car)
{
    if (CarMenu())
        CarMenu()(car);
}

void ContextMenuFactory::InstallSeedMenu(PickListOpener opener)
{
    SeedMenu() = std::move(opener);
}

void ContextMenuFactory::InstallMealMenu(PickListOpener opener)
{
    MealMenu() = std::move(opener);
}

void ContextMenuFactory::InstallCarRelocateMenu(CarMenuOpener opener)
{
    CarMenu() = std::move(opener);
}

// ---- context menus: the pet relocation menu and the ring pick list ----
void ContextMenuFactory::CreatePetRelocateMenu(ZebObject* pet)
{
    if (PetMenu())
        PetMenu()(pet);
}

void ContextMenuFactory::CreateProposeMenu(ZebObject* proposer, ZebObject* partner)
{
    if (ProposeMenu())
        ProposeMenu()(proposer, partner);
}

void ContextMenuFactory::InstallPetRelocateMenu(PetMenuOpener opener)
{
    PetMenu() = std::move(opener);
}

void ContextMenuFactory::InstallProposeMenu(ProposeMenuOpener opener)
{
    ProposeMenu() = std::move(opener);
}

} // namespace qf::app
