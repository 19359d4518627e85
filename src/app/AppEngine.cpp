// The game layer host: frame, pointer queue, saving, scene changes, slots
// and the game's start state.
#include "app/AppEngine.h"

#include "savegame/SaveGame.h"
#include "savegame/ZebRecord.h"
#include "app/DebugLayer.h"
#include "app/GameLoadingTask.h"
#include "app/LoadingScreenLayer.h"
#include "app/LoadingTaskManager.h"
#include "app/Scene.h"
#include "app/SceneGame.h"
#include "game/Time.h"
#include "maz/ui/MAZLayer.h"
#include "network/OnlineManagerUtils.h"
#include "game/Alarm.h"
#include "notifications/ui/AppSettings.h"
#include "notifications/ui/DailyRewardDialog.h"
#include "notifications/ui/FadeLayer.h"
#include "notifications/ui/GameLayer.h"
#include "store/ui/ShopBrowseLayer.h"
#include "qf/HostInputEvents.h"
#include "qf/LogBuffer.h"
#include "qf/PointerEvent.h"
#include "qf/RunStates.h"
#include "qf/Timestep.h"
#include "qf/layer/LayerStack.h"
#include "qf/sound/SoundManager.h"
#include "sound/AmbientSoundManager.h"
#include "sound/GameSoundManager.h"
#include "sound/MusicManager.h"
#include "world/live/PortraitManager.h"
#include "world/live/ZebLoader.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace qf::app {

namespace {

// The start states StartGame hands the game scene.
constexpr int32_t kStartKindNewGame = 151;
// The kinds select a branch in StartGame; the two states below are what it settles on. 105 and 106
// are replaced by 97 or 98 before the scene sees them, while 151 passes through unchanged as the
// state.
constexpr int32_t kStartKindContinue = 105;
constexpr int32_t kStartKindTownMap = 106;
constexpr int32_t kStartStateInHouse = 97;
constexpr int32_t kStartStateTownMap = 98;
// The editor for the first person of a new game.
constexpr int kNewZebEditorMode = 0x10;
// The fade style the editor's loading screen fades with.
constexpr int32_t kNewZebFadeStyle = 0;

int32_t AppEngineRoundPointerCoordinate(float value)
{
    // Rounds halves upward on both sides of zero: 2.5 gives 3 and -2.5 gives -2. A bare cast would
    // truncate toward zero, so -0.7 would land on 0 instead of -1.
    return int32_t(std::floor(value + 0.5f));
}

std::shared_ptr<SaveGame> AppEngineAsSaveGame(const std::shared_ptr<ISaveGame>& save)
{
    // Yields null both for a null input and for an ISaveGame of another class, so callers check
    // the result before use. The returned pointer shares ownership with the one passed in.
    return std::dynamic_pointer_cast<SaveGame>(save);
}

} // namespace

AppEngine::AppEngine() : Layer("AppEngine"), m_Settings(std::make_unique<AppSettings>())
{
    // Switching the notifications off cancels what the scheduler holds.
    AppSettings::InstallCancelAllAlarms(&Alarm::CancelAllOutstandingAlarms);
    // The paid daily reward schedules the notice of the next.
    DailyRewardDialog::InstallDailyRewardAlarm(&Alarm::CreateDailyRewardAlarm);
}

AppEngine::~AppEngine()
{
    // Raised before the scene ends, so code reached from End can already see it.
    m_ShuttingDown = true;
    if (m_CurrentScene)
        m_CurrentScene->End(false);
    // Callbacks still waiting for a save are dropped without being run, as nothing is written
    // here.
    m_SaveCallbacks.clear();
    m_Settings.reset();
    HoldSaveGame(nullptr);
    m_PointerQueue.Clear();
    // The game scene was built with a raw pointer to this host, and m_CurrentScene may own the
    // same object. Both references go here, while the host's members still exist.
    m_GameScene.reset();
    m_CurrentScene.reset();
}

