// Previews that put one of the game's dialogs, menus or notices on screen
// without the event that normally brings it up, and the small debug
// actions the cheat menus bind.
#include "app/SceneGame.h"

#include "app/AppEngine.h"
#include "app/Application.h"
#include "app/Cheats.h"
#include "contextmenus/ui/ContextMenuFactory.h"
#include "data/HouseTemplateData.h"
#include "data/TownValueRewardData.h"
#include "data/Triggers.h"
#include "definitions/ActionFactory.h"
#include "goals/live/Competitions.h"
#include "network/MailboxController.h"
#include "notifications/ui/GameLayer.h"
#include "notifications/ui/HelpManager.h"
#include "notifications/ui/NotificationDirector.h"
#include "people/live/ZebObject.h"
#include "qf/IPlatformDelegate.h"
#include "qf/LogBuffer.h"
#include "qf/Platform.h"
#include "qf/debug/AllocationMetrics.h"
#include "savegame/CareerFactory.h"
#include "savegame/ObjectFactory.h"
#include "savegame/SaveGame.h"
#include "savegame/ZebRecord.h"
#include "symbols/DataUpdater.h"
#include "symbols/SymbolConstants.h"
#include "ui/dialogs/MessageBox.h"
#include "ui/dialogs/MessageBoxDialog.h"
#include "world/live/MapObject.h"
#include "world/live/PlantBehaviour.h"
#include "world/live/ZebWorld.h"
#include "worldview/ui/HUDLayer.h"

#include <vector>

