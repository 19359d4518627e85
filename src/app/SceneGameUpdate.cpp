// The game scene's frame: its order of work, the clock and one-second tick
// driven from the frame time, the people's own ticks handed out a few a
// frame, the pickable-object mask, store deep links and shake sickness.
#include "app/SceneGame.h"
#include "world/live/LocationAI.h"

#include "toolkit/GameUIEvents.h"
#include "savegame/SaveGame.h"
#include "social/LeaderboardKeeper.h"
#include "app/AppEngine.h"
#include "app/Application.h"
#include "app/LoadingScreenLayer.h"
#include "buildmode/live/BuildMode.h"
#include "goals/live/Competitions.h"
#include "goals/live/GoalKeeper.h"
#include "goals/live/Minigame.h"
#include "goals/live/TimeTabler.h"
#include "goals/live/TimedEventData.h"
#include "goals/live/UnlockData.h"
#include "people/live/ZebObject.h"
#include "game/Time.h"
#include "notifications/ui/GameLayer.h"
#include "notifications/ui/NotificationDirector.h"
#include "qf/Platform.h"
#include "qf/Timestep.h"
#include "qf/scene2dnew/BackgroundLayer.h"
#include "sound/AmbientSoundManager.h"
#include "symbols/SymbolConstants.h"
#include "symbols/Tweaks.h"
#include "world/live/MapObject.h"
#include "house/live/House.h"
#include "world/live/ZebWorld.h"
#include "world/live/TownMapRevenue.h"
#include "world/live/TownmapRoadHelper.h"
#include "worldview/ui/AccelerometerGestureDetector.h"
#include "worldview/ui/HUDLayer.h"
#include "worldview/ui/IconLayer.h"
#include "worldview/ui/LevelProgress.h"
#include "worldview/ui/TownMapIconLayer.h"

#include <algorithm>