AppEngine* AppEngine::GetCanvas()
{
    // Null when no canvas is installed or when the installed one is another class.
    return dynamic_cast<AppEngine*>(IAppEngine::GetCanvas());
}

// ---- Layer -----------------------------------------------------------------

bool AppEngine::OnEvent(const Event& event)
{
    switch (event.m_Type) {
    case EventPointerPress:
    case EventPointerMove:
    case EventPointerRelease: {
        const auto& pointer = static_cast<const PointerEvent&>(event);
        const int32_t type = event.m_Type == EventPointerPress  ? PointerQueue::kPress
                             : event.m_Type == EventPointerMove ? PointerQueue::kMove
                                                                : PointerQueue::kRelease;
        // Only queued here. The scene receives it when Update drains the queue, so input arriving
        // between frames is handled in one place, ahead of the scene's own update.
        AddPointerEvent(type, AppEngineRoundPointerCoordinate(pointer.m_X), AppEngineRoundPointerCoordinate(pointer.m_Y),
                        pointer.m_Pointer);
        return true;
    }
    case EventPointerCancel:
        CancelPointer(static_cast<const PointerEvent&>(event).m_Pointer);
        return true;
    case EventWheel:
        // The scene takes it as a pinch; only the game's scene zooms.
        if (m_CurrentScene && m_SceneKind == kSceneGame) {
            // Wheel steps skip the pointer queue and reach the scene at once, so they can overtake
            // presses and moves still waiting for the next frame.
            const auto& wheel = static_cast<const WheelEvent&>(event);
            m_CurrentScene->ProcessWheel(AppEngineRoundPointerCoordinate(wheel.m_X),
                                         AppEngineRoundPointerCoordinate(wheel.m_Y), wheel.m_Steps);
        }
        return true;
    case EventLayerInsert:
        // The developer overlay comes with the host and stays above it.
        if (LayerStack* stack = GetStack())
            stack->PushOverlay(std::make_shared<DebugLayer>());
        return true;
    case EventLayerRemove:
        return true;
    default:
        return false;
    }
}

bool AppEngine::OnUpdate(const Timestep& timestep)
{
    if (qf::sound::SoundManager* soundManager = qf::sound::SoundManager::GetSoundManager())
        soundManager->Update(timestep);
    sound::MusicManager::GetInstance().Update(timestep);
    // The game runs after the sound and music updates, on whole milliseconds.
    Update(timestep.GetMilliseconds());
    return true;
}

void AppEngine::OnDraw(const boost::intrusive_ptr<::m3g::Renderer>& renderer)
{
    // Pending person portraits render even while the game is hidden.
    PortraitManager::GetInstance()->OnDraw(renderer.get());
    if (m_Visible)
        Paint();
}

void AppEngine::Paint()
{
    // Scenes of another kind draw nothing through the host.
    if (m_SceneKind == kSceneGame && m_CurrentScene)
        m_CurrentScene->Render();
}

// ---- Frame and pointers ----------------------------------------------------

void AppEngine::Update(int32_t ms)
{
    // The wait stops at exactly zero, which SaveIfPendingAndSafe tests for: 10 ms left and a 16 ms
    // frame gives 0, not -6. A negative frame time counts as zero, so it cannot lengthen the wait.
    m_SaveRetryWaitMs = std::max(0, m_SaveRetryWaitMs - std::max(0, ms));
    SaveIfPendingAndSafe();
    // The online actions keep real time; only the scene's frame is clamped.
    OnlineManagerUtils::OnUpdate(Timestep(ms));
    if (m_CurrentScene && m_SceneKind == kSceneGame) {
        // Input goes first, so the scene's update in this frame already acts on it.
        ProcessPointerEvents();
        // A long frame advances the scene by no more than kMaxSceneFrameMs, so after a stall the
        // scene's time falls behind real time instead of jumping.
        m_CurrentScene->Update(std::min(ms, kMaxSceneFrameMs));
    }
    ZebLoader::GetInstance()->Update();
    // The second attempt picks up a save requested by the scene or the loader during this frame,
    // or one that became possible through their work.
    SaveIfPendingAndSafe();
}