namespace qf::app {
namespace {

constexpr const char kGardeningOutfits[] = "EVENT_UNLOCK_GARDENING_OUTFITS";
constexpr const char kGardeningToken[] = "gardening";

std::shared_ptr<SaveGame> PreviewsEngineSave()
{
    const std::shared_ptr<ISaveGame> save = IAppEngine::GetCanvas() ? IAppEngine::GetCanvas()->GetSaveGame() : nullptr;
    return std::dynamic_pointer_cast<SaveGame>(save);
}

} // namespace

void SceneGame::DebugUIShowGoToWorkDialog()
{
    const ZebObject* player = GetPlayerZebObject();
    const std::shared_ptr<ZebRecord> record = player ? player->GetRecordPointer() : nullptr;
    if (!record)
        return;
    if (const std::shared_ptr<MessageBoxDialog> box = MessageBox::CreateGoToWorkReminder(record))
        box->SetToGameLayerOnly();
}

void SceneGame::DebugUIShowCareerPromotionDialog()
{
    const ZebObject* player = GetPlayerZebObject();
    const ZebRecord* record = player ? player->GetZebRecord() : nullptr;
    NotificationDirector* director = GetNotificationDirector();
    if (record && director)
        director->AddCareerPromotionDialog(player, record->GetCareerID());
}

void SceneGame::DebugUIShowTutorialDialog(const Symbol& dialog)
{
    HelpManager::ShowTutorialDialog(dialog);
}

void SceneGame::DebugUIShowProposeMenu()
{
    if (ZebObject* player = GetPlayerZebObject())
        ContextMenuFactory::CreateProposeMenu(player, player);
}

void SceneGame::DebugUIShowRelMilestone(const Symbol& milestone)
{
    ZebObject* first = nullptr;
    ZebObject* second = nullptr;
    for (const auto& [id, zeb] : m_Zebs.GetActive()) {
        if (!zeb)
            continue;
        if (!first) {
            first = zeb;
            continue;
        }
        const ZebRecord* record = first->GetZebRecord();
        if (record && record->IsAdult()) {
            second = zeb;
            break;
        }
        first = zeb;
    }
    NotificationDirector* director = GetNotificationDirector();
    if (first && second && director)
        director->AddRelationshipMilestoneDialog(milestone, CString(first->GetID().c_str()),
                                                 CString(second->GetID().c_str()));
}

void SceneGame::DebugUIShowCloudsaveUpdate()
{
    const std::shared_ptr<SaveGame> save = GetSceneSaveGame();
    if (save)
        save->GetCloud().GetOnlineData().Set<bool>("show_cloudsave_update_dialog", true);
    if (NotificationDirector* director = GetNotificationDirector())
        director->AddCloudsaveUpdateDialog();
}

void SceneGame::DebugUIShowDailyReward()
{
    MailboxController::GetInstance().OpenMailbox();
}

void SceneGame::DebugUIShowLevelUp()
{
    const std::shared_ptr<SaveGame> save = GetSceneSaveGame();
    NotificationDirector* director = GetNotificationDirector();
    if (save && director)
        director->AddLevelUpRewardDialog(save->GetMetascoreLevel());
}

void SceneGame::DebugUIShowTownValueReward()
{
    const std::shared_ptr<SaveGame> save = GetSceneSaveGame();
    NotificationDirector* director = GetNotificationDirector();
    TownValueRewardData* rewards = TownValueRewardData::GetInstance();
    if (!save || !director || !rewards)
        return;
    const int value = save->GetTownmapValue();
    director->AddTownValueRewardDialog(value, rewards->GetNextReward(value).m_GiveLsp);
}

void SceneGame::DebugUIShowWelcomeBack()
{
    if (NotificationDirector* director = GetNotificationDirector())
        director->AddWelcomeBackDialog([handle = GetCheatHandle()] {
            if (const auto scene = handle.lock())
                (*scene)->m_Resume.OnWelcomeDialogClosed();
        });
}

void SceneGame::DebugUIToggleHUD()
{
    GameLayer* gameLayer = GameLayer::GetInstance();
    if (HUDLayer* hud = gameLayer ? gameLayer->GetHUDLayer() : nullptr)
        hud->ToggleShow(64);
}

void SceneGame::ReportSummary(int fields)
{
    if (debug::AllocationMetrics* metrics = debug::AllocationMetrics::Get())
        metrics->ReportSummary(log::info, fields, "report");
}

void SceneGame::DeletePlantMonsters()
{
    std::vector<MapObject*> monsters;
    FindObjectsByType(Symbol(OBJECT_PLANT_MONSTER), monsters);
    for (MapObject* monster : monsters) {
        if (m_ZebWorld)
            m_ZebWorld->RemoveObject(monster);
        monster->FlagForDestroy();
    }
    std::vector<MapObject*> stakes;
    FindObjectsByType(Symbol(OBJECT_GARDEN_STAKE), stakes);
    for (MapObject* stake : stakes)
        if (PlantBehaviour* garden = stake->GetBehaviour<PlantBehaviour>(); garden && garden->HasSpawnedMonster())
            garden->ClearActivePlants();
}

void SceneGame::ChangeCareerLevel(ZebObject* zeb, int change)
{
    const ZebRecord* record = zeb ? zeb->GetZebRecord() : nullptr;
    if (!record) {
        log::info.GetStream() << "Cheats: no person to change the career level of\n";
        return;
    }
    zeb->SetCareer(record->GetCareerID(), record->GetCareerLevel() + change, record->GetOptionalStartTimeIndex());
}

void SceneGame::DebugAddMAZUnlockAndToken(const Symbol& key)
{
    Triggers::Get().Add(key, Symbol(), Triggers::Type::kLasting, 0, -1);
    const std::shared_ptr<SaveGame> save = PreviewsEngineSave();
    if (save && key == Symbol(kGardeningOutfits) && !save->TokenRegistered(Symbol(kGardeningToken)))
        save->GetTokens().AdjustTokenMaxCount(Symbol(kGardeningToken), 1);
}

void SceneGame::DebugRemoveMAZUnlockAndToken(const Symbol& key)
{
    Triggers::Get().Remove(key);
    const std::shared_ptr<SaveGame> save = PreviewsEngineSave();
    if (save && key == Symbol(kGardeningOutfits) && save->TokenRegistered(Symbol(kGardeningToken)))
        save->GetTokens().AdjustTokenMaxCount(Symbol(kGardeningToken), -1);
}

void SceneGame::SaveHouseTemplates()
{
    if (const std::shared_ptr<SaveGame> save = GetSceneSaveGame())
        save->GetHouses().PushHouseTemplates();
    if (HouseTemplateData* templates = HouseTemplateData::GetInstance())
        templates->SaveHouseTemplates();
}

void ReloadObjects()
{
    Platform* platform = Platform::GetPlatform();
    if (platform)
        platform->OnPlatformEvent(&IPlatformDelegate::OnDeactivate);
    if (ActionFactory* actions = ActionFactory::GetInstance())
        actions->ApplyDatabaseUpdate(DataUpdater::GetLatestFileFor("actions"));
    if (ObjectFactory* objects = ObjectFactory::GetInstance())
        objects->ReloadObjects();
    if (Competitions* competitions = Competitions::GetInstance())
        competitions->ReloadDataBase();
    if (CareerFactory* careers = CareerFactory::GetInstance())
        careers->ReloadDataBase();
    if (platform)
        platform->OnPlatformEvent(&IPlatformDelegate::OnActivate);
}

void SimulateCrash()
{
    log::error.GetStream() << "Intentional crash requested\n";
}

void DebugVoid() {}

} // namespace qf::app
