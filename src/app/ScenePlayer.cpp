// The game scene's player person: the cached person the save names, handing
// control to another person at once or after a scene change, choosing a new
// player's person, which people a tap may pick, and renaming a person.
#include "app/ScenePlayer.h"

#include "app/SceneGame.h"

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
#include "world/live/ZebWorld.h"
#include "world/live/TownCarObject.h"

#include <vector>

namespace qf::app {

ZebObject* ScenePlayer::GetCachedPlayerZeb() const
{
    const bool held = m_PlayerZeb != nullptr && m_Scene.GetZebRegistry().Get(m_PlayerZebCacheId) == m_PlayerZeb;
    return held ? m_PlayerZeb : nullptr;
}

ZebObject* ScenePlayer::GetPlayerZebObject() const
{
    const std::shared_ptr<SaveGame> save = m_Save();
    if (!save)
        return nullptr;
    const Symbol player = save->GetPlayerZeb();
    if (ZebObject* cached = GetCachedPlayerZeb(); cached != nullptr && m_PlayerZebCacheId == player)
        return cached;
    m_PlayerZeb = m_Scene.GetZebRegistry().Get(player);
    m_PlayerZebCacheId = player;
    return m_PlayerZeb;
}

std::shared_ptr<ZebRecord> ScenePlayer::GetPlayerZebRecord() const
{
    const std::shared_ptr<SaveGame> save = m_Save();
    return save ? save->GetZebRecord(save->GetPlayerZeb()) : nullptr;
}

bool ScenePlayer::SetPlayer(const Symbol& id)
{
    const std::shared_ptr<SaveGame> save = m_Save();
    if (!save || id == save->GetPlayerZeb())
        return false;
    if (ZebObject* previous = GetCachedPlayerZeb())
        previous->StartNPCBehaviour();
    save->SetPlayerZeb(id);
    m_PlayerZeb = m_Scene.GetZebRegistry().FindActive(id);
    m_PlayerZebCacheId = id;
    if (m_PlayerZeb == nullptr)
        return false;
    m_PlayerZeb->StartPlayerBehaviour();
    return true;
}

bool ScenePlayer::SwitchPlayer(const Symbol& id, bool playSound)
{
    if (GameLayer* gameLayer = GameLayer::GetInstance();
        gameLayer && (gameLayer->GetGameMode() == SceneGame::kGameModeFaded || gameLayer->IsChangingGameMode()))
        return false;
    if (GetPlayerZebObject() == nullptr || id == Symbol())
        return false;
    ZebObject* target = m_Scene.GetZebRegistry().Get(id);
    // Where a person is and lives comes from its record: none, no switch.
    ZebRecord* record = target ? target->GetZebRecord() : nullptr;
    if (record == nullptr)
        return false;
    const Symbol location = record->GetMapLocation();
    const bool inScene = target->m_InScene;
    if (inScene)
        m_Scene.SetCameraFollow(target);

    if (!target->IsControllable()) {
        if (target->IsType(Symbol(OBJECT_ABSTRACT_AUTONOMOUS_EVENT_ACTOR)) && !inScene && location != Symbol(LIMBO)) {
            const TimeTabler* timeTabler = TimeTabler::Get();
            if (timeTabler != nullptr && !timeTabler->CanSpawnEventActor(target))
                m_Scene.ChangeSceneWithFade(AppEngine::kSceneGame, -1, location);
        }
        return false;
    }

    m_Scene.SetPlayer(id);
    const bool hasActiveAction = record->HasActiveAction();
    const Symbol home = record->GetHome();
    if (inScene) {
        m_Scene.SetCameraFollow(target);
        if (target->DoingSignificantAction())
            target->DisplayActionProgressPanel();
    } else if ((target->IsWorking() || target->IsCompeting()) && hasActiveAction) {
        target->DisplayActionProgressPanel();
        return false;
    } else if (location == home) {
        m_Scene.ChangeSceneWithFade(AppEngine::kSceneGame, 97, home);
        m_PendingPlayerId = id;
    } else if (!SceneGame::IsNonHouseLocation(location)) {
        m_Scene.ChangeSceneWithFade(AppEngine::kSceneGame, -1, location);
        m_PendingPlayerId = id;
    } else if (hasActiveAction) {
        // On the road, at work or in town: the camera finds it on the map.
        if (m_Scene.GetWorldMode() == SceneGame::kWorldTownMap) {
            if (ZebWorld* world = m_Scene.GetZebWorld()) {
                if (MapObject* car = world->GetTownCarWithZebIn(target))
                    m_Scene.SetCameraFollow(car);
            }
            target->DisplayActionProgressPanel();
        } else {
            m_Scene.GotoMap();
        }
    } else {
        record->SetMapLocation(home);
        m_Scene.ChangeSceneWithFade(AppEngine::kSceneGame, 97, home);
        m_PendingPlayerId = id;
    }

    m_Scene.CompleteEvent(Symbol(GOAL_SWITCHPLAYER));
    if (playSound)
        sound::GameSoundManager::GetInstance().PlaySound2D(Symbol(SOUND_UI_MAINHUD_SWITCHZEB));
    return true;
}

void ScenePlayer::MakeActiveZebPlayer()
{
    if (const ZebObject* player = GetPlayerZebObject(); player != nullptr && player->m_InScene && !player->IsBusy())
        return;
    if (Application* application = Application::Get()) {
        if (const auto& director = application->GetNotificationDirector()) {
            if (director->IsDisplayingNotificationOfType(NOTIFICATION_ACTION_PROGRESS))
                return;
        }
    }
    // In the active map's order, so that the last idle, controllable person
    // ends up with control.
    std::vector<Symbol> candidates;
    for (const auto& [id, zeb] : m_Scene.GetZebRegistry().GetActive()) {
        if (zeb->IsControllable() && !zeb->IsBusy())
            candidates.push_back(id);
    }
    for (const Symbol& id : candidates)
        m_Scene.SetPlayer(id);
}

int32_t ScenePlayer::GetActiveControllableZebCount() const
{
    const auto controllable = [](ZebObject* zeb) { return zeb->IsControllable(); };
    return static_cast<int32_t>(m_Scene.GetZebRegistry().CollectActive(controllable).size());
}

bool ScenePlayer::IsZebSelectable(MapObject* object) const
{
    // Picking asks this of every object of the lot: every live person
    // carries the ObjectZeb flag, so the cheap bit tests turn the placed
    // objects away before the cast.
    return object != nullptr && (object->GetObjectFlags() & m_Scene.GetSelectionMask()) != 0 &&
           object->HasObjectFlag(MapObject::ObjectZeb) && object->IsInView() && !object->IsHidden() &&
           dynamic_cast<ZebObject*>(object) != nullptr;
}

void ScenePlayer::NameSelectedZeb(ZebRecord* record)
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
    const std::shared_ptr<SaveGame> save = m_Save();
    std::shared_ptr<ZebRecord> held = save ? save->GetZebRecord(record->GetID()) : nullptr;
    if (held.get() != record)
        held.reset();
    auto layer = std::make_shared<TextInputLayer>();
    layer->Setup(record->GetFirstName(), [held, record](const String& text) {
        (held ? held.get() : record)->SetFirstName(text);
    });
    stack->InsertBelow(fade, layer);
}

void ScenePlayer::ApplyPendingPlayer()
{
    if (m_PendingPlayerId == Symbol())
        return;
    const Symbol id = m_PendingPlayerId;
    m_PendingPlayerId = Symbol();
    if (const ZebObject* zeb = m_Scene.GetZebRegistry().Get(id); zeb != nullptr && !zeb->IsBusy())
        m_Scene.SetPlayer(id);
}

} // namespace qf::app