void AppEngine::AddPointerEvent(int32_t type, int32_t x, int32_t y, int32_t id)
{
    m_PointerQueue.Add(type, x, y, id);
}

void AppEngine::ProcessPointerEvents()
{
    if (!m_CurrentScene)
        return;
    // The scene may end itself while it takes input; keep it alive.
    const std::shared_ptr<Scene> scene = m_CurrentScene;
    m_PointerQueue.Drain([&scene](const QueuedPointerEvent& queued) {
        GameInputEventArg arg;
        // Each queued event fills the first track only, so several fingers arrive as separate
        // calls told apart by m_Id.
        GameInputPointerTrack& track = arg.m_Tracks[0];
        track.m_Id = queued.m_Id;
        track.m_PointCount = 3;
        // A queued event carries a single position, so every point of the track gets it and the
        // track shows no movement within itself.
        for (GameInputPoint& point : track.m_Points)
            point = GameInputPoint { queued.m_X, queued.m_Y };
        scene->ProcessInput(queued.m_Type, arg);
    });
}

// ---- Scenes ----------------------------------------------------------------

ISceneGame* AppEngine::GetSceneGame() const
{
    return GetGameScene();
}

SceneGame* AppEngine::GetGameScene() const
{
    // m_GameScene can outlive its time as the current scene, so the answer comes from the kind and
    // m_CurrentScene. After UnloadGameData the kind may still say game, but the cast of an empty
    // pointer gives null.
    return m_SceneKind == kSceneGame ? dynamic_cast<SceneGame*>(m_CurrentScene.get()) : nullptr;
}

std::shared_ptr<SceneGame> AppEngine::CreateSceneGame()
{
    return std::make_shared<SceneGame>(this);
}

// Only records the request; CheckChangeScene carries it out later, so a scene can ask for its own
// replacement without being ended in the middle of a call. A second request before then overwrites
// the first. While one is pending, CanSaveNow refuses.
void AppEngine::ChangeScene(int32_t kind, int32_t state, const Symbol& location, bool flag)
{
    m_PendingKind = kind;
    m_PendingState = state;
    m_PendingLocation = location;
    m_PendingFlag = flag;
    if (auto* scene = dynamic_cast<SceneGame*>(m_CurrentScene.get()))
        scene->ClearStarted();
}

void AppEngine::CheckChangeScene()
{
    if (!HasPendingSceneChange())
        return;
    // The request is kept while the game scene still has background loads, so this has to be
    // called again until the count reaches zero.
    if (m_SceneKind == kSceneGame && m_GameScene && m_GameScene->GetBackgroundLoadCount() > 0)
        return;
    // The request is copied out and cleared before it is performed. If End or Start calls
    // ChangeScene, that new request then survives, and the location passed on by reference is not
    // emptied by the reset.
    const int32_t kind = m_PendingKind;
    const int32_t state = m_PendingState;
    const Symbol location = m_PendingLocation;
    const bool flag = m_PendingFlag;
    m_PendingKind = -1;
    m_PendingState = -1;
    m_PendingLocation = Symbol();
    m_PendingFlag = false;
    PerformChangeScene(kind, state, location, flag);
}

