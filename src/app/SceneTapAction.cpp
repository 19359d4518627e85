// The road of a finger on the game scene: gestures by scene state, the tap on
// the ground (a walk or the pool menu) or on an object (revenue, progress, a
// switch of the player, the circular context menu), and the context-menu
// layer's opening and closing.
#include "app/SceneTapAction.h"

#include "app/SceneGame.h"

#include "savegame/Career.h"
#include "savegame/HouseRecord.h"
#include "savegame/SaveGame.h"
#include "savegame/ZebRecord.h"
#include "buildmode/live/BuildMode.h"
#include "contextmenus/ui/CircularContextMenu.h"
#include "contextmenus/ui/ContextMenuFactory.h"
#include "contextmenus/ui/ContextMenuLayer.h"
#include "definitions/Action.h"
#include "definitions/ActionFactory.h"
#include "notifications/ui/GameLayer.h"
#include "people/live/ZebObject.h"
#include "qf/LogBuffer.h"
#include "symbols/SymbolConstants.h"
#include "world/live/ZebWorld.h"
#include "world/live/TownCarObject.h"
#include "worldview/ui/HUDLayer.h"
#include "worldview/ui/TownMapIconLayer.h"

namespace qf::app {

using Vectormath::Aos::Point3;

namespace {

// The town-map icon layer while the game shows it; null otherwise.
TownMapIconLayer* InputShownTownMapIconLayer()
{
    // Either step may fail: there may be no game layer, or its icon layer may exist but be hidden.
    // Callers therefore treat null as "the icons play no part in this gesture".
    GameLayer* gameLayer = GameLayer::GetInstance();
    TownMapIconLayer* icons = gameLayer ? gameLayer->GetTownMapIconLayer() : nullptr;
    return icons && icons->IsShown() ? icons : nullptr;
}

HUDLayer* InputHUDLayer()
{
    GameLayer* gameLayer = GameLayer::GetInstance();
    return gameLayer ? gameLayer->GetHUDLayer() : nullptr;
}

} // namespace

SceneTapAction::SceneTapAction(SceneGame& scene, Hooks hooks) : m_Scene(scene), m_Hooks(std::move(hooks)) {}

SceneTapAction::~SceneTapAction()
{
    // The layer outlives the scene: a menu still shown goes with the scene,
    // and nothing of it may call back into this component.
    if (ContextMenuLayer* layer = GetContextMenuLayer()) {
        // Cleared before the close, whatever the open flag says: the handler set in
        // InitContextMenuLayer captures this, and a closing clip can end after the component is
        // gone.
        layer->SetCloseHandler(nullptr);
        if (m_ContextMenuOpen)
            layer->CloseContextMenu();
    }
}

// Sorts a gesture by the scene's state: dropped while loading, handled here or by the camera in
// play and in the town-map intro, handed to build mode while building. In any other state it falls
// through both branches and is ignored.
void SceneTapAction::ProcessInput(int32_t code, const GameInputEventArg& arg)
{
    const int32_t state = m_Scene.GetState();
    if (state == SceneGame::kStateLoadingFirst || state == SceneGame::kStateLoadingChange)
        return;
    // No gesture reaches the game while a game-mode change runs.
    if (GameLayer* gameLayer = GameLayer::GetInstance(); gameLayer && gameLayer->IsChangingGameMode())
        return;
    if (state == SceneGame::kStatePlaying || state == SceneGame::kStateTownmapIntro) {
        switch (code) {
        case Scene::kInputTap:
            ProcessPointerTap(arg);
            break;
        // One, two or three fingers starting a drag are treated alike. These codes do not go on to
        // the camera navigation, which gets only what the default case leaves it.
        case Scene::kInputDragStart:
        case Scene::kInputTwoFingerDragStart:
        case Scene::kInputThreeFingerDragStart:
            ProcessPointerDragStart(arg);
            break;
        default:
            m_Scene.ProcessInputCameraNavigation(code, arg);
            break;
        }
    } else if (state == SceneGame::kStateBuildMode) {
        if (BuildMode* buildMode = m_Scene.GetBuildMode())
            buildMode->ProcessInput(code, arg);
    }
}

// Withdraws every finger of the gesture from the town-map icons. Without shown icons there is
// nothing to withdraw.
void SceneTapAction::ProcessPointerDragStart(const GameInputEventArg& arg)
{
    TownMapIconLayer* icons = InputShownTownMapIconLayer();
    if (!icons)
        return;
    for (const GameInputPointerTrack& track : arg.m_Tracks) {
        // A negative id marks an unused track, as in the lone-finger test of ProcessPointerTap.
        if (track.m_Id >= 0)
            icons->CancelPointer(track.m_Id);
    }
}

// Picks the object and tile under the first finger, then splits the tap: objects go to
// ProcessInputForMapObject, ground becomes a walk or the pool menu. The many early returns are
// conditions that must all hold before the player is sent anywhere.
void SceneTapAction::ProcessPointerTap(const GameInputEventArg& arg)
{
    // A tap continues the paused town-map intro and does nothing else.
    if (m_Scene.GetState() == SceneGame::kStateTownmapIntro && m_Scene.ContinueIntroCamera())
        return;
    const GameInputPointerTrack& first = arg.m_Tracks[0];
    Tile tile = Tile::NotSet;
    MapObject* object = m_Scene.FindObjectAtScreen(first.m_Points[2].m_X, first.m_Points[2].m_Y, tile);
    // A tap that meets no tile (a shown wall in front) names none.
    std::ostream& line = log::info.GetStream();
    line << "SceneGame: tap at " << first.m_Points[2].m_X << "," << first.m_Points[2].m_Y << " picks "
         << (object ? object->GetID().c_str() : "no object");
    if (tile.IsSet())
        line << " on tile " << tile.m_X << "," << tile.m_Z << "," << tile.m_Floor << "\n";
    else
        line << " on no tile\n";
    // Reached in the intro when ContinueIntroCamera declined the tap: it is logged, but picks
    // nothing.
    if (m_Scene.GetState() != SceneGame::kStatePlaying)
        return;

    // On the map the neighbours' houses and the player's home count as ground, so a tap on them
    // can send the player walking instead of opening a menu.
    const bool groundTap = !object || (m_Scene.IsMapMode() && (object->IsType(SYMBOL_OBJECT_ABSTRACT_NPC_HOUSE) ||
                                                       object->IsType(SYMBOL_OBJECT_MM_PLAYER_HOME)));
    if (!groundTap) {
        // Only a lone first finger taps an object.
        if (first.m_Id == 0 && arg.m_Tracks[1].m_Id < 0 && arg.m_Tracks[2].m_Id < 0)
            ProcessInputForMapObject(object);
        // Returns even when several fingers were down, so such a tap on an object never turns into
        // a walk beneath it.
        return;
    }

    const ZebWorld* const world = m_Scene.GetZebWorld();
    if (!tile.IsSet() || !world)
        return;
    // Either is enough: a walkable tile, or one whose attributes carry the walk-tap bit although
    // it is not walkable.
    if (!world->IsWorldTileWalkable(tile) && (world->GetAttribute(tile) & ZebWorld::kAttributeWalkTap) == 0)
        return;
    const Point3 position = TileToWorld(tile);
    const Tile target = WorldToTile(position);
    // A tile where someone already stands is no walking target.
    if (!m_Scene.GetZebsAt(target).empty())
        return;
    // In minigame play the ground takes no taps.
    if ((m_Scene.GetSelectionMask() & SceneGame::kSelectSelectable) == 0)
        return;
    ZebObject* zeb = m_Scene.GetPlayerZebObject();
    // The walk needs a player who is present in the scene, controllable and not busy. The redirect
    // further down is thus reached only by a walk that IsBusy does not count.
    if (!zeb || !zeb->IsControllable() || zeb->IsBusy() || !zeb->m_InScene || zeb->IsType(SYMBOL_OBJECT_INFANT))
        return;
    // Only a swimmer still outside the pool is asked what to do there; one already in the water
    // gets a plain walk to the tile.
    if (zeb->CanSwim() && !zeb->IsInPool() && (world->GetAttribute(tile) & ZebWorld::kAttributePool) != 0) {
        DisplayContextMenuForPool(position, zeb);
        return;
    }
    // A walk under way is bent to the new tile, so repeated taps do not queue one walk after
    // another.
    if (zeb->GetCurrentActionIDForUI() == SYMBOL_ACTION_WALKTO)
        zeb->RedirectPath(tile);
    else
        zeb->QueueZebAction(SYMBOL_ACTION_WALKTO, nullptr, target, Symbol(), -1);
}

// The checks run in order and the first that applies consumes the tap; the context menu is what
// remains. Moving one changes what a tap means, for instance revenue is collected even when there
// is no player.
void SceneTapAction::ProcessInputForMapObject(MapObject* object)
{
    if (!object)
        return;
    if (m_Scene.IsMapMode() && m_Scene.IsCameraTransitionRunning())
        return;
    if (object->CanCollectRevenue()) {
        object->CollectRevenue();
        return;
    }
    ZebObject* player = m_Scene.GetPlayerZebObject();
    if (player && object == player && player->IsBusy()) {
        player->DisplayActionProgressPanel();
        return;
    }
    if (player && player->GetZebRecord()) {
        const Career* career = player->GetZebRecord()->GetCareer();
        const Action* action = player->GetAction();
        // While the player's action is going to work, a tap on an object of the career's workplace
        // type shows the progress of that action instead of a menu.
        if (career && action && action->IsType(SYMBOL_ACTION_GOTOWORK) &&
            object->GetType() == career->GetWorkplaceObjectType()) {
            player->DisplayActionProgressPanel();
            return;
        }
    }
    if (object->IsType(SYMBOL_OBJECT_ABSTRACT_TOWNMAP_CAR)) {
        // The type symbol alone does not prove the class, hence the checked cast. The tap ends
        // here even for a car without a person, so a car never opens a menu.
        const auto* car = dynamic_cast<TownCarObject*>(object);
        if (car && car->GetZeb())
            m_Scene.SwitchPlayer(car->GetZeb()->GetID(), true);
        return;
    }
    // The intro is told by the state after loading, since ProcessPointerTap lets only the playing
    // state through to here.
    if (m_Scene.GetStateAfterLoading() == SceneGame::kStateTownmapIntro) {
        m_Scene.EndTownmapIntro();
        return;
    }
    const ZebWorld* const world = m_Scene.GetZebWorld();
    if (world && world->GetHouseID() != SYMBOL_TOWN && player && !player->IsBusy() &&
        !object->IsType(SYMBOL_OBJECT_ABSTRACT_GHOST)) {
        // OnContextMenuClose undoes both the focus and the camera's target when the menu has
        // closed.
        SetFocusObject(object);
        m_Scene.SetCameraLookAt(object);
    }
    ShowContextMenu(object);
}

// Lets the object prepare its menu for the player, then acts on the answer: nothing to offer, a
// person to switch to, or a menu to open. Refused while a menu is open or a state change is
// pending.
void SceneTapAction::ShowContextMenu(MapObject* object)
{
    if (!object || m_ContextMenuOpen || m_Scene.GetPendingState() != 0)
        return;
    if (m_Scene.GetState() == SceneGame::kStateBuildMode) {
        if (auto* zeb = dynamic_cast<ZebObject*>(object); zeb && zeb->IsWaitingForTreasureTap())
            zeb->DigUpTreasureIconTapped();
        // Build mode skips CreateContextMenu: whatever menu the layer already holds prepared is
        // opened, and an empty one closes the layer.
        InitContextMenuLayer(object);
        return;
    }
    ZebObject* player = m_Scene.GetPlayerZebObject();
    const MapObject::CreateContextMenuResult result = object->CreateContextMenu(player, false);
    if (result == MapObject::kContextMenuNoActions && m_Scene.IsHouseMode()) {
        // The menu the object prepared offers nothing: it must not open at a
        // later tap.
        if (ContextMenuLayer* layer = GetContextMenuLayer()) {
            layer->SetPreparedCircularMenu(nullptr);
            layer->CloseContextMenu();
        }
        m_ContextMenuObject = nullptr;
        m_ContextMenuOpen = false;
        if (player) {
            // The player shrugs at the first tap; a second tap on the same
            // object soon after, already reported, hands control to someone
            // who can use it.
            bool alreadyReported = false;
            player->HandleNoAvailableActions(object, alreadyReported);
            if (alreadyReported)
                AttemptToSwitchToPlayerWithAvailableActions(object);
        }
        return;
    }
    // The switch does not replace the menu: the one prepared above is still opened afterwards.
    if (result == MapObject::kContextMenuSwitchZeb && m_Scene.IsHouseMode())
        m_Scene.SwitchPlayer(object->GetID(), false);
    InitContextMenuLayer(object);
}

// Opens the menu the layer holds prepared, so the caller must have filled it first. An empty one
// closes the layer and resets the open state. The object may be null for a menu about a spot.
void SceneTapAction::InitContextMenuLayer(MapObject* object)
{
    ContextMenuLayer* layer = GetContextMenuLayer();
    if (!layer || layer->IsPreparedMenuEmpty()) {
        if (layer)
            layer->CloseContextMenu();
        m_ContextMenuObject = nullptr;
        m_ContextMenuOpen = false;
        return;
    }
    GameLayer* gameLayer = GameLayer::GetInstance();
    // Without a game layer the menu opens over the whole layer.
    const GameLayer::Bounds bounds = gameLayer ? gameLayer->GetEmptyScreenSpaceBounds() : GameLayer::Bounds {0, 0, -1, -1};
    // The scene hears of the end of the closing clip.
    layer->SetCloseHandler([this] { OnContextMenuClose(); });
    layer->OpenPreparedMenu(bounds.m_Left, bounds.m_Top, bounds.m_Right, bounds.m_Bottom);
    log::info.GetStream() << "SceneGame: context menu opened for " << (object ? object->GetID().c_str() : "a spot")
                          << "\n";
    // The object stays null for the pool menu, so only the flag tells whether a menu is open.
    m_ContextMenuObject = object;
    m_ContextMenuOpen = true;
    if (TownMapIconLayer* icons = InputShownTownMapIconLayer(); icons && object)
        icons->HideTownMapIconsExcept(object->GetType());
    // OnContextMenuClose shows the HUD again with the layer's flags, which must still match those
    // used here.
    if (HUDLayer* hud = InputHUDLayer())
        hud->Hide(layer->GetHideFlags());
}

// Runs from the layer's close handler and reverses what opening did. Until it clears the flag,
// ShowContextMenu refuses another menu.
void SceneTapAction::OnContextMenuClose()
{
    ContextMenuLayer* layer = GetContextMenuLayer();
    if (HUDLayer* hud = InputHUDLayer(); hud && layer)
        hud->Show(layer->GetHideFlags());
    m_ContextMenuOpen = false;
    m_ContextMenuObject = nullptr;
    m_Hooks.m_ClearFocusObject();
    m_Scene.SetCameraLookAt(nullptr);
}

ContextMenuLayer* SceneTapAction::GetContextMenuLayer()
{
    return ContextMenuLayer::GetContextMenuLayer();
}

// Hands control to the first suitable person in the save's order for this house. With the player,
// a busy person, one without actions and one with actions listed in that order, the fourth takes
// over; if nobody qualifies, nothing changes.
void SceneTapAction::AttemptToSwitchToPlayerWithAvailableActions(MapObject* object)
{
    const std::shared_ptr<SaveGame> save = m_Hooks.m_Save();
    const ZebWorld* const world = m_Scene.GetZebWorld();
    if (!object || !save || !world)
        return;
    ZebObject* player = m_Scene.GetPlayerZebObject();
    for (const Symbol& id : save->GetZebsAtHouse(world->GetHouseID())) {
        // An id the save lists without a live person has nobody to take
        // control: it is passed over.
        ZebObject* zeb = m_Scene.GetZeb(id);
        if (!zeb || zeb == player || zeb->IsBusy())
            continue;
        if (object->CreateContextMenu(zeb, true) != MapObject::kContextMenuNoActions) {
            m_Scene.SwitchPlayer(id, true);
            // The pointer was read before the switch, so this resets the report of the former
            // player, who made it.
            if (player)
                player->ResetNoAvailableActions();
            return;
        }
    }
}

// Builds a menu for a pool tile, which has no object to prepare one: swimming always, cleaning
// under conditions.
void SceneTapAction::DisplayContextMenuForPool(const Point3& position, ZebObject* zeb)
{
    if (!zeb)
        return;
    m_Scene.FocusCameraOnPosition(position);
    const Tile tile = WorldToTile(position);
    const ZebRecord* record = zeb->GetZebRecord();
    ContextMenuLayer* layer = GetContextMenuLayer();
    if (!layer)
        return;
    const std::shared_ptr<CircularContextMenu> menu =
        ContextMenuFactory::CreateCircularMenu(nullptr, record && record->HasPlatinumMood());
    // The layer shares this menu, so the entries added below still reach it; opening must wait
    // until they are in, because an empty menu is not opened.
    layer->SetPreparedCircularMenu(menu);
    menu->SetTitle(SYMBOL_STRING_POOL_MENU_TITLE);
    // The entries hold the person: it may leave the lot before one is chosen.
    const qf::Ref<ZebObject> swimmer(zeb);
    // Swimming is a walk whose target is the pool tile.
    menu->AddItem([swimmer, tile] { swimmer->QueueZebAction(SYMBOL_ACTION_WALKTO, nullptr, tile, Symbol(), 0); },
                  Symbol("STRING_ACTION_POOL_SWIM"), Symbol(), false);

    const ZebWorld* const world = m_Scene.GetZebWorld();
    const std::shared_ptr<HouseRecord> house = world ? world->GetHouseRecord() : nullptr;
    const ActionFactory* actions = ActionFactory::GetInstance();
    const Action* clean = actions ? actions->GetAction(SYMBOL_ACTION_POOL_CLEAN) : nullptr;
    // Cleaning is offered only to an adult, on a lot with a house record that is not a community
    // lot, and when the factory knows the action.
    if (zeb->IsAdult() && house && !house->IsCommunityLot() && clean) {
        // The callback keeps a copy of the id, not the action pointer.
        const Symbol cleanId = clean->GetID();
        ContextMenuItem& item = menu->AddItem(
            [swimmer, tile, cleanId] { swimmer->QueueZebAction(cleanId, nullptr, tile, Symbol(), 0); }, clean);
        item.SetTime(int(clean->GetIdealizedTime(zeb, nullptr)));
        item.SetXP(clean->GetXP(zeb, static_cast<IMapObject*>(nullptr)));
        item.SetMotive(clean->GetContextMenuIcon());
    }
    InitContextMenuLayer(nullptr);
}

} // namespace qf::app
