// The game scene's player person: the cached person the save names, handing
// control to another person at once or after a scene change, choosing a new
// player's person, which people a tap may pick, and renaming a person.
#include "app/SceneGame.h"

#include "toolkit/GameUIEvents.h"
#include "savegame/SaveGame.h"
#include "toolkit/TextInputLayer.h"
#include "savegame/ZebRecord.h"
#include "app/AppEngine.h"
#include "app/Application.h"
#include "goals/live/TimeTabler.h"
#include "notifications/ui/FadeLayer.h"
#include "notifications/ui/GameLayer.h"
#include "notifications/ui/NotificationDirector.h"
#include "people/live/ZebObject.h"
#include "qf/layer/LayerStack.h"
#include "sound/GameSoundManager.h"
#include "symbols/SymbolConstants.h"
#include "worldgrid/ZebWorld.h"
#include "worldgrid/live/TownCarObject.h"

#include <vector>

namespace qf::app {

ZebObject* SceneGame::GetCachedPlayerZeb() const
{
    return m_PlayerZeb != nullptr && m_Zebs.Get(m_PlayerZebCacheId) == m_PlayerZeb ? m_PlayerZeb : nullptr;
}

ZebObject* SceneGame::GetPlayerZebObject() const
{
    const std::shared_ptr<SaveGame> save = GetClockSaveGame();
    if (!save)
        return nullptr;
    const Symbol player = save->GetPlayerZeb();
    if (ZebObject* cached = GetCachedPlayerZeb(); cached != nullptr && m_PlayerZebCacheId == player)
        return cached;
    m_PlayerZeb = m_Zebs.Get(player);
    m_PlayerZebCacheId = player;
    return m_PlayerZeb;
}

IZebObject* SceneGame::GetPlayerZeb() const { return GetPlayerZebObject(); }

std::shared_ptr<ZebRecord> SceneGame::GetPlayerZebRecord() const
{
    const std::shared_ptr<SaveGame> save = GetClockSaveGame();
    return save ? save->GetZebRecord(save->GetPlayerZeb()) : nullptr;
}

void SceneGame::SetPlayer(const Symbol& id)
{
    const std::shared_ptr<SaveGame> save = GetClockSaveGame();
    if (!save || id == save->GetPlayerZeb())
        return;
    if (ZebObject* previous = GetCachedPlayerZeb())
        previous->StartNPCBehaviour();
    save->SetPlayerZeb(id);
    m_PlayerZeb = m_Zebs.FindActive(id);
    m_PlayerZebCacheId = id;
    if (m_PlayerZeb == nullptr)
        return;
    m_PlayerZeb->StartPlayerBehaviour();
    SendZebChangedEvent();
}

void SceneGame::SendZebChangedEvent()
{
    if (GameLayer* gameLayer = GameLayer::GetInstance())
        gameLayer->SendEventToGameLayers(ZebChangedEvent());
}

void SceneGame::SwitchPlayer(const Symbol& id, bool playSound)
{
    if (GameLayer* gameLayer = GameLayer::GetInstance();
        gameLayer && (gameLayer->GetGameMode() == kGameModeFaded || gameLayer->IsChangingGameMode()))
        return;
    if (GetPlayerZebObject() == nullptr || id == Symbol())
        return;
    ZebObject* target = m_Zebs.Get(id);
    // Where a person is and lives comes from its record: none, no switch.
    ZebRecord* record = target ? target->GetZebRecord() : nullptr;
    if (record == nullptr)
        return;
    const Symbol location = record->GetMapLocation();
    const bool inScene = target->m_InScene;
    if (inScene)
        SetCameraFollow(target);

    if (!target->IsControllable()) {
        if (target->IsType(Symbol(OBJECT_ABSTRACT_AUTONOMOUS_EVENT_ACTOR)) && !inScene && location != Symbol(LIMBO)) {
            const TimeTabler* timeTabler = TimeTabler::Get();
            if (timeTabler != nullptr && !timeTabler->CanSpawnEventActor(target))
                ChangeSceneWithFade(AppEngine::kSceneGame, -1, location);
        }
        return;
    }

    SetPlayer(id);
    const bool hasActiveAction = record->HasActiveAction();
    const Symbol home = record->GetHome();
    if (inScene) {
        SetCameraFollow(target);
        if (target->DoingSignificantAction())
            target->DisplayActionProgressPanel();
    } else if ((target->IsWorking() || target->IsCompeting()) && hasActiveAction) {
        target->DisplayActionProgressPanel();
        return;
    } else if (location == home) {
        ChangeSceneWithFade(AppEngine::kSceneGame, 97, home);
        m_PendingPlayerId = id;
    } else if (!IsNonHouseLocation(location)) {
        ChangeSceneWithFade(AppEngine::kSceneGame, -1, location);
        m_PendingPlayerId = id;
    } else if (hasActiveAction) {
        // On the road, at work or in town: the camera finds it on the map.
        if (m_WorldMode == kWorldTownMap) {
            if (m_ZebWorld) {
                if (MapObject* car = m_ZebWorld->GetTownCarWithZebIn(target))
                    SetCameraFollow(car);
            }
            target->DisplayActionProgressPanel();
        } else {
            GotoMap();
        }
    } else {
        record->SetMapLocation(home);
        ChangeSceneWithFade(AppEngine::kSceneGame, 97, home);
        m_PendingPlayerId = id;
    }

    CompleteEvent(Symbol(GOAL_SWITCHPLAYER));
    if (playSound)
        sound::GameSoundManager::GetInstance().PlaySound2D(Symbol(SOUND_UI_MAINHUD_SWITCHZEB));
    SendZebChangedEvent();
}

void SceneGame::MakeActiveZebPlayer()
{
    if (const ZebObject* player = GetPlayerZebObject(); player != nullptr && player->m_InScene && !player->IsBusy())
        return;
    if (Application* application = Application::Get()) {
        if (const auto& director = application->GetNotificationDirector()) {
            const NotificationDirector::Request* shown = director->GetActiveNotification();
            if (shown != nullptr && shown->m_Type == NotificationDirector::kTypeActionProgress)
                return;
        }
    }
    // In the active map's order, so that the last idle, controllable person
    // ends up with control.
    std::vector<Symbol> candidates;
    for (const auto& [id, zeb] : m_Zebs.GetActive()) {
        if (zeb->IsControllable() && !zeb->IsBusy())
            candidates.push_back(id);
    }
    for (const Symbol& id : candidates)
        SetPlayer(id);
}

int32_t SceneGame::GetActiveControllableZebCount() const
{
    return static_cast<int32_t>(m_Zebs.CollectActive([](ZebObject* zeb) { return zeb->IsControllable(); }).size());
}

bool SceneGame::IsZebSelectable(MapObject* object) const
{
    // Picking asks this of every object of the lot: every live person
    // carries the ObjectZeb flag, so the cheap bit tests turn the placed
    // objects away before the cast.
    return object != nullptr && (object->GetObjectFlags() & m_SelectionMask) != 0 &&
           object->HasObjectFlag(MapObject::ObjectZeb) && object->IsInView() && !object->IsHidden() &&
           dynamic_cast<ZebObject*>(object) != nullptr;
}

void SceneGame::NameSelectedZeb(ZebRecord* record)
{
    Application* application = Application::Get();
    if (record == nullptr || application == nullptr)
        return;
    LayerStack* stack = application->GetLayerStack();
    const std::shared_ptr<FadeLayer>& fade = application->GetFadeLayer();
    if (stack == nullptr || fade == nullptr)
        return;
    // The handler runs once the player is done typing: it holds the save's
    // own record when there is one, so that the name never goes to a record
    // that was let go meanwhile.
    const std::shared_ptr<SaveGame> save = GetClockSaveGame();
    std::shared_ptr<ZebRecord> held = save ? save->GetZebRecord(record->GetID()) : nullptr;
    if (held.get() != record)
        held.reset();
    auto layer = std::make_shared<TextInputLayer>();
    layer->Setup(record->GetFirstName(), [held, record](const String& text) {
        (held ? held.get() : record)->SetFirstName(text);
    });
    stack->InsertBelow(fade, layer);
}

void SceneGame::ApplyPendingPlayer()
{
    if (m_PendingPlayerId == Symbol())
        return;
    const Symbol id = m_PendingPlayerId;
    m_PendingPlayerId = Symbol();
    if (const ZebObject* zeb = m_Zebs.Get(id); zeb != nullptr && !zeb->IsBusy())
        SetPlayer(id);
}

} // namespace qf::app