void AppEngine::PerformChangeScene(int32_t kind, int32_t state, const Symbol& location, bool flag)
{
    if (m_CurrentScene) {
        m_CurrentScene->End(flag);
        // Only the current reference goes. m_GameScene keeps the game scene alive, so a later
        // return to the game reuses the same object.
        m_CurrentScene.reset();
    }
    // Any other kind leaves m_CurrentScene empty, which is why Update, Paint and the wheel
    // handling test the pointer.
    if (kind == kSceneGame) {
        if (!m_GameScene)
            m_GameScene = CreateSceneGame();
        m_CurrentScene = m_GameScene;
        // The location is set before Start, which takes only the state and the mode.
        m_GameScene->SetLocation(location);
        // The condition groups as (flag || m_SceneKind != kSceneGame). So 2 is passed only when
        // going from game to game with flag false; the first start, or a return from the character
        // editor, passes 1.
        m_GameScene->Start(state, flag || m_SceneKind != kSceneGame ? 1 : 2);
    }
    // Assigned last, because the start mode above depends on the kind being left.
    m_SceneKind = kind;
}

// ---- Saving ----------------------------------------------------------------

void AppEngine::SetSaveGame(std::shared_ptr<ISaveGame> saveGame)
{
    // Leaves m_GameSlotIndex as it is; SelectSaveGame is the variant that also takes over the
    // slot.
    HoldSaveGame(std::move(saveGame));
}

void AppEngine::HoldSaveGame(std::shared_ptr<ISaveGame> saveGame)
{
    // Both members refer to the same object, one through the interface and one as the concrete
    // class, and must change together. The cast comes before the move, which empties saveGame.
    m_GameSaveGame = AppEngineAsSaveGame(saveGame);
    m_SaveGame = std::move(saveGame);
}

bool AppEngine::HasValidSaveGame() const
{
    // Asks the list, not the held save: it can be true while nothing is selected.
    return !GetSaveGameList().empty();
}

// Each check can refuse on its own, and a refusal changes nothing, so this can be asked every
// frame.
bool AppEngine::CanSaveNow() const
{
    if (m_Links.m_IsLoadingTaskStarted && m_Links.m_IsLoadingTaskStarted())
        return false;
    if (m_SceneKind == kSceneCharacterCreation)
        return false;
    if (const GameLayer* gameLayer = GameLayer::GetInstance()) {
        if (dynamic_cast<const ShopBrowseLayer*>(gameLayer->GetActiveMenuLayer().get()))
            return false;
    }
    // Holds saves back from ChangeScene until CheckChangeScene has taken up the request.
    if (HasPendingSceneChange())
        return false;
    if (const std::shared_ptr<SaveGame> save = AppEngineAsSaveGame(m_SaveGame)) {
        if (save->GetNPCMoveInHouse() != Symbol())
            return false;
    }
    if (Time::m_Time.IsWaitingForServer() || Time::m_Time.IsLoadPending())
        return false;
    // Build mode cannot hold a save back until it exists.
    return OnlineManagerUtils::CanSaveNow();
}

// Ignores both the pending mark and the retry wait. False means either that saving is not possible
// now, which leaves no request behind, or that the save failed, in which case DoSave keeps it
// pending.
bool AppEngine::SaveNowIfSafe()
{
    if (!CanSaveNow())
        return false;
    return DoSave();
}

void AppEngine::SaveIfPendingAndSafe()
{
    if (m_SavePending && m_SaveRetryWaitMs == 0 && CanSaveNow())
        DoSave();
}

bool AppEngine::DoSave()
{
    // The scene goes first, so that what it hands over is part of what is written below.
    if (SceneGame* scene = GetGameScene())
        scene->Save();
    // The local reference keeps the save game alive even if m_SaveGame is replaced while it is
    // being written or while callbacks run.
    const std::shared_ptr<ISaveGame> saveGame = m_SaveGame;
    if (!saveGame) {
        // Nothing was written: the request stays for the save game that is
        // loaded later, and the callbacks wait for a save that happens. The
        // frame asks again once a second rather than every frame.
        m_SavePending = true;
        m_SaveRetryWaitMs = kSaveRetryMs;
        return false;
    }
    if (!saveGame->Save()) {
        // The change would be lost if the request went: keep it, and try
        // again once a second rather than every frame.
        m_SavePending = true;
        m_SaveRetryWaitMs = kSaveRetryMs;
        log::error.GetStream() << "AppEngine: the save did not complete; it stays pending\n";
        return false;
    }
    // Cleared before the callbacks run, so a callback that asks for another save is not overruled.
    m_SavePending = false;
    m_SaveRetryWaitMs = 0;
    RunStates::Count(RunStates::kSaveWritten);
    std::vector<std::function<void()>> callbacks;
    // Swapping empties the member first. Each callback therefore runs once, and one added during
    // the loop waits for the next successful save without disturbing the iteration.
    callbacks.swap(m_SaveCallbacks);
    for (const std::function<void()>& callback : callbacks)
        callback();
    return true;
}