namespace qf::app {

namespace {

// The store pages an opened URL may name, in the order they are looked for.
struct UpdateStoreLink {
    const wchar_t* m_Path;
    const char* m_Page;
    const char* m_IPadPage;
};
constexpr UpdateStoreLink kUpdateStoreLinks[] = {
    { L"/tolvaneplay/store/specials", "SYMBOL_MTX_CATEGORY_SPECIALS", "SYMBOL_MTX_CATEGORY_SPECIALS" },
    { L"/tolvaneplay/store/zebcoins", "SYMBOL_MTX_CATEGORY_ZEBCOIN", "SYMBOL_MTX_CATEGORY_ZEBCOIN_LP" },
    { L"/tolvaneplay/store/lifepoints", "SYMBOL_MTX_CATEGORY_LP", "SYMBOL_MTX_CATEGORY_ZEBCOIN_LP" },
};

[[gnu::always_inline]] inline bool UpdateIsLoadingScreenShown()
{
    Application* application = Application::Get();
    return application && application->GetLoadingLayer();
}

} // namespace

[[gnu::always_inline]] inline void SceneGame::UpdateSeaSickness(int32_t ms)
{
    m_Needs.UpdateSeaSickness(ms, DetectShake(ms));
}

[[gnu::always_inline]] inline void SceneGame::StepZebData(int32_t ms)
{
    const SaveGame* save = GetFrameSaveGame();
    if (!save)
        return;
    const SaveGame::ExistenceState existence = save->GetExistence();
    if (existence != SaveGame::kGameRunning && existence != SaveGame::kAddZebTownmap)
        return;
    StepGameTime(ms);
    // Most frames have no person tick left to hand out.
    if (!IsZebWalkFinished())
        WalkZebs();
}

[[gnu::always_inline]] inline void SceneGame::StepGameTime(int32_t ms)
{
    const bool clockStepDue = m_Clock.AddFrameTime(ms);
    m_TickAccumulator += ms;
    if (clockStepDue) {
        // A step that used no time up adds nothing to the director's game
        // time, and most steps use none while real time is off.
        if (const int32_t consumed = m_Clock.Step(); consumed != 0) {
            if (NotificationDirector* director = GetNotificationDirector())
                director->UpdateGameTime(consumed);
        }
    }
    if (m_TickAccumulator > kTickMs) {
        sound::AmbientSoundManager::GetInstance().Update(Timestep(m_TickAccumulator));
        const int32_t seconds = m_TickAccumulator / kTickMs * kTickMs;
        m_TickAccumulator %= kTickMs;
        UpdateGameTick(seconds);
        if (GameLayer* gameLayer = GameLayer::GetInstance())
            gameLayer->SendEventToGameLayers(RefreshEvent(0));
    }
}

[[gnu::always_inline]] inline void SceneGame::StepObjects(int32_t ms)
{
    m_Objects.RunFilteredPass(
        [this, ms] { m_Zebs.UpdateActive([ms](ZebObject* zeb) { zeb->Update(ms); }); },
        // People and autonomous actors get their update in the people's
        // part; an object's type does not change while it is placed.
        [](MapObject* object) {
            return !object->IsType(Symbol(OBJECT_ABSTRACT_ZEB)) && !object->IsType(Symbol(OBJECT_ABSTRACT_AUTONOMOUS_ACTOR));
        },
        [ms](MapObject* object) { object->Update(ms); });
    RemoveFlaggedZebs();
    AddFlaggedZebsInBackground();
}

[[gnu::always_inline]] inline void SceneGame::StepMain(int32_t ms)
{
    UpdateCamera(ms);
    m_LastFrameTime = ms;
    m_AccumulatedFrameTime += ms;
    UpdateWorld(ms);
    StepObjects(ms);
    StepZebData(ms);
    // Only the developer test houses carry a driver. A copy: the driver may
    // change the lot, which installs another.
    if (m_LocationAI) {
        const std::shared_ptr<LocationAI> ai = m_LocationAI;
        ai->UpdateEvents(ms);
    }

    // The level is read at once: the dialogs and icons below never use the save.
    if (SaveGame* save = GetFrameSaveGame(); save && save->CheckLevelUp(true)) {
        const int32_t level = save->GetMetascoreLevel();
        if (NotificationDirector* director = GetNotificationDirector())
            director->AddLevelUpRewardDialog(level);
        ShowUnlockProgressNotification(level);
        PlayLevelProgressXPAttention();
        RefreshTownMapIcons();
        if (m_WorldMode != kWorldTownMap) {
            std::vector<MapObject*> cots;
            FindObjectsByType(Symbol(OBJECT_ABSTRACT_COT), cots);
            for (MapObject* cot : cots)
                cot->SetupCot();
        }
    }

    if (GameLayer* gameLayer = GameLayer::GetInstance(); gameLayer && gameLayer->IsChangingGameMode())
        return;
    if (m_WorldMode == kWorldTownMap) {
        if (m_ZebWorld)
            m_ZebWorld->GetRoadHelper().UpdateTrafficLights(ms);
    } else if (m_WorldMode == kWorldHouse && m_CurrentMinigame) {
        // A copy: the mini-game's step may end it and drop the scene's hold.
        const std::shared_ptr<Minigame> minigame = m_CurrentMinigame;
        minigame->Update(ms);
    }
}

void SceneGame::Update(int32_t ms)
{
    // The gestures' own timing (holds) first.
    Scene::Update(ms);
    m_TimeInState += ms;
    m_SceneClockMs += ms;
    m_NavigationCooldown = std::max(0, m_NavigationCooldown - ms);

    if (m_State == kStateLoadingFirst || m_State == kStateLoadingChange) {
        Load();
        // Without a loading screen to close, nothing else would finish a
        // first start's loading, and the frame would load the lot again
        // every frame.
        if (m_State == kStateLoadingFirst && !UpdateIsLoadingScreenShown())
            OnFinishedLoading();
        return;
    }

    if (m_PendingState != 0) {
        GameLayer* gameLayer = GameLayer::GetInstance();
        if (!gameLayer || (gameLayer->GetGameMode() == kGameModeFaded && !gameLayer->IsChangingGameMode())) {
            const int32_t state = m_PendingState;
            StateTransition(state);
            if (state != kStateLeaving && gameLayer)
                gameLayer->FadeToGameMode(m_FadeBackMode);
            m_PendingState = 0;
            return;
        }
    }

    if (UpdateIsLoadingScreenShown())
        return;

    Time& time = Time::m_Time;
    if (time.IsWaitingForServer()) {
        time.ShowConnectingLayer([this] { OnSceneLoad(); }, ms);
        if (time.IsWaitingForServer() || time.IsLoadPending())
            return;
    } else if (time.IsLoadPending()) {
        OnSceneLoad();
    }

    // The developer's pause holds the lot still; only the camera moves.
    if (m_CheatSettings.m_ScenePaused) {
        UpdateCamera(ms);
        return;
    }
    if (m_ZebWorld)
        m_ZebWorld->UpdateDayNightTint(ms);
    StepMain(ms);

    NotificationDirector* director = GetNotificationDirector();
    if (!director || !director->IsDisplayingNotification())
        UpdateSeaSickness(ms);

    UpdateBuildMode(ms);
}

void SceneGame::UpdateMain(int32_t ms)
{
    StepMain(ms);
}

void SceneGame::UpdateObjects(int32_t ms)
{
    StepObjects(ms);
}

void SceneGame::UpdateZebData(int32_t ms)
{
    StepZebData(ms);
}

void SceneGame::UpdateGameTime(int32_t ms)
{
    StepGameTime(ms);
}

void SceneGame::ShowUnlockProgressNotification(int32_t level)
{
    if (UnlockData* unlocks = UnlockData::GetInstance())
        unlocks->ShowProgressNotification(level);
}

void SceneGame::PlayLevelProgressXPAttention()
{
    GameLayer* gameLayer = GameLayer::GetInstance();
    HUDLayer* hud = gameLayer ? gameLayer->GetHUDLayer() : nullptr;
    if (LevelProgress* progress = hud ? hud->GetLevelProgress() : nullptr)
        progress->PlayXPAttention();
}

void SceneGame::RefreshTownMapIcons()
{
    GameLayer* gameLayer = GameLayer::GetInstance();
    if (TownMapIconLayer* icons = gameLayer ? gameLayer->GetTownMapIconLayer() : nullptr)
        icons->Refresh();
}

SaveGame* SceneGame::GetFrameSaveGame() const
{
    const AppEngine* engine = GetEngine();
    return engine ? engine->GetGameSaveGame().get() : nullptr;
}

void SceneGame::UpdateGameTick(int32_t ms)
{
    if (m_State != kStateTownmapIntro) {
        m_TownMapRevenue->Update();
        GameLayer* gameLayer = GameLayer::GetInstance();
        if (!gameLayer || gameLayer->GetOpenMenuCount() == 0)
            TickGoals(ms);
    }
    UpdateSelectionMask(TickObjects(ms));
    if (IsZebWalkFinished())
        StartZebWalk(ms);
    CheckForGotoWorkMessages();
    CoolDownNeedsCheck(ms);
    CheckForBuildingCompletion();
    CheckChallengeDialogTrigger();
    HandleStoreDeepLink();
    if (Competitions* competitions = Competitions::GetInstance())
        competitions->Update();
    if (m_ZebWorld && m_ZebWorld->GetHouse())
        m_ZebWorld->GetHouse()->UpdatePoolDirtiness();
}

void SceneGame::TickGoals(int32_t ms)
{
    m_GoalKeeper->UpdateGoals(ms);
    if (TimeTabler* timeTabler = TimeTabler::Get())
        timeTabler->UpdateGameTick(ms);
}

void SceneGame::UpdateBuildMode(int32_t ms)
{
    m_BuildMode->Update(ms);
}

void SceneGame::StartZebWalk(int32_t ms)
{
    if (TakeZebsChanged())
        m_ZebWalk = CopyZebMapIds();
    m_ZebWalkPos = 0;
    m_ZebWalkTickMs = ms;
}

void SceneGame::WalkZebs()
{
    for (int32_t n = 0; n < kWalkPerFrame && m_ZebWalkPos < m_ZebWalk.size(); ++n) {
        // The position moves first: a person's tick may end in a change of
        // the Zeb map, which the walk's own copy does not see.
        const Symbol id = m_ZebWalk[m_ZebWalkPos++];
        UpdateZebGameTick(id, m_ZebWalkTickMs);
    }
}

void SceneGame::UpdateSelectionMask(bool minigameActorSeen)
{
    if (m_SelectionMask == kSelectMinigameActor && !minigameActorSeen) {
        m_SelectionMask = kSelectSelectable;
        DropCameraLookAtUnless(kSelectSelectable);
        ToggleMapObjectIcons(0);
    } else if (m_SelectionMask == kSelectSelectable && minigameActorSeen) {
        m_SelectionMask = kSelectMinigameActor;
        DropCameraLookAtUnless(kSelectMinigameActor);
        ToggleMapObjectIcons(1);
    }
}

Symbol SceneGame::TakeStoreDeepLink(String& url, bool iPad)
{
    for (const UpdateStoreLink& link : kUpdateStoreLinks) {
        if (url.find(link.m_Path) != String::npos) {
            url.clear();
            return Symbol(iPad ? link.m_IPadPage : link.m_Page);
        }
    }
    return Symbol();
}

bool SceneGame::HandleStoreDeepLink()
{
    Platform* platform = Platform::GetPlatform();
    if (!platform || platform->GetLaunchURL().empty())
        return false;
    String url = platform->GetLaunchURL();
    const Symbol page = TakeStoreDeepLink(url, platform->IsTargetDeviceiPad());
    if (page == Symbol())
        return false;
    OpenCurrencyStore(page);
    platform->SetLaunchURL(String());
    return true;
}

void SceneGame::OpenCurrencyStore(const Symbol& page)
{
    if (Application* application = Application::Get())
        application->CreateMTXBuyLayer(CString("URL"), {}, page);
}

NotificationDirector* SceneGame::GetNotificationDirector() const
{
    Application* application = Application::Get();
    return application ? application->GetNotificationDirector().get() : nullptr;
}

HelpManager* SceneGame::GetHelpManager() const
{
    Application* application = Application::Get();
    return application ? application->GetHelpManager() : nullptr;
}

bool SceneGame::DetectShake(int32_t ms)
{
    AccelerometerGestureDetector& detector = m_ShakeDetector ? *m_ShakeDetector : MakeShakeDetector();
    detector.Update(Timestep(ms));
    return detector.IsShakeDetected();
}

AccelerometerGestureDetector& SceneGame::MakeShakeDetector()
{
    m_ShakeDetector = std::make_unique<AccelerometerGestureDetector>(AccelerometerGestureDetector::kGestureShake);
    return *m_ShakeDetector;
}

void SceneGame::OnSceneLoad()
{
    m_Objects.RaiseChangeCounter();
    Time::m_Time.ApplyOffsetIncrement();
    if (TimedEventData* events = TimedEventData::Get())
        events->ProcessEventTriggers();
    if (TimeTabler* timeTabler = TimeTabler::Get())
        timeTabler->OnSceneLoad();
    const Symbol zebType(OBJECT_ABSTRACT_ZEB);
    m_Objects.RunPass([] {}, [&zebType](MapObject* object) {
        if (!object->IsType(zebType))
            object->Deserialize();
    });
    RestoreRealTimeActionStateOnAllActiveZebs();
    if (m_ZebWorld && m_ZebWorld->GetHouse())
        m_ZebWorld->GetHouse()->UpdatePoolDirtiness();
    RepairMapObjectStates();
    TeleportPoolCleanersToPools();
    Time::m_Time.SetLoadPending(false);
    UpdateGameTime(kTickMs);
    m_GoalKeeper->TrySyncAchievements();
    if (const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent())
        if (const Ref<LeaderboardKeeper>& keeper = save->GetLeaderboardKeeper())
            keeper->TryBackgroundUpdate();
    if (Application* application = Application::Get(); application && application->HasAppBeenActivated())
        OnAppResume();
    ToggleMapObjectIcons(0);
    ApplyPendingPlayer();
}

void SceneGame::Render()
{
    if (m_State == kStatePlaying || m_State == kStateBuildMode || m_State == kStateTownmapIntro)
        RenderWorld();
    else
        ClearFrame();
}

void SceneGame::RenderWorld()
{
    if (m_ZebWorld)
        m_ZebWorld->RenderWorld();
    else
        ClearFrame();
}

void SceneGame::UpdateWorld(int32_t ms)
{
    if (m_ZebWorld)
        m_ZebWorld->Update(ms);
}

bool SceneGame::TickObjects(int32_t ms)
{
    const Symbol actorType(OBJECT_ABSTRACT_MINIGAME_ACTOR);
    bool actorSeen = false;
    // People have their own tick in the walk; they only tell whether a
    // minigame is on. Whether an entry is a person is asked once per copy
    // of the tick list: an object's class never changes.
    m_Objects.RunSplitPass([] {}, [](MapObject* object) { return dynamic_cast<ZebObject*>(object) != nullptr; },
                           [ms](MapObject* object) { object->UpdateGameTick(ms); },
                           [&](MapObject* person) { actorSeen = actorSeen || person->IsType(actorType); });
    return actorSeen;
}

void SceneGame::DropCameraLookAtUnless(uint32_t flags)
{
    MapObject* lookAt = GetCameraLookAt();
    if (lookAt && (lookAt->GetObjectFlags() & flags) == 0)
        SetCameraLookAt(nullptr);
}

void SceneGame::ToggleMapObjectIcons(int state)
{
    if (IconLayer* icons = GetSceneIconLayer())
        icons->ToggleMapObjectIcons(state);
}

IconLayer* SceneGame::GetSceneIconLayer() const
{
    if (m_IconLayer)
        return m_IconLayer;
    GameLayer* gameLayer = GameLayer::GetInstance();
    return gameLayer ? gameLayer->GetIconLayer() : nullptr;
}

std::vector<Symbol> SceneGame::CopyZebMapIds() const
{
    std::vector<Symbol> ids;
    for (const auto& [id, zeb] : m_Zebs.GetZebs())
        ids.push_back(id);
    return ids;
}

bool SceneGame::TakeZebsChanged()
{
    return m_Zebs.TakeZebsChanged();
}

void SceneGame::UpdateZebGameTick(const Symbol& id, int32_t ms)
{
    // The walk's copy lists the ids in the map's order and has moved past
    // this one: while the map keeps its layout, the person is the entry at
    // that place, found without hashing the id.
    const size_t place = m_ZebWalkPos - 1;
    if (ZebObject* zeb = m_Zebs.GetAt(id, place))
        zeb->UpdateGameTick(ms);
}

void SceneGame::CoolDownNeedsCheck(int32_t ms)
{
    m_Zebs.GetNeedsChecks().LowerCooldown(ms);
}

void SceneGame::ClearNeedsCheckQueue()
{
    m_Zebs.GetNeedsChecks().Clear();
}

void SceneGame::ClearFrame()
{
    if (!m_EmptyFrame)
        m_EmptyFrame = std::make_shared<BackgroundLayer>(Color::BLACK, "SceneGameEmptyFrame");
    // The clear needs no renderer of its own.
    m_EmptyFrame->OnDraw(nullptr);
}

} // namespace qf::app
