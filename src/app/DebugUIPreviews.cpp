// The game scene's developer previews (dialogs, menus and notices shown
// without the event that brings them) and its single debug actions, and the
// free debug actions beside them.
#include "app/DebugUIPreviews.h"

#include "app/SceneGame.h"
#include "contextmenus/ui/ContextMenuFactory.h"
#include "data/HouseTemplateData.h"
#include "data/TownValueRewardData.h"
#include "data/Triggers.h"
#include "definitions/ActionFactory.h"
#include "game/IGameApplication.h"
#include "game/TownValueReward.h"
#include "goals/live/Competitions.h"
#include "network/MailboxController.h"
#include "notifications/ui/GameLayer.h"
#include "notifications/ui/HelpManager.h"
#include "notifications/ui/NotificationDirector.h"
#include "people/live/ZebObject.h"
#include "qf/Log.h"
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
#include "world/live/ZebWorld.h"
#include "worldview/ui/HUDLayer.h"

#include <atomic>
#include <vector>

namespace qf::app {

namespace {

// Set by ReloadObjects and taken back by RunPendingReloadObjects, so several requests made before
// one scene load lead to a single reload.
std::atomic<bool> s_DebugReloadObjectsPending { false };

// The HUD parts the toggle names; the HUD inverts all its hide flags.
constexpr uint32_t kDebugUIToggleHUDMask = 64;

// A function-local static is built on the first call, not during the program's static
// initialisation, so no symbol is made before main runs.
const Symbol& DebugUIGardeningOutfits()
{
    static const Symbol unlock("EVENT_UNLOCK_GARDENING_OUTFITS");
    return unlock;
}

const Symbol& DebugUIGardeningToken()
{
    static const Symbol token("gardening");
    return token;
}

} // namespace

void ReloadObjects()
{
    s_DebugReloadObjectsPending = true;
    log::info.GetStream() << "Debug: the definitions reload at the next scene load\n";
}

bool IsReloadObjectsPending()
{
    return s_DebugReloadObjectsPending.load();
}

void RunPendingReloadObjects()
{
    // The exchange reads and clears the request in one step, before the work starts; a request
    // made while the reload runs is kept for the following load.
    if (!s_DebugReloadObjectsPending.exchange(false))
        return;
    Platform* platform = Platform::GetPlatform();
    // Delegates hear of the deactivation before the first definition changes and of the activation
    // after the last one. Without a platform the definitions are still reloaded, only without the
    // events.
    if (platform)
        platform->OnPlatformEvent(&IPlatformDelegate::OnDeactivate);
    // The four reloads do not depend on one another being possible: a source whose instance is
    // absent is skipped and the next one still runs.
    if (ActionFactory* actions = ActionFactory::GetInstance())
        actions->ApplyDatabaseUpdate(DataUpdater::GetLatestFileFor(ActionFactory::kDataSetName));
    if (IGameApplication* application = GetApplication()) {
        if (ObjectFactory* objects = application->GetObjectFactory())
            objects->ReloadObjects();
    }
    if (Competitions* competitions = Competitions::GetInstance())
        competitions->ReloadDataBase();
    if (CareerFactory* careers = CareerFactory::GetInstance())
        careers->ReloadDataBase();
    if (platform)
        platform->OnPlatformEvent(&IPlatformDelegate::OnActivate);
    log::info.GetStream() << "Debug: the definitions were reloaded\n";
}

void DebugVoid() {}

void SimulateCrash()
{
    log::info.GetStream() << "Intentional crash requested\n";
}

void SceneGame::DebugUIShowGoToWorkDialog()
{
    const std::shared_ptr<ZebRecord> record = GetPlayerZeb() ? GetPlayerZebRecord() : nullptr;
    if (!record)
        return;
    if (const std::shared_ptr<MessageBoxDialog> box = MessageBox::CreateGoToWorkReminder(record))
        box->SetToGameLayerOnly();
}

void SceneGame::DebugUIShowCareerPromotionDialog()
{
    ZebObject* player = GetPlayerZebObject();
    NotificationDirector* director = GetNotificationDirector();
    // The record is checked here because the next call reads the career from it. That career is
    // the one already held; nothing here changes it.
    if (player == nullptr || director == nullptr || player->GetZebRecord() == nullptr)
        return;
    director->AddCareerPromotionDialog(player, player->GetZebRecord()->GetCareerID());
}

void SceneGame::DebugUIShowTutorialDialog(const Symbol& dialog)
{
    HelpManager::ShowTutorialDialog(dialog);
}

void SceneGame::DebugUIShowProposeMenu()
{
    // The player stands on both sides of the menu, so the preview needs no second Zeb.
    if (IZebObject* player = GetPlayerZeb())
        ContextMenuFactory::CreateProposeMenu(player, player);
}

// Pairs the first adult in the order of GetZebs with whichever Zeb comes after it, adult or not.
// With BABY, BOB, ANN, BABY is taken first, gives way to BOB because it is no adult, and ANN then
// becomes the second.
void SceneGame::DebugUIShowRelMilestone(const Symbol& milestone)
{
    ZebObject* first = nullptr;
    ZebObject* second = nullptr;
    for (const auto& [id, zeb] : GetZebs()) {
        if (zeb == nullptr)
            continue;
        if (first == nullptr) {
            first = zeb;
        } else if (first->GetZebRecord() && first->GetZebRecord()->IsAdult()) {
            second = zeb;
            break;
        } else {
            first = zeb;
        }
    }
    NotificationDirector* director = GetNotificationDirector();
    // A lone Zeb, or an adult with nobody after it, leaves second null, and then nothing is
    // queued.
    if (first && second && director)
        director->AddRelationshipMilestoneDialog(milestone, first->GetID().ToCString(), second->GetID().ToCString());
}

void SceneGame::DebugUIShowCloudsaveUpdate()
{
    // The flag has to be set before the director is called, because the director queues nothing
    // when the save says that the dialog is not due.
    if (const std::shared_ptr<SaveGame> save = GetSceneSaveGame())
        save->GetCloud().GetOnlineData().Set("show_cloudsave_update_dialog", true);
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
    if (!save || director == nullptr || rewards == nullptr)
        return;
    // One reading of the value serves both the dialog and the reward lookup, so the two agree.
    const int value = save->GetTownmapValue();
    director->AddTownValueRewardDialog(value, rewards->GetNextReward(value).m_GiveLsp);
}

void SceneGame::DebugUIShowWelcomeBack()
{
    NotificationDirector* director = GetNotificationDirector();
    if (director == nullptr)
        return;
    // The dialog may close after the scene is gone: the resume's handle
    // says whether it is still there.
    director->AddWelcomeBackDialog([handle = m_Resume.GetHandle()] {
        // The callback captures the handle and not the scene. What it locks is a pointer to the
        // SceneResume pointer, hence the double dereference; once the handle has expired, closing
        // the dialog does nothing here.
        if (const std::shared_ptr<SceneResume*> resume = handle.lock())
            (*resume)->OnWelcomeDialogClosed();
    });
}

void SceneGame::DebugUIToggleHUD()
{
    GameLayer* gameLayer = GameLayer::GetInstance();
    if (HUDLayer* hud = gameLayer ? gameLayer->GetHUDLayer() : nullptr)
        hud->ToggleShow(kDebugUIToggleHUDMask);
}

void SceneGame::ReportSummary(int fields)
{
    if (debug::AllocationMetrics* metrics = debug::AllocationMetrics::Get())
        metrics->ReportSummary(log::info, fields, "report");
}

void SceneGame::DeletePlantMonsters()
{
    std::vector<MapObject*> objects;
    // The monsters are gathered before any is removed, so the world does not change during the
    // search.
    FindObjectsByType(SYMBOL_OBJECT_PLANT_MONSTER, objects);
    for (MapObject* monster : objects) {
        if (m_ZebWorld)
            m_ZebWorld->RemoveObject(monster);
        // Flagging does not delete at once: the object can still be read after this method
        // returns. It is flagged even when there is no world to take it out of.
        monster->FlagForDestroy();
    }
    // Emptied so that the next loop meets stakes alone and never a monster from the first search.
    objects.clear();
    FindObjectsByType(SYMBOL_OBJECT_GARDEN_STAKE, objects);
    for (MapObject* stake : objects) {
        // A stake that has spawned no monster keeps its plants.
        if (stake->HasSpawnedPlantMonster())
            stake->ClearActivePlants();
    }
}

// The change is relative and may be negative: level 3 with -1 asks for level 2. The career and
// start time index go back as recorded, so only the level differs; a null Zeb or one without a
// record is left alone.
void SceneGame::ChangeCareerLevel(ZebObject* zeb, int change)
{
    const ZebRecord* record = zeb ? zeb->GetZebRecord() : nullptr;
    if (record == nullptr)
        return;
    zeb->SetCareer(record->GetCareerID(), record->GetCareerLevel() + change, record->GetOptionalStartTimeIndex());
}

void SceneGame::DebugAddMAZUnlockAndToken(const Symbol& key)
{
    Triggers::Get().Add(key, Symbol(), Triggers::Type::kLasting, 0, -1);
    const std::shared_ptr<SaveGame> save = GetSceneSaveGame();
    // The registration check keeps a repeated unlock from raising the maximum again: two calls in
    // a row leave it at 1, not 2. Keys other than the gardening outfits get their trigger and no
    // token.
    if (save && key == DebugUIGardeningOutfits() && !save->TokenRegistered(DebugUIGardeningToken()))
        save->GetTokens().AdjustTokenMaxCount(DebugUIGardeningToken(), 1);
}

void SceneGame::DebugRemoveMAZUnlockAndToken(const Symbol& key)
{
    Triggers::Get().Remove(key);
    const std::shared_ptr<SaveGame> save = GetSceneSaveGame();
    // Mirrors the add: the maximum is lowered only while the token is registered, so taking back
    // an unlock that was never given does not push it below zero.
    if (save && key == DebugUIGardeningOutfits() && save->TokenRegistered(DebugUIGardeningToken()))
        save->GetTokens().AdjustTokenMaxCount(DebugUIGardeningToken(), -1);
}

void SceneGame::SaveHouseTemplates()
{
    // The houses push their templates before the template data is saved; either step still runs
    // when the other's object is absent.
    if (const std::shared_ptr<SaveGame> save = GetSceneSaveGame())
        save->GetHouses().PushHouseTemplates();
    if (HouseTemplateData* templates = HouseTemplateData::GetInstance())
        templates->SaveHouseTemplates();
}

} // namespace qf::app