// ---- Slots and start -------------------------------------------------------

std::vector<std::shared_ptr<ISaveGame>> AppEngine::GetSaveGameList() const
{
    // With no link installed the list is empty, which callers treat the same as having no saves.
    return m_Links.m_GetSaveGameList ? m_Links.m_GetSaveGameList() : std::vector<std::shared_ptr<ISaveGame>> {};
}

void AppEngine::SelectSaveGame(const std::shared_ptr<ISaveGame>& save)
{
    HoldSaveGame(save);
    const std::shared_ptr<SaveGame> game = AppEngineAsSaveGame(save);
    // Slot 0 also stands for nothing held, so the index alone does not tell whether a save is
    // selected.
    m_GameSlotIndex = game ? game->GetSlot() : 0;
}

void AppEngine::CreateAndSelectSaveGame()
{
    // Without the link, or if it returns null, this leaves no save held and slot 0.
    SelectSaveGame(m_Links.m_CreateSaveGame ? m_Links.m_CreateSaveGame() : nullptr);
    SaveWhenSafe();
}

void AppEngine::SetGameSlotIndex(int32_t slot)
{
    // The m_SaveGame test matters for slot 0, which is also the index when nothing is held;
    // without it, asking for slot 0 would then never search the list.
    if (slot == m_GameSlotIndex && m_SaveGame)
        return;
    ResetGameSlotIndex(slot);
}

void AppEngine::ResetGameSlotIndex(int32_t slot)
{
    // Dropped before the search, so an unknown slot leaves nothing selected: with slots 1 and 2
    // listed, asking for 3 ends with no save and index 0.
    HoldSaveGame(nullptr);
    m_GameSlotIndex = 0;
    for (const std::shared_ptr<ISaveGame>& save : GetSaveGameList()) {
        const std::shared_ptr<SaveGame> game = AppEngineAsSaveGame(save);
        if (game && game->GetSlot() == slot) {
            HoldSaveGame(save);
            m_GameSlotIndex = slot;
            return;
        }
    }
}

void AppEngine::InitializeSaveGame(int32_t& state, Symbol& location)
{
    std::vector<std::shared_ptr<ISaveGame>> saves = GetSaveGameList();
    if (saves.empty()) {
        CreateAndSelectSaveGame();
        // The list is a returned copy, so it has to be fetched again to include the save just
        // made.
        saves = GetSaveGameList();
    }
    const std::shared_ptr<SaveGame> first = saves.empty() ? nullptr : AppEngineAsSaveGame(saves.front());
    if (first)
        log::info.GetStream() << "AppEngine: save game of slot " << first->GetSlot() << " ready\n";
    else
        log::error.GetStream() << "AppEngine: no save game could be opened or made\n";
    // With no usable first save, -1 tells LoadGame to keep whatever is currently held, which may
    // be nothing.
    LoadGame(first ? first->GetSlot() : -1, state, location);
}

