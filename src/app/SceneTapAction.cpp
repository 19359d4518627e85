// The road of a finger on the game scene: gestures by scene state, the tap on
// the ground (a walk or the pool menu) or on an object (revenue, progress, a
// switch of the player, the circular context menu), and the context-menu
// layer's opening and closing.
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
#include "worldgrid/ZebWorld.h"
#include "worldgrid/live/TownCarObject.h"
#include "worldview/ui/HUDLayer.h"
#include "worldview/ui/TownMapIconLayer.h"

namespace qf::app {

using Vectormath::Aos::Point3;

namespace {

// The town-map icon layer while the game shows it; null otherwise.
TownMapIconLayer* InputShownTownMapIconLayer()
{
    GameLayer* gameLayer = GameLayer::GetInstance();
    TownMapIconLayer* icons = gameLayer ? gameLayer->GetTownMapIconLayer() : nullptr;
    return icons && icons->IsShown() ? icons : nullptr;
}

HUDLayer* InputHUDLayer()
{
    GameLayer* gameLayer = GameLayer::GetInstance();
    return gameLayer ? gameLayer->GetHUDLayer() : nullptr;
}

// The motive icon of an action's menu entry: the first "context_menu_icon"
// along the action and its ancestors (a bounded walk: a reloaded table may
// hold a loop), else the motive the action affects.
Symbol InputActionMotiveIcon(const Action& action)
{
    const Action* current = &action;
    for (int steps = 0; current && steps < Action::kMaxTypeChainActions; ++steps) {
        const serialization::Object& extra = current->GetExtra();
        if (extra.IsValid() && extra.HasField("context_menu_icon"))
            return extra.Get<Symbol>("context_menu_icon", Symbol());
        current = current->GetSuperAction();
    }
    return action.GetMotiveAffected();
}

} // namespace

void SceneGame::ProcessInput(int32_t code, const GameInputEventArg& arg)
{
    Scene::ProcessInput(code, arg);
    if (m_State == kStateLoadingFirst || m_State == kStateLoadingChange)
        return;
    // No gesture reaches the game while a game-mode change runs.
    if (GameLayer* gameLayer = GameLayer::GetInstance(); gameLayer && gameLayer->IsChangingGameMode())
        return;
    if (m_State == kStatePlaying || m_State == kStateTownmapIntro) {
        switch (code) {
        case kInputTap:
            ProcessPointerTap(arg);
            break;
        case kInputDragStart:
        case kInputTwoFingerDragStart:
        case kInputThreeFingerDragStart:
            ProcessPointerDragStart(arg);
            break;
        default:
            ProcessInputCameraNavigation(code, arg);
            break;
        }
    } else if (m_State == kStateBuildMode) {
        if (m_BuildMode)
            m_BuildMode->ProcessInput(code, arg);
    }
}

void SceneGame::ProcessPointerDragStart(const GameInputEventArg& arg)
{
    TownMapIconLayer* icons = InputShownTownMapIconLayer();
    if (!icons)
        return;
    for (const GameInputPointerTrack& track : arg.m_Tracks) {
        if (track.m_Id >= 0)
            icons->CancelPointer(track.m_Id);
    }
}

void SceneGame::ProcessPointerTap(const GameInputEventArg& arg)
{
    // A tap continues the paused town-map intro and does nothing else.
    if (m_State == kStateTownmapIntro && ContinueIntroCamera())
        return;
    const GameInputPointerTrack& first = arg.m_Tracks[0];
    Tile tile = Tile::NotSet;
    MapObject* object = FindObjectAtScreen(first.m_Points[2].m_X, first.m_Points[2].m_Y, tile);
    log::info.GetStream() << "SceneGame: tap at " << first.m_Points[2].m_X << "," << first.m_Points[2].m_Y
                          << " picks " << (object ? object->GetID().c_str() : "no object") << " on tile " << tile.m_X
                          << "," << tile.m_Z << "," << tile.m_Floor << "\n";
    if (m_State != kStatePlaying)
        return;

    const bool groundTap = !object || (IsMapMode() && (object->IsType(SYMBOL_OBJECT_ABSTRACT_NPC_HOUSE) ||
                                                       object->IsType(SYMBOL_OBJECT_MM_PLAYER_HOME)));
    if (!groundTap) {
        // Only a lone first finger taps an object.
        if (first.m_Id == 0 && arg.m_Tracks[1].m_Id < 0 && arg.m_Tracks[2].m_Id < 0)
            ProcessInputForMapObject(object);
        return;
    }

    if (!tile.IsSet() || !m_ZebWorld)
        return;
    if (!m_ZebWorld->IsWorldTileWalkable(tile) && (m_ZebWorld->GetAttribute(tile) & ZebWorld::kAttributeWalkTap) == 0)
        return;
    const Point3 position = ZebWorld::TileToWorld(tile);
    const Tile target = ZebWorld::WorldToTile(position);
    if (!GetZebsAt(target).empty())
        return;
    // In minigame play the ground takes no taps.
    if ((m_SelectionMask & kSelectSelectable) == 0)
        return;
    ZebObject* zeb = GetPlayerZebObject();
    if (!zeb || !zeb->IsControllable() || zeb->IsBusy() || !zeb->m_InScene || zeb->IsType(SYMBOL_OBJECT_INFANT))
        return;
    if (zeb->CanSwim() && !zeb->IsInPool() && (m_ZebWorld->GetAttribute(tile) & ZebWorld::kAttributePool) != 0) {
        DisplayContextMenuForPool(position, zeb);
        return;
    }
    if (zeb->GetCurrentActionIDForUI() == SYMBOL_ACTION_WALKTO)
        zeb->RedirectPath(tile);
    else
        zeb->QueueZebAction(SYMBOL_ACTION_WALKTO, nullptr, target, Symbol(), -1);
}

void SceneGame::ProcessInputForMapObject(MapObject* object)
{
    if (!object)
        return;
    if (IsMapMode() && IsCameraTransitionRunning())
        return;
    if (object->CanCollectRevenue()) {
        object->CollectRevenue();
        return;
    }
    ZebObject* player = GetPlayerZebObject();
    if (player && object == player && player->IsBusy()) {
        player->DisplayActionProgressPanel();
        return;
    }
    if (player && player->GetZebRecord()) {
        const Career* career = player->GetZebRecord()->GetCareer();
        const Action* action = player->GetAction();
        if (career && action && action->IsType(SYMBOL_ACTION_GOTOWORK) &&
            object->GetType() == career->GetWorkplaceObjectType()) {
            player->DisplayActionProgressPanel();
            return;
        }
    }
    if (object->IsType(SYMBOL_OBJECT_ABSTRACT_TOWNMAP_CAR)) {
        const auto* car = dynamic_cast<TownCarObject*>(object);
        if (car && car->GetZeb())
            SwitchPlayer(car->GetZeb()->GetID(), true);
        return;
    }
    if (m_StateAfterLoading == kStateTownmapIntro) {
        EndTownmapIntro();
        return;
    }
    if (m_ZebWorld && m_ZebWorld->GetHouseID() != SYMBOL_TOWN && player && !player->IsBusy() &&
        !object->IsType(SYMBOL_OBJECT_ABSTRACT_GHOST)) {
        SetFocusObject(object);
        SetCameraLookAt(object);
    }
    ShowContextMenu(object);
}

void SceneGame::ShowContextMenu(MapObject* object)
{
    if (!object || m_ContextMenuOpen || m_PendingState != 0)
        return;
    if (m_State == kStateBuildMode) {
        if (auto* zeb = dynamic_cast<ZebObject*>(object); zeb && zeb->IsWaitingForTreasureTap())
            zeb->DigUpTreasureIconTapped();
        InitContextMenuLayer(object);
        return;
    }
    ZebObject* player = GetPlayerZebObject();
    const MapObject::CreateContextMenuResult result = object->CreateContextMenu(player, false);
    if (result == MapObject::kContextMenuNoActions && IsHouseMode()) {
        GetContextMenuLayer().CloseContextMenu();
        m_ContextMenuObject = nullptr;
        m_ContextMenuOpen = false;
        if (player) {
            bool switchPlayer = false;
            player->HandleNoAvailableActions(object, switchPlayer);
            if (switchPlayer)
                AttemptToSwitchToPlayerWithAvailableActions(object);
        }
        return;
    }
    if (result == MapObject::kContextMenuSwitchZeb && IsHouseMode())
        SwitchPlayer(object->GetID(), false);
    InitContextMenuLayer(object);
}

void SceneGame::InitContextMenuLayer(MapObject* object)
{
    ContextMenuLayer& layer = GetContextMenuLayer();
    if (layer.IsPreparedMenuEmpty()) {
        layer.CloseContextMenu();
        m_ContextMenuObject = nullptr;
        m_ContextMenuOpen = false;
        return;
    }
    GameLayer* gameLayer = GameLayer::GetInstance();
    const GameLayer::Bounds bounds = gameLayer ? gameLayer->GetEmptyScreenSpaceBounds() : GameLayer::Bounds {};
    layer.OpenPreparedMenu(bounds.m_Left, bounds.m_Top, bounds.m_Right, bounds.m_Bottom);
    m_ContextMenuObject = object;
    m_ContextMenuOpen = true;
    if (TownMapIconLayer* icons = InputShownTownMapIconLayer(); icons && object)
        icons->HideTownMapIconsExcept(object->GetType());
    if (HUDLayer* hud = InputHUDLayer())
        hud->Hide(layer.GetHideFlags());
}

void SceneGame::OnContextMenuClose()
{
    if (HUDLayer* hud = InputHUDLayer())
        hud->Show(GetContextMenuLayer().GetHideFlags());
    m_ContextMenuOpen = false;
    m_ContextMenuObject = nullptr;
    ClearFocusObject();
    SetCameraLookAt(nullptr);
}

ContextMenuLayer& SceneGame::GetContextMenuLayer()
{
    if (!m_ContextMenuLayer) {
        m_ContextMenuLayer = std::make_shared<ContextMenuLayer>();
        m_ContextMenuLayer->SetCloseHandler([this] { OnContextMenuClose(); });
    }
    return *m_ContextMenuLayer;
}

void SceneGame::AttemptToSwitchToPlayerWithAvailableActions(MapObject* object)
{
    const std::shared_ptr<SaveGame> save = GetSceneSaveGame();
    if (!object || !save || !m_ZebWorld)
        return;
    ZebObject* player = GetPlayerZebObject();
    for (const Symbol& id : save->GetZebsAtHouse(m_ZebWorld->GetHouseID())) {
        // An id the save lists without a live person has nobody to take
        // control: it is passed over.
        ZebObject* zeb = m_Zebs.Get(id);
        if (!zeb || zeb == player || zeb->IsBusy())
            continue;
        if (object->CreateContextMenu(zeb, true) != MapObject::kContextMenuNoActions) {
            SwitchPlayer(id, true);
            if (player)
                player->ResetNoAvailableActions();
            return;
        }
    }
}

void SceneGame::DisplayContextMenuForPool(const Point3& position, ZebObject* zeb)
{
    if (!zeb)
        return;
    FocusCameraOnPosition(position);
    const Tile tile = ZebWorld::WorldToTile(position);
    const ZebRecord* record = zeb->GetZebRecord();
    const std::shared_ptr<CircularContextMenu> menu =
        ContextMenuFactory::CreateCircularMenu(nullptr, record && record->HasPlatinumMood());
    GetContextMenuLayer().SetPreparedCircularMenu(menu);
    menu->SetTitle(SYMBOL_STRING_POOL_MENU_TITLE);
    // The entries hold the person: it may leave the lot before one is chosen.
    const qf::Ref<ZebObject> swimmer(zeb);
    menu->AddItem([swimmer, tile] { swimmer->QueueZebAction(SYMBOL_ACTION_WALKTO, nullptr, tile, Symbol(), 0); },
                  Symbol("STRING_ACTION_POOL_SWIM"), Symbol(), false);

    const std::shared_ptr<HouseRecord> house = m_ZebWorld ? m_ZebWorld->GetHouseRecord() : nullptr;
    const ActionFactory* actions = ActionFactory::GetInstance();
    const Action* clean = actions ? actions->GetAction(SYMBOL_ACTION_POOL_CLEAN) : nullptr;
    if (zeb->IsAdult() && house && !house->IsCommunityLot() && clean) {
        const Symbol cleanId = clean->GetID();
        ContextMenuItem& item = menu->AddItem(
            [swimmer, tile, cleanId] { swimmer->QueueZebAction(cleanId, nullptr, tile, Symbol(), 0); }, clean);
        item.SetTime(int(clean->GetIdealizedTime(zeb, nullptr)));
        item.SetXP(clean->GetXP(zeb, static_cast<IMapObject*>(nullptr)));
        item.SetMotive(InputActionMotiveIcon(*clean));
    }
    InitContextMenuLayer(nullptr);
}

} // namespace qf::app
