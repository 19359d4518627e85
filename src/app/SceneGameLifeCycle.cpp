// The game scene's visit: the start-state table, the start and load of a lot
// or the town map, the state machine, leaving through a fade and the end of
// the visit, and the way other threads reach the game thread.
#include "app/SceneGame.h"
#include "app/DebugUIPreviews.h"

#include "savegame/SaveGame.h"
#include "toolkit/GameUIEvents.h"
#include "savegame/WatcherList.h"
#include "savegame/ZebRecord.h"
#include "app/AppEngine.h"
#include "app/Application.h"
#include "app/Tier.h"
#include "buildmode/live/BuildMode.h"
#include "goals/live/GoalKeeper.h"
#include "goals/live/TimedEventData.h"
#include "people/live/ZebObject.h"
#include "game/Time.h"
#include "notifications/ui/AppSettings.h"
#include "maz/ui/MAZLayer.h"
#include "notifications/ui/GameLayer.h"
#include "notifications/ui/NotificationDirector.h"
#include "qf/Future.h"
#include "qf/FutureQueue.h"
#include "qf/LogBuffer.h"
#include "sound/MusicManager.h"
#include "ui/dialogs/MessageBox.h"
#include "world/live/MapObject.h"
#include "world/live/ZebLoader.h"
#include "world/live/ZebWorld.h"
#include "world/live/TownMapRevenue.h"
#include "worldview/ui/IconLayer.h"
#include "symbols/SymbolConstants.h"

#include <atomic>