// Chooses the start from how far the held save has come. The result is returned through state and
// location; no scene is started here.
void AppEngine::LoadGame(int32_t slot, int32_t& state, Symbol& location)
{
    if (slot >= 0)
        SetGameSlotIndex(slot);
    m_PendingLocation = Symbol("HOUSE_PLAYER_HOME");
    m_NextZoomMapID = std::string(1, char(0xFF));
    const std::shared_ptr<SaveGame> save = AppEngineAsSaveGame(m_SaveGame);
    // Having no save is handled like a new one, so the game still gets a start state.
    const int existence = save ? int(save->GetExistence()) : int(SaveGame::kNewlyCreated);
    switch (existence) {
    case SaveGame::kNewlyCreated:
        StartGame(kStartKindNewGame, -1, state, location);
        break;
    case SaveGame::kMansionComplete:
    case SaveGame::kMAZCreate: {
        // The first person was being made: loading ends in the editor.
        const std::shared_ptr<MAZLayer> editor = SetupMAZNew(MAZRandomise::kNewZeb);
        if (const std::shared_ptr<LoadingScreenLayer> screen =
                m_Links.m_GetLoadingLayer ? m_Links.m_GetLoadingLayer() : nullptr)
            screen->SetNextLayer(editor);
        StartGame(kStartKindContinue, -1, state, location);
        break;
    }
    case SaveGame::kGameRunning:
        StartGame(kStartKindContinue, -1, state, location);
        break;
    case SaveGame::kDeleted:
        // A deleted save is not reused: a fresh one is created and selected before the new game
        // starts.
        CreateAndSelectSaveGame();
        StartGame(kStartKindNewGame, -1, state, location);
        break;
    case SaveGame::kAddZebTownmap:
        StartGame(kStartKindTownMap, -1, state, location);
        break;
    default:
        StartGame(kStartKindContinue, -1, state, location);
        break;
    }
}

void AppEngine::StartGame(int32_t kind, int32_t slot, int32_t& state, Symbol& location)
{
    if (slot >= 0)
        SetGameSlotIndex(slot);
    Alarm::AlarmData alarm;
    const bool fromAlarm = GetStartupAlarmData(alarm);
    // The kind serves as the state unless a branch below replaces it, with an empty location. A
    // new game leaves with exactly these values.
    state = kind;
    location = Symbol();
    if (kind == kStartKindTownMap) {
        state = kStartStateTownMap;
        return;
    }
    if (kind != kStartKindContinue)
        return;
    const std::shared_ptr<SaveGame> save = AppEngineAsSaveGame(m_SaveGame);
    // An alarm decides the place only once this goal is completed; before that, the start is
    // chosen as if the game had been opened normally.
    if (fromAlarm && save && save->IsTutorialGoalCompleted(Symbol("GOAL_COLLECTREVENUE"))) {
        if (alarm.m_SceneId != Symbol("TOWN")) {
            state = kStartStateInHouse;
            location = alarm.m_SceneId;
        } else {
            state = kStartStateTownMap;
        }
        log::info.GetStream() << "AppEngine: opened from an alarm: state " << state << " at " << location.c_str() << "\n";
        return;
    }
    if (!save) {
        state = kStartStateTownMap;
        return;
    }
    std::shared_ptr<const ZebRecord> zeb = std::as_const(*save).GetZebRecord(save->GetPlayerZeb());
    // Falls back to another adult when the player's person is missing, or is alive but outside any
    // house. A dead one is kept and then fails the next test, so it leads to the town map without
    // trying anyone else.
    if (!zeb || (!zeb->IsDead() && SceneGame::IsNonHouseLocation(zeb->GetMapLocation())))
        zeb = save->GetFirstAvailableAdult();
    // The fallback can fail the same tests, so they are repeated on whoever was chosen. A building
    // set for loading into the town map overrides even a person at home.
    if (!zeb || zeb->IsDead() || SceneGame::IsNonHouseLocation(zeb->GetMapLocation())
        || save->LoadIntoTownmapBuilding() != Symbol()) {
        state = kStartStateTownMap;
        return;
    }
    state = kStartStateInHouse;
    location = zeb->GetMapLocation();
}

// ---- Character editor for a new person ------------------------------------

