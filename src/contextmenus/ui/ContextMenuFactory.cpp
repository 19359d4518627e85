// Makes the context menus the game opens and prepares the pick lists and the
// pet's relocation menu in the context-menu layer.
#include "contextmenus/ui/ContextMenuFactory.h"

#include "contextmenus/ui/CircularContextMenu.h"
#include "contextmenus/ui/ContextMenuLayer.h"
#include "contextmenus/ui/PlantSeedContextMenu.h"
#include "contextmenus/ui/RelocatePetContextMenu.h"
#include "game/IAppEngine.h"
#include "game/IGameApplication.h"
#include "game/ISceneGame.h"
#include "notifications/ui/GameLayer.h"
#include "people/IZebObject.h"
#include "qf/LogBuffer.h"
#include "qf/layer/Layer.h"
#include "symbols/SymbolConstants.h"
#include "toolkit/UIButton.h"
#include "toolkit/UILayoutFactory.h"
#include "world/IMapObject.h"
#include "worldview/ui/IconLayer.h"

#include <utility>

namespace qf::app {
namespace {

// Holds the one opener that InstallCarRelocateMenu writes and CreateCarRelocateMenu reads, both
// through this reference. Being local to the function, it is constructed at the first call, so it
// exists however early the opener is installed.
ContextMenuFactory::CarMenuOpener& CarMenu()
{
    static ContextMenuFactory::CarMenuOpener s_Opener;
    return s_Opener;
}

// The screen the menus are laid over: the icon layer's size, or the
// application's while no game layer has an icon layer in a stack.
void FactoryScreenSize(int& width, int& height)
{
    width = 0;
    height = 0;
    const GameLayer* game = GameLayer::GetInstance();
    if (const Layer* icons = game != nullptr ? game->GetIconLayer() : nullptr) {
        width = icons->GetWidth();
        height = icons->GetHeight();
    }
    // An icon layer with a zero width or height counts as none, and then both values are replaced
    // together. Without an application either, the size stays as it was found, possibly 0 by 0.
    if (width <= 0 || height <= 0) {
        if (const IGameApplication* application = GetApplication()) {
            width = application->GetWidth();
            height = application->GetHeight();
        }
    }
}

// Has the scene open the context-menu layer for the object. The record must be prepared before
// this call; without an engine or a scene nothing happens.
void FactoryOpenThroughTheScene(IMapObject* object)
{
    const IAppEngine* engine = IAppEngine::GetCanvas();
    if (ISceneGame* scene = engine != nullptr ? engine->GetSceneGame() : nullptr)
        scene->InitContextMenuLayer(object);
}

// The person as the scene's placed object; the scene only notes which
// object the menu is for.
IMapObject* FactoryPersonObject(IZebObject* zeb)
{
    return zeb != nullptr ? const_cast<IMapObject*>(zeb->GetPersonObject()) : nullptr;
}

// Hands a finished widget to the context-menu layer: makes it visible and blocking, binds its home
// button and fills the layer's prepared record. The widget must already have its final bounds, as
// they are copied here. Without a layer the widget is still returned, but nothing is prepared.
std::shared_ptr<LayoutWidget> CreateHomeContextMenuCommonCommon(const std::shared_ptr<LayoutWidget>& widget,
                                                                std::function<bool()> isEmpty,
                                                                std::function<bool(int, int)> blockerHitTest)
{
    widget->SetVisible(true);
    widget->SetMethodForButton(
        "BTN_HOME",
        [](const UIButton*, uint32_t) {
            // The layer is looked up at the click and not captured, so the button does nothing if
            // there is no layer by then.
            if (ContextMenuLayer* layer = ContextMenuLayer::GetContextMenuLayer())
                layer->CloseContextMenu();
        },
        Symbol(SOUND_UI_GENERIC_BACKBUTTON));
    widget->SetBlocking(true);
    if (ContextMenuLayer* layer = ContextMenuLayer::GetContextMenuLayer()) {
        ContextMenuData& prepared = layer->GetPreparedData();
        // Cleared before the fields are set, so that nothing of a menu prepared earlier is left in
        // the record.
        prepared.Clear();
        prepared.m_Menu = widget;
        prepared.m_Rectangle = widget->GetBounds();
        prepared.m_IsEmpty = std::move(isEmpty);
        prepared.m_BlockerHitTest = std::move(blockerHitTest);
        prepared.m_State = ContextMenuLayer::kStateNone;
        prepared.m_HideFlags = ContextMenuLayer::kListMenuHideFlags;
    }
    return widget;
}

// Builds a pick list over the whole screen and prepares it in the layer, but does not open it.
// Without the layout it logs a warning and returns null, which callers have to expect.
std::shared_ptr<PlantSeedContextMenu> CreateHomeContextMenuCommon(const Symbol& titleId, const Symbol& abstractType,
                                                                  IZebObject* zeb, IMapObject* target)
{
    std::shared_ptr<PlantSeedContextMenu> list =
        UILayoutFactory::CreateLayoutOfType<PlantSeedContextMenu>(CString("hud_store_buy_list_main"));
    if (!list) {
        log::warn.GetStream() << "ContextMenuFactory: no layout \"hud_store_buy_list_main\" for a pick list\n";
        return list;
    }
    int width = 0;
    int height = 0;
    FactoryScreenSize(width, height);
    list->SetBounds(BaseRectangle<int> {0, 0, width, height});
    list->Setup(titleId, abstractType, zeb, target);
    // The callbacks take a plain pointer, so they do not themselves keep the list alive.
    PlantSeedContextMenu* menu = list.get();
    // The layer's record holds the list while these run.
    CreateHomeContextMenuCommonCommon(
        list, [menu] { return menu->IsEmpty(); }, [menu](int x, int y) { return menu->BlockerHitTest(x, y); });
    log::info.GetStream() << "ContextMenuFactory: pick list of " << abstractType.c_str() << " prepared\n";
    return list;
}

} // namespace

// Unlike the pick lists, this never returns null and leaves the layer's prepared record alone; the
// caller receives the menu to fill.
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

// Only prepares the list of meals; opening the layer is left to the caller, and the same holds for
// the seeds below.
std::shared_ptr<PlantSeedContextMenu> ContextMenuFactory::CreateMealMenu(IZebObject* cook, IMapObject* stove)
{
    return CreateHomeContextMenuCommon(Symbol(STRING_BUYTITLE_MEALS), Symbol(OBJECT_ABSTRACT_MEAL), cook, stove);
}

std::shared_ptr<PlantSeedContextMenu> ContextMenuFactory::CreateSeedMenu(IZebObject* gardener, IMapObject* planter)
{
    return CreateHomeContextMenuCommon(Symbol(STRING_MENU_GARDEN_TITLE), Symbol(OBJECT_ABSTRACT_SEEDS), gardener,
                                       planter);
}

// The partner is passed on as a placed object, and a null partner gives a null target. Here the
// scene is asked to open the layer as well, after the record is filled and only if there is a
// list.
std::shared_ptr<PlantSeedContextMenu> ContextMenuFactory::CreateProposeMenu(IZebObject* proposer, IZebObject* partner)
{
    IMapObject* target = FactoryPersonObject(partner);
    std::shared_ptr<PlantSeedContextMenu> list =
        CreateHomeContextMenuCommon(Symbol(STRING_RING_STORE), Symbol(OBJECT_ABSTRACT_RING), proposer, target);
    if (list)
        FactoryOpenThroughTheScene(target);
    return list;
}

void ContextMenuFactory::CreatePetRelocateMenu(IZebObject* pet)
{
    std::shared_ptr<RelocatePetContextMenu> menu =
        UILayoutFactory::CreateLayoutOfType<RelocatePetContextMenu>(CString(RelocatePetContextMenu::kLayout));
    if (!menu) {
        log::warn.GetStream() << "ContextMenuFactory: no layout \"" << RelocatePetContextMenu::kLayout
                                 << "\" for the pet's relocation\n";
        return;
    }
    // The menu keeps its own size and is only moved to the middle. This comes before the record is
    // filled, which copies the bounds.
    menu->SetBounds(GetCenterWidgetBounds(menu->GetBounds()));
    menu->Setup(pet);
    RelocatePetContextMenu* shown = menu.get();
    CreateHomeContextMenuCommonCommon(
        menu, [shown] { return shown->IsEmpty(); }, [shown](int x, int y) { return shown->BlockerHitTest(x, y); });
    FactoryOpenThroughTheScene(FactoryPersonObject(pet));
}

// Does nothing while no opener is installed.
void ContextMenuFactory::CreateCarRelocateMenu(MapObject* car)
{
    if (CarMenu())
        CarMenu()(car);
}

// Replaces the opener installed before; an empty one turns the car's menu off.
void ContextMenuFactory::InstallCarRelocateMenu(CarMenuOpener opener)
{
    CarMenu() = std::move(opener);
}

// Keeps the size and centres it: 400 by 300 on a screen of 800 by 600 starts at (200, 150). Halves
// are cut toward zero, so a spare width of 401 gives 200. A rectangle larger than the screen gets
// a negative start and overhangs on both sides.
BaseRectangle<int> ContextMenuFactory::GetCenterWidgetBounds(const BaseRectangle<int>& rectangle)
{
    int width = 0;
    int height = 0;
    FactoryScreenSize(width, height);
    return BaseRectangle<int> {int(float(width - rectangle.width) * 0.5f), int(float(height - rectangle.height) * 0.5f),
                               rectangle.width, rectangle.height};
}

} // namespace qf::app