namespace qf::app {

namespace {

// Carries one visit to the game scene from beginning to end. Start turns the requested code into a
// planned state and world mode and enters a loading state, Load builds the world for that mode,
// and OnFinishedLoading moves on to the planned state and settles what the save has marked.
// Leaving is split in two: ChangeSceneWithFade records the request and a pending state behind a
// fade, and entering kStateLeaving hands the request to the engine. End then undoes the
// registrations, stores the people and unloads. The queue pointer here stands apart from the visit
// and lets other threads pass work over.
std::atomic<FutureQueue*> s_LifeCycleGameThreadQueue { nullptr };

// The object flag of what the town map shows.
constexpr uint32_t kObjectFlagMacroMap = 32;

// Notification types the fade out of a visit closes, in this order.
constexpr int32_t kLifeCycleClosedNotifications[] = { 8, 6, 1, 9 };

} // namespace

// Splits a start request into the state to enter after loading and the world to load. 99 and 104
// come back as their own state because Load still has to tell them apart; it swaps them for
// kStatePlaying. A number not listed is taken as a state over the house world, so 7 gives state 7
// in kWorldHouse.
SceneGame::StartPlan SceneGame::PlanStart(int32_t requested)
{
    switch (requested) {
    case 97:
    case 101:
    case 102:
    case -1:
        return { kStatePlaying, kWorldHouse };
    case 98:
        return { kStatePlaying, kWorldTownMap };
    case 99:
    case 104:
    case kStateTownmapIntro:
        return { requested, kWorldTownMap };
    case 100:
        return { kStatePlaying, kWorldOtherLot };
    default:
        return { requested, kWorldHouse };
    }
}

// Resets what the previous visit left, registers the scene and enters a loading state; the world
// itself is built later by Load, which relies on the plan stored here. The state is a request for
// PlanStart, not the state entered now, while mode tells a first start from a change within the
// scene.
void SceneGame::Start(int32_t state, int32_t mode)
{
    // Definitions are swapped between visits, while nothing placed reads
    // them.
    RunPendingReloadObjects();
    // The load step runs again once the back-end's time is known.
    Time::m_Time.SetLoadPending(true);
    // A change within the scene keeps the game time the save already has; a first start takes it
    // from the device's clock.
    if (mode == kStateLoadingFirst)
        SetGameTimeAbsFromRealClock();

    // A pending leave and its request belong to the visit before, so both are wiped before this
    // one can act on them.
    m_State = kStateNone;
    m_TimeInState = 0;
    m_PendingState = 0;
    m_FadeBackMode = kGameModeFaded;
    m_NextRequest = SceneRequest {};
    Application* application = Application::Get();
    m_ViewportWidth = application ? application->GetWidth() : 0;
    m_ViewportHeight = application ? application->GetHeight() : 0;
    m_LastFrameTime = 0;
    m_SelectionMask = kSelectNone;
    SetCameraLookAt(nullptr);
    m_Zebs.ClearRemovalList();
    // What a lot left behind goes unless a lot is still loaded.
    if (!m_ZebWorld || !m_ZebWorld->IsLoaded())
        m_Objects.Clear();
    // End takes these three registrations back, each after checking that it is still this scene's.
    IPlacedObjectScene::SetCurrent(this);
    IWorldspaceScene::Install(&m_Worldspace);
    ITownMapScene::Install(&m_TownMapIcons);

    InitCheatMenu();
    const std::shared_ptr<SaveGame> save = GetSceneSaveGame();
    m_TownmapZebCount = save ? save->GetTownmapZebCount() : 0;
    m_LayoutDataCache.Load();
    m_WorldMode = kWorldHouse;

    // The plan replaces the house mode set just above, and must be stored before Load, which
    // chooses between map and house by it.
    const StartPlan plan = PlanStart(state);
    m_StateAfterLoading = plan.m_StateAfterLoading;
    m_WorldMode = plan.m_WorldMode;

    // A dead player hands over to the first available adult before loading, because GetPlayerHome,
    // the fallback for the lot to load, follows the player's record. Without such an adult the
    // player stays as it is.
    if (save) {
        const auto player = save->GetZebRecord(save->GetPlayerZeb());
        if (player && player->IsDead()) {
            if (const auto adult = save->GetFirstAvailableAdult())
                save->SetPlayerZeb(adult->GetID());
        }
    }

    // A mode other than kStateLoadingChange starts as a first load, which waits for a separate
    // call to OnFinishedLoading.
    StateTransition(mode == kStateLoadingChange ? kStateLoadingChange : kStateLoadingFirst);
    m_Started = true;
}

// Builds the world chosen by Start. After a change within the scene it also finishes the loading;
// after a first start it leaves the state at kStateLoadingFirst.
void SceneGame::Load()
{
    if (m_ZebWorld)
        m_ZebWorld->SetViewport(0, 0, m_ViewportWidth, m_ViewportHeight);
    InitCamera();
    InitZebs();
    if (m_WorldMode == kWorldTownMap) {
        m_CurrentMinigame.reset();
        uint32_t flags = 0;
        // 104 and 99 are requests, not states to play in. Each becomes a preparation flag and is
        // replaced by kStatePlaying, so that OnFinishedLoading never enters state 99 or 104.
        if (m_StateAfterLoading == 104) {
            m_StateAfterLoading = kStatePlaying;
            flags = kPrepareFlagSecond;
        } else if (m_StateAfterLoading == 99) {
            m_StateAfterLoading = kStatePlaying;
            flags = kPrepareFlagFirst;
        }
        PrepareWorldMacromap(flags);
    } else {
        InitHouseMap();
        DeleteExcessivePoolCleaners();
    }
    // Comes after the world is prepared, and passes a plain pointer that is null when the scene
    // has no world.
    m_BuildMode->Init(this, m_ZebWorld.get());
    if (m_ZebWorld) {
        m_ZebWorld->InitCamera();
        m_ZebWorld->UpdateCameraPos(0);
    }
    SetCameraLookAt(nullptr);
    if (m_ZebWorld)
        m_ZebWorld->InitCamera();
    // A change within the scene goes straight on to its planned state in the same call, so one
    // frame both loads and starts playing.
    if (m_State == kStateLoadingChange)
        OnFinishedLoading();
}

// Loads the scene's location if the save has a record of that house. An empty or unknown location,
// or a scene without a save, falls back to the player's home.
void SceneGame::InitHouseMap()
{
    m_CurrentMinigame.reset();
    const std::shared_ptr<SaveGame> save = GetSceneSaveGame();
    if (save && m_Location != Symbol() && save->GetHouseRecord(m_Location))
        PrepareWorldHouse(m_Location);
    else
        PrepareWorldHouse(GetPlayerHome());
}

// Leaves loading for the planned state. The game layer's mode is asked for first, then the state
// is entered, and the save's markers come last, so their events complete with the new state
// already set.
void SceneGame::OnFinishedLoading()
{
    GameLayer* gameLayer = GameLayer::GetInstance();
    uint32_t mode = kGameModeLot;
    if (m_StateAfterLoading == kStateTownmapIntro)
        mode = kGameModeIntro;
    else if (m_WorldMode == kWorldTownMap)
        mode = kGameModeTownMap;
    // The town map gives icons to the objects flagged for it; on a lot the layers are told of the
    // zeb instead.
    if (m_WorldMode == kWorldTownMap) {
        m_Objects.RunPass([] {}, [](MapObject* object) {
            if ((object->GetObjectFlags() & kObjectFlagMacroMap) != 0)
                object->InitializeTownMapIcon();
        });
    } else if (gameLayer) {
        gameLayer->SendEventToGameLayers(ZebChangedEvent());
    }
    // A game left in character creation loads under the creation screen,
    // which the loading screen hands over to in place of the game layer: that
    // game layer is on no stack until the screen's accept loads the game
    // again. Led to the lot, it would take the application's notification
    // layer from above the screen, and its fade, which it can never finish
    // off the stack, would hold every question of the screen back.
    const bool coveredByCreation = gameLayer && gameLayer->GetStack() == nullptr && MAZLayer::s_Singeton != nullptr;
    if (gameLayer && !coveredByCreation)
        gameLayer->FadeToGameMode(mode);

    // Has to follow the fade above: entering build mode asks the game layer for a mode of its own,
    // which the fade would otherwise replace.
    StateTransition(m_StateAfterLoading);
    m_GoalKeeper->TriggerNewAchievements();

    if (const std::shared_ptr<SaveGame> save = GetSceneSaveGame())
        HandleSaveMarkers(*save);
}

// Turns what the save noted before this load into goal events. Each marker is cleared once
// handled, so the next load does not complete the same events again.
void SceneGame::HandleSaveMarkers(SaveGame& save)
{
    WatcherList& watchers = save.GetGoalList().GetWatcherList();
    if (save.GetNPCWasAdded()) {
        CompleteEvent(Symbol(GOAL_ADDZEBTOTOWN));
        CompleteEvent(Symbol(GOAL_TUTE_ADD_ZEB));
        // Ends the person-adding existence that GotoMap may have put the save into.
        save.SetExistence(SaveGame::kGameRunning);
        // A house template is checked against the quality goal once; clearing it keeps a later
        // added person from counting the same house again.
        const Symbol houseTemplate = save.GetHouseTemplateUnderConstruction();
        if (houseTemplate != Symbol()) {
            CheckBuyHouseQualityGoal(houseTemplate);
            save.SetHouseTemplateUnderConstruction(Symbol());
        }
        watchers.RegisterConditionalChange(Symbol(WATCHERTYPE_ZEBSOFTYPE), Symbol(OBJECT_ADULT_ZEB), 1);
        save.SetNPCWasAdded(false);
    }
    if (save.GetInfantWasAdded()) {
        CompleteEvent(Symbol(GOAL_TUTE_HAVE_BABY));
        ResetCotsForNewInfant();
        // The infant is announced under its own type and as an abstract child, so watchers
        // registered for either one are told.
        watchers.RegisterConditionalChange(Symbol(WATCHERTYPE_ZEBSOFTYPE), Symbol(OBJECT_INFANT), 1);
        watchers.RegisterConditionalChange(Symbol(WATCHERTYPE_ZEBSOFTYPE), Symbol(OBJECT_ABSTRACT_CHILD), 1);
        save.SetInfantWasAdded(false);
    }
    if (save.GetZebWasDeleted()) {
        CompleteEvent(Symbol(GOAL_LEAVE_TOWN));
        save.SetZebWasDeleted(false);
    }
    if (save.HasVisitedSalon()) {
        CompleteEvent(Symbol(GOAL_TUTE_VISIT_SALON));
        save.SetVisitedSalon(false);
    }
    if (save.HasVisitedCostumeShop()) {
        CompleteEvent(Symbol(GOAL_TUTE_POOL_VISIT_COSTUMESHOP));
        save.SetVisitedCostumeShop(false);
    }
    // Shown once per save: it needs the town map and the completed add-a-zeb goal, and disabling
    // the tutorial afterwards closes the condition for later loads.
    const Symbol partyBoat(TUTE_PARTYBOAT_TOWNMAP);
    if (m_WorldMode == kWorldTownMap && !save.IsTutorialDisabled(partyBoat) &&
        save.IsTutorialGoalCompleted(Symbol(GOAL_TUTE_ADD_ZEB))) {
        MessageBox::CreateMessage(Symbol(STRING_ONLINE_HEADER_PARTYBOAT), Symbol("STRING_NOTIFICATION_PARTYBOAT_TOWNMAP"),
                                  Symbol(SOUND_UI_GENERIC_SELECTITEM));
        save.DisableTutorial(partyBoat);
    }
    // The array refers to the save's own list, so resizing it to zero is what removes the goals
    // from the save.
    serialization::Array pending = save.GetPendingCompletedGoals(false);
    if (pending.IsValid()) {
        for (int i = 0; i < pending.Size(); ++i)
            CompleteEvent(pending.Get<Symbol>(i, Symbol()));
        pending.Resize(0);
    }
}

// Records the state and resets its time before running the entry action, so code called from that
// action sees the new state. A state without a case is simply recorded.
void SceneGame::StateTransition(int32_t state)
{
    m_State = state;
    m_TimeInState = 0;
    PointerReset();
    log::info.GetStream() << "SceneGame: state " << state << " in world mode " << m_WorldMode << "\n";

    sound::MusicManager& music = sound::MusicManager::GetInstance();
    switch (state) {
    case kStateLoadingFirst:
    case kStateLoadingChange:
        music.PlayMusic(Symbol(MUSIC_LOADING), false);
        break;
    // The scene does not switch itself; it passes the stored request to the engine, which carries
    // out the change.
    case kStateLeaving:
        ClearNeedsCheckQueue();
        if (AppEngine* engine = GetEngine())
            engine->ChangeScene(m_NextRequest.m_Kind, m_NextRequest.m_State, m_NextRequest.m_Location,
                                m_NextRequest.m_Flag);
        break;
    case kStatePlayingAlt:
    case kStatePlaying:
        // Start allowed no selection while loading. Playing opens it to selectable things, and a
        // camera target outside that mask is let go.
        m_SelectionMask = kSelectSelectable;
        DropCameraLookAtUnless(kSelectSelectable);
        if (m_WorldMode == kWorldTownMap)
            music.PlayMusic(Symbol(MUSIC_TOWNMAP), false);
        else
            music.PlayMusic(m_Location == Symbol("CLUB") ? Symbol(MUSIC_CLUB) : Symbol(MUSIC_HOME), false);
        break;
    case kStateBuildMode:
        ActivateBuildMode();
        if (m_ZebWorld)
            m_ZebWorld->ApplyDayNightTint();
        break;
    case kStateTownmapIntro:
        StartTownmapIntro();
        if (AppEngine* engine = GetEngine(); engine && engine->GetSettings())
            engine->GetSettings()->UpdateVolumes();
        break;
    default:
        break;
    }
}

// Prepares to leave without leaving yet: the request is stored, a save is asked for and the screen
// begins to fade. The state stays as it is, with kStateLeaving pending, until the fade has ended.
void SceneGame::ChangeSceneWithFade(int32_t kind, int32_t state, const Symbol& location)
{
    if (Application* application = Application::Get()) {
        if (const auto& director = application->GetNotificationDirector()) {
            for (int32_t type : kLifeCycleClosedNotifications)
                director->CloseNotificationOfType(type);
        }
    }
    // Must be stored before the preloading below, which reads the next location from it.
    m_NextRequest = SceneRequest { kind, state, location, false };
    SuspendBuildMode();
    if (AppEngine* engine = GetEngine())
        engine->SaveWhenSafe();
    if (location != Symbol() && location != Symbol("TOWN"))
        StartPreloadingZebModelsForNextHouse();

    m_PendingState = kStateLeaving;
    GameLayer* gameLayer = GameLayer::GetInstance();
    // Read before the fade is asked for, while the layer still has the mode the visit was in.
    m_FadeBackMode = gameLayer ? gameLayer->GetGameMode() : kGameModeFaded;
    if (gameLayer)
        gameLayer->FadeToGameMode(kGameModeFaded);
}

// Readies the people of the next house in two passes. Models already loaded or loading are marked
// as needed there and cost nothing; the rest are preloaded within the spare room. With a limit of
// 10 and 7 in use the budget is 3, so at most three more are queued.
void SceneGame::StartPreloadingZebModelsForNextHouse()
{
    std::vector<ZebObject*> next;
    GetZebsToLoadForHouse(m_NextRequest.m_Location, next);
    for (ZebObject* zeb : next) {
        if (zeb->m_ModelLoadingOrLoaded)
            zeb->m_NeededByNextLot = true;
    }
    // From the town map the budget is 0, so models are marked but none is preloaded.
    int32_t budget = m_Location == Symbol("TOWN") ? 0 : GetMaxZebModelsLoaded() - GetNumberOfZebModelsLoadingOrLoaded();
    for (ZebObject* zeb : next) {
        if (budget <= 0)
            break;
        if (zeb->m_ModelLoadingOrLoaded)
            continue;
        ZebLoader::GetInstance()->PreloadZebModel(zeb->GetID(), true);
        --budget;
    }
}

// Without an application the limit of a default tier applies.
int32_t SceneGame::GetMaxZebModelsLoaded() const
{
    if (Application* application = Application::Get())
        return application->GetTier().GetMaxZebsLoaded();
    return Tier().GetMaxZebsLoaded();
}

// Under a forced spend goal the save's existence is changed first, because the scene change below
// asks for a save.
void SceneGame::GotoMap()
{
    if (m_GoalKeeper->IsForceSpendLPGoalActive()) {
        if (const std::shared_ptr<SaveGame> save = GetSceneSaveGame())
            save->SetExistence(SaveGame::kAddZebTownmap);
    }
    ChangeSceneWithFade(AppEngine::kSceneGame, 98, Symbol("TOWN"));
}

// Leaves through the fade even when the player is already at home, so the same lot is loaded
// again.
void SceneGame::GoHome(bool /*flag*/)
{
    ChangeSceneWithFade(AppEngine::kSceneGame, 97, GetPlayerHome());
}

// An object that belongs to no house yields an empty symbol and the call does nothing. 102 and -1
// both plan to kStatePlaying in the house world; the code differs by whose house it is.
void SceneGame::GotoMapForObject(MapObject* object)
{
    if (!object)
        return;
    const Symbol house = GetHouseForObject(object);
    if (house == Symbol())
        return;
    ChangeSceneWithFade(AppEngine::kSceneGame, house == Symbol(HOUSE_PLAYER_HOME) ? 102 : -1, house);
}

// Travels to the person's home. Another kind of IZebObject, or a person without a record, is
// ignored.
void SceneGame::GoToZoomLocationWithZeb(IZebObject* zeb)
{
    auto* person = dynamic_cast<ZebObject*>(zeb);
    ZebRecord* record = person ? person->GetZebRecord() : nullptr;
    if (!record)
        return;
    const Symbol home = record->GetHome();
    // A person without valid persistence or a current action is placed at home in the record, the
    // lot about to be loaded; others keep the map location they have.
    if (!person->IsPersistenceMarkedValid() || person->GetZebActionID() == Symbol())
        record->SetMapLocation(home);
    ChangeSceneWithFade(AppEngine::kSceneGame, -1, home);
}

void SceneGame::GotoBuildMode()
{
    // The layer is created first, because entering the state activates build mode at once.
    if (GameLayer* gameLayer = GameLayer::GetInstance())
        gameLayer->CreateBuildModeLayer();
    StateTransition(kStateBuildMode);
}

// Takes the visit down in a fixed order: registrations, then people, then the world and its
// caches. With the flag set the people are not stored, though the world is still unloaded.
void SceneGame::End(bool flag)
{
    m_Started = false;
    // If another scene has registered itself since, its registration and its queued loads are left
    // alone.
    if (IPlacedObjectScene::GetCurrent() == this) {
        // Loads still queued belong to this visit; dropped while the scene
        // is registered, they lower its count, which would otherwise hold
        // the next scene change back for good.
        ZebLoader::GetInstance()->Reset();
        IPlacedObjectScene::SetCurrent(nullptr);
    }
    // The next visit installs it again, after its own start.
    if (IWorldspaceScene::Get() == &m_Worldspace)
        IWorldspaceScene::Install(nullptr);
    if (ITownMapScene::Get() == &m_TownMapIcons)
        ITownMapScene::Install(nullptr);
    // The placed objects no longer reach this scene: a burning one released
    // from now on would stay listed into the next visit.
    m_FireRegister.Clear();
    AppEngine* engine = GetEngine();
    // At shutdown nothing is stored, unloaded or cleared from here on.
    if (engine && engine->IsShuttingDown())
        return;
    if (!flag && engine && engine->HasValidSaveGame()) {
        // Children who need a sitter go home when no adult is with them on another lot. This must
        // come before the people are stored, which empties the active map the walk reads.
        if (m_Location != GetPlayerHome() && !HasActiveAdult())
            SendBabysatChildrenHome();
        StoreAndRemoveScenePeople();
    }
    if (GameLayer* gameLayer = GameLayer::GetInstance())
        gameLayer->ClearMenuLayers();
    UnloadWorld();
    if (Application* application = Application::Get())
        application->ClearObjectCache();
    m_LayoutDataCache.Clear();
    m_TownMapRevenue->Clear();
}

// The save's marker is a plain flag that names no cot, so the value is reset on all cots found.
void SceneGame::ResetCotsForNewInfant()
{
    std::vector<MapObject*> cots;
    FindObjectsByType(Symbol(OBJECT_ABSTRACT_COT), cots);
    for (MapObject* cot : cots)
        cot->SetPersistentValue("infant_ready_for_maz", 0);
}

// Falls back to HOUSE_PLAYER_HOME when there is no save, no record of the player or no home in it,
// so the result is never empty as long as that constant is not.
Symbol SceneGame::GetPlayerHome() const
{
    if (const std::shared_ptr<SaveGame> save = GetSceneSaveGame()) {
        if (const auto player = save->GetZebRecord(save->GetPlayerZeb())) {
            const Symbol home = player->GetHome();
            if (home != Symbol())
                return home;
        }
    }
    return Symbol(HOUSE_PLAYER_HOME);
}

void SceneGame::CheckBuyHouseQualityGoal(const Symbol& houseTemplate)
{
    m_GoalKeeper->CheckBuyHouseQualityComplete(houseTemplate);
}

void SceneGame::ActivateBuildMode()
{
    m_BuildMode->Activate();
}

void SceneGame::SuspendBuildMode()
{
    m_BuildMode->OnAppSuspension();
}

// Looks the house up by the object's type. An empty symbol means no house, no object or no world.
Symbol SceneGame::GetHouseForObject(MapObject* object) const
{
    return m_ZebWorld && object ? m_ZebWorld->GetHouseForObject(object->GetType()) : Symbol();
}

void SceneGame::PrepareWorldMacromap(uint32_t flags)
{
    if (m_ZebWorld)
        m_ZebWorld->PrepareWorldMacromap((flags & kPrepareFlagFirst) != 0, (flags & kPrepareFlagSecond) != 0);
}

void SceneGame::PrepareWorldHouse(const Symbol& house)
{
    if (m_ZebWorld)
        m_ZebWorld->PrepareWorldHouse(house);
}

void SceneGame::UnloadWorld()
{
    if (m_ZebWorld)
        m_ZebWorld->Unload();
}

bool SceneGame::HasActiveAdult() const
{
    for (const auto& [id, zeb] : m_Zebs.GetActive()) {
        if (zeb && zeb->IsAdult())
            return true;
    }
    return false;
}

// Changes the map location in the records alone; the people stay active until they are stored.
void SceneGame::SendBabysatChildrenHome()
{
    for (const auto& [id, zeb] : m_Zebs.GetActive()) {
        ZebRecord* record = zeb ? zeb->GetZebRecord() : nullptr;
        if (record && record->RequiresBabysitting())
            record->SetMapLocation(record->GetHome());
    }
}

// Deactivates the active people, empties the map of any that remain, then clears the icons and the
// objects that are not the player's.
void SceneGame::StoreAndRemoveScenePeople()
{
    // A person leaving may touch the active map, so the walk goes over a copy.
    std::vector<ZebObject*> active;
    for (const auto& [id, zeb] : m_Zebs.GetActive()) {
        if (zeb)
            active.push_back(zeb);
    }
    for (ZebObject* zeb : active)
        zeb->Deactivate();
    m_Zebs.ClearActive();
    if (IconLayer* icons = GetSceneIconLayer())
        icons->ClearIcons();
    RemoveObjectAllNonPlayer();
}

// The queue is not owned here. Whoever installs it has to take it out with nullptr before
// destroying it.
void SceneGame::SetGameThreadQueue(FutureQueue* queue)
{
    s_LifeCycleGameThreadQueue = queue;
}

// May be called from any thread. True means the callback is queued, not that it has run; without a
// queue or a callback the answer is false and nothing is kept.
bool SceneGame::RunOnGameThread(std::function<void()> callback)
{
    // Loaded once, so the null check and the use below see the same pointer even if another thread
    // changes it in between.
    FutureQueue* queue = s_LifeCycleGameThreadQueue.load();
    if (!queue || !callback)
        return false;
    Ref<EmptyFuture> future(new EmptyFuture);
    future->SetCallback([callback = std::move(callback)](EmptyFuture*) { callback(); });
    // The future counts as finished at once; its callback waits for the queue's next flush.
    future->SetFutureFinished(queue);
    return true;
}

} // namespace qf::app