std::shared_ptr<MAZLayer> AppEngine::SetupMAZNew(MAZRandomise randomise)
{
    const std::shared_ptr<SaveGame> save = AppEngineAsSaveGame(m_SaveGame);
    std::shared_ptr<ZebRecord> zeb;
    if (save) {
        // Marked before the save is requested, so the stored game records that the editor was
        // reached.
        save->SetExistence(SaveGame::kMAZCreate);
        zeb = save->GetZebRecord(Symbol("ZEB_PLAYER_CREATED"));
    }
    SaveWhenSafe();
    // Without a save game the editor is still built, with null for both the save and the person.
    auto editor = std::make_shared<MAZLayer>(save, std::move(zeb), kNewZebEditorMode);
    editor->SetTelemetryContext(String(L"New Zeb"));
    editor->SetRandomise(randomise);
    // The game scene's player is hidden for the intro once the scene has
    // people.
    return editor;
}

void AppEngine::LoadMAZNew(MAZRandomise randomise)
{
    const std::shared_ptr<MAZLayer> editor = SetupMAZNew(randomise);
    auto screen = std::make_shared<LoadingScreenLayer>(
        std::make_shared<GameLoadingTask>(LoadingTaskManager::kEditorLoad));
    // The editor is attached before the screen is handed over, so whoever takes the screen already
    // finds its next layer.
    screen->SetNextLayer(editor);
    if (const std::shared_ptr<FadeLayer> fade = m_Links.m_GetFadeLayer ? m_Links.m_GetFadeLayer() : nullptr)
        fade->SetNextFadeStyle(kNewZebFadeStyle);
    if (m_Links.m_SetLoadingLayer)
        m_Links.m_SetLoadingLayer(screen);
    else
        log::error.GetStream() << "AppEngine: no application takes the editor's loading screen\n";
    // The screen stays faded out while the editor loads.
    screen->SetFadeInAllowed(false);
    // From here CanSaveNow refuses, first because of the pending change and then because of the
    // character creation kind.
    ChangeScene(kSceneCharacterCreation, -1, Symbol(), false);
}

// ---- Sounds ----------------------------------------------------------------

void AppEngine::LoadSounds()
{
    sound::GameSoundManager::GetInstance().Load();
    sound::AmbientSoundManager::GetInstance().Load("/published/data/ambient_sounds.sb");
    // Volumes are applied last, once both managers have loaded.
    m_Settings->UpdateVolumes();
}

// ---- Resets ----------------------------------------------------------------

void AppEngine::UnloadGameData()
{
    if (m_GameScene) {
        // While the game is current both pointers own the same scene, so dropping one alone would
        // keep it loaded. m_SceneKind is left unchanged.
        m_GameScene.reset();
        m_CurrentScene.reset();
    }
}

void AppEngine::DeleteGameAll()
{
    for (const std::shared_ptr<ISaveGame>& save : GetSaveGameList()) {
        if (const std::shared_ptr<SaveGame> game = AppEngineAsSaveGame(save)) {
            // Each save is marked and written directly, without asking CanSaveNow, so a pending
            // scene change or an open shop does not hold the deletion back.
            game->SetExistence(SaveGame::kDeleted);
            game->Save();
        }
    }
    HoldSaveGame(nullptr);
    UnloadGameData();
    if (m_Links.m_RereadSaveGameList)
        m_Links.m_RereadSaveGameList();
    Time::m_Time.UpdateFromServerRequired();
}

// Drops the loaded game and the scene but, unlike DeleteGameAll, does not mark or write any save,
// so the games can be selected again from the list.
void AppEngine::ResetGameAll()
{
    if (m_Links.m_RereadSaveGameList)
        m_Links.m_RereadSaveGameList();
    HoldSaveGame(nullptr);
    UnloadGameData();
    Time::m_Time.UpdateFromServerRequired();
}

} // namespace qf::app
