// The game scene: the lot or town map on screen with its people and objects.
// The host creates it once and reuses it for every later change to the game
// scene: each visit starts, loads, plays and leaves through a fade.
#pragma once

#include "toolkit/LayoutDataCache.h"
#include "app/Scene.h"
#include "app/SceneActors.h"
#include "app/SceneCameraDirector.h"
#include "app/SceneCheats.h"
#include "app/SceneClock.h"
#include "app/SceneEvents.h"
#include "app/SceneFireRegister.h"
#include "app/SceneHousehold.h"
#include "app/SceneNeeds.h"
#include "app/SceneObjectList.h"
#include "app/ScenePicking.h"
#include "app/ScenePlayer.h"
#include "app/SceneResume.h"
#include "app/SceneSpots.h"
#include "app/SceneTapAction.h"
#include "app/SceneWork.h"
#include "app/SceneTownMapIcons.h"
#include "app/SceneWorldspace.h"
#include "app/SceneZebRegistry.h"
#include "game/ISceneGame.h"
#include "people/live/ZebObject.h"
#include "qf/RefCounted.h"
#include "qf/String.h"
#include "symbols/ZebSymbol.h"
#include "vectormath/Point3.h"
#include "world/live/IPlacedObjectScene.h"
#include "worldgrid/Tile.h"
#include "worldview/ui/gamecamera/SlowInSlowOutTransition.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qf {
class BackgroundLayer;
class FutureQueue;
} // namespace qf

namespace qf::app {

namespace gamecamera {
class Camera;
class CameraTransition;
class Frustum;
class GameCameraAnimating;
} // namespace gamecamera

class AccelerometerGestureDetector;
class AnimData3D;
class AppEngine;
// The atmosphere layer.
class AtmosphereLayer;
class BuildMode;
class Career;
class Goal;
class ContextMenuLayer;
class GoalKeeper;
class HelpManager;
class LoadingScreenLayer;
class TownMapRevenue;
class IconLayer;
class MAZDescription;
class MapObject;
class Minigame;
class NotificationDirector;
class ObjectRecord;
class Room;
class RoomWall;
struct CameraRay;
class SaveGame;
class ZebObject;
class LocationAI;
class ZebRecord;
class ZebWorld;

class SceneGame : public Scene, public ISceneGame, public IPlacedObjectScene {
public:
    explicit SceneGame(AppEngine* engine);
    ~SceneGame() override;

    // ---- life cycle and states -------------------------------------------------
    // One visit of a lot or the town map: Start (loading state 1 or 2), Load,
    // OnFinishedLoading (the state after loading), play, ChangeSceneWithFade
    // (pending state 3 entered after the fade), the host's change, End.

    // Scene states.
    static constexpr int32_t kStateNone = 0;
    static constexpr int32_t kStateLoadingFirst = 1;
    static constexpr int32_t kStateLoadingChange = 2;
    static constexpr int32_t kStateLeaving = 3;
    static constexpr int32_t kStatePlayingAlt = 5;
    static constexpr int32_t kStatePlaying = 6;
    static constexpr int32_t kStateBuildMode = 7;
    static constexpr int32_t kStateTownmapIntro = 151;
    // World modes.
    static constexpr int32_t kWorldHouse = 0;
    static constexpr int32_t kWorldOtherLot = 1;
    static constexpr int32_t kWorldTownMap = 2;
    // Game-layer modes the scene passes on as they stand.
    static constexpr uint32_t kGameModeFaded = 1;
    static constexpr uint32_t kGameModeLot = 110;
    static constexpr uint32_t kGameModeIntro = 128;
    static constexpr uint32_t kGameModeTownMap = 4334;
    // What the town-map preparation is told.
    static constexpr uint32_t kPrepareFlagFirst = 1;
    static constexpr uint32_t kPrepareFlagSecond = 2;

    // The scene request handed to the host when the scene leaves.
    struct SceneRequest {
        int32_t m_Kind = 0;
        int32_t m_State = -1;
        Symbol m_Location;
        bool m_Flag = false;
    };

    // The state after loading and world mode of a requested start state.
    struct StartPlan {
        int32_t m_StateAfterLoading = 0;
        int32_t m_WorldMode = kWorldHouse;
    };
    static StartPlan PlanStart(int32_t requested);

    void Pause() override {}
    void Resume() override { PointerReset(); }
    // Leaves the visit: people home or stored unless `flag` or no save game,
    // menus closed, the world unloaded.
    void End(bool flag) override;

    // True for the locations that are no house: LIMBO, TOWN, TOWN_DRIVING,
    // WORK and WORLDRECORDVENUE.
    static bool IsNonHouseLocation(const Symbol& location);

    // Enters `state`; mode 1 is a fresh start (the clock resynchronises),
    // 2 a change within the game scene. Sets the started flag last.
    void Start(int32_t state, int32_t mode) override;
    // The loading thread polls the started flag while the run loop sets it.
    bool IsStarted() const { return m_Started.load(); }
    void ClearStarted() { m_Started = false; }
    // Loads the visit: on the loading thread for a first start, from the
    // frame for the loading states; a change within the scene finishes
    // loading at once.
    virtual void Load();
    // The loading screen has given way to the game: the game mode, the
    // state after loading and the save's markers.
    virtual void OnFinishedLoading();
    void StateTransition(int32_t state) override;
    void InitHouseMap();
    // Leaves towards another lot or the town map through a fade.
    void ChangeSceneWithFade(int32_t kind, int32_t state, const Symbol& location) override;
    void GotoMap() override;
    void GoHome(bool flag);
    // Nothing for a null object or one in no house.
    void GotoMapForObject(MapObject* object) override;
    // The person's map location becomes its home (unless its saved state is
    // valid and it has an action), then the scene fades to that home lot.
    // Nothing for a null person or one without a record.
    void GoToZoomLocationWithZeb(IZebObject* zeb) override;
    void GotoBuildMode() override;
    // Queues `callback` for the game thread's next queue flush, after the
    // current frame's work; false when no game-thread queue is installed.
    static bool RunOnGameThread(std::function<void()> callback);
    // The application installs its game-thread queue (null removes it).
    static void SetGameThreadQueue(FutureQueue* queue);

    void SetLocation(const Symbol& location) { m_Location = location; }
    const Symbol& GetLocation() const override { return m_Location; }
    int32_t GetState() const { return m_State; }
    int64_t GetTimeInState() const { return m_TimeInState; }
    int32_t GetPendingState() const { return m_PendingState; }
    int32_t GetStateAfterLoading() const { return m_StateAfterLoading; }
    int32_t GetWorldMode() const { return m_WorldMode; }
    bool IsHouseMode() const override { return m_WorldMode == kWorldHouse; }
    bool IsMapMode() const { return m_WorldMode == kWorldTownMap; }
    bool IsInMainGame() const override { return m_State == kStatePlaying; }
    const SceneRequest& GetNextSceneRequest() const { return m_NextRequest; }
    // Person models still loading in the background; a scene change waits
    // for them.
    virtual int32_t GetBackgroundLoadCount() const { return m_BackgroundLoads; }
    // The person-model loader raises (+1) and lowers (-1) the count; it
    // never falls below 0.
    void ChangeBackgroundZebLoads(int delta) override
    {
        m_BackgroundLoads = m_BackgroundLoads + delta > 0 ? m_BackgroundLoads + delta : 0;
    }
    IGoalKeeper* GetGoalKeeper() override;
    GoalKeeper* GetSceneGoalKeeper() const { return m_GoalKeeper.get(); }
    // Replaces the goal keeper (a test installs one that records); null is
    // ignored, the scene always has a keeper.
    void SetGoalKeeper(std::unique_ptr<GoalKeeper> keeper);
    TownMapRevenue* GetTownMapRevenue() const { return m_TownMapRevenue.get(); }
    int32_t GetTownMapRewardMask() const override;
    // ---- Town-map buildings: their construction alarms (SceneGameTownMapBuildings.cpp) ----
    void CreateWorkplaceAlarm(MapObject* object, float seconds) override;
    void CreateBusinessAlarm(MapObject* object, float seconds) override;
    void CreateHouseAlarm(MapObject* object, float seconds) override;
    void CancelAlarm(const CString& name) override;
    // Every person of the lot, then every placed object that is no person,
    // writes itself into the save.
    void SerializeObjects();
    // Every placed object checks and repairs its state.
    void RepairMapObjectStates();
    BuildMode* GetBuildMode() const override { return m_BuildMode.get(); }

    // ---- frame update and game tick ----------------------------------------
    // The frame: gestures, the loading and pending states, the wait for the
    // back-end's time, then the world, objects, people, clock and tick; the
    // one-second tick hands the people their own ticks at most kWalkPerFrame
    // a frame over a copy of the Zeb map.

    static constexpr int32_t kWalkPerFrame = 8;
    static constexpr int32_t kTickMs = 1000;
    static constexpr int32_t kSeaSicknessMs = 6000;
    // Selection masks: the object-flag bits a pickable object carries.
    static constexpr uint32_t kSelectNone = 0;
    static constexpr uint32_t kSelectSelectable = 2;
    static constexpr uint32_t kSelectMinigameActor = 8192;

    void Update(int32_t ms) override;
    void UpdateMain(int32_t ms);
    void UpdateZebData(int32_t ms);
    void UpdateGameTime(int32_t ms);
    void UpdateGameTick(int32_t ms);
    // The load step after the back-end's time is known: objects reread,
    // people catch up, the clock and one tick run at once.
    virtual void OnSceneLoad();
    // Registers the developer menu's entries of the scene's subsystems; the
    // menu shows none in this build.
    void InitCheatMenu();
    // The world in the playing, build-mode and intro states; any other
    // frame is cleared, so that nothing of an earlier screen stays on it.
    void Render() override;
    // Opens the store page the platform's opened URL names and empties the
    // URL; a URL that names no page is left alone. Returns whether a page
    // opened.
    bool HandleStoreDeepLink();
    // The store page `url` names (the first path found in it), emptying
    // `url`; the empty symbol, `url` untouched, for none.
    static Symbol TakeStoreDeepLink(String& url, bool iPad);

    uint32_t GetSelectionMask() const { return m_SelectionMask; }
    bool IsMinigameActive() const override { return (m_SelectionMask & kSelectMinigameActor) != 0; }
    int32_t GetNavigationCooldown() const { return m_NavigationCooldown; }
    void SetNavigationCooldown(int32_t ms) { m_NavigationCooldown = ms; }
    int32_t GetClockAccumulator() const { return m_Clock.GetAccumulator(); }
    int32_t GetTickAccumulator() const { return m_TickAccumulator; }
    int32_t GetLastFrameTime() const { return m_LastFrameTime; }
    int64_t GetAccumulatedFrameTime() const { return m_AccumulatedFrameTime; }
    bool IsSeaSick() const { return m_Needs.IsSeaSick(); }
    int32_t GetSeaSicknessTimer() const { return m_Needs.GetSeaSicknessTimer(); }
    bool IsZebWalkFinished() const { return m_ZebWalkPos >= m_ZebWalk.size(); }
    int32_t GetZebWalkTickMs() const { return m_ZebWalkTickMs; }
    // The mini-game running on the lot, set by its owner; null for none. A
    // visit's load drops it.
    void SetCurrentMinigame(std::shared_ptr<Minigame> minigame) { m_CurrentMinigame = std::move(minigame); }
    const std::shared_ptr<Minigame>& GetCurrentMinigame() const { return m_CurrentMinigame; }

protected:
    // ---- goals, cots and person models the visit calls on ---------------------
    // The goal keeper, the cots of the lot and the person-model loader as the
    // visit's load and leave reach them; test scenes script them.
    // The goal keeper checks the buy-house-quality goal for the template.
    virtual void CheckBuyHouseQualityGoal(const Symbol& houseTemplate);
    // Every cot forgets that an infant waited for the editor.
    virtual void ResetCotsForNewInfant();

    // Starts background builds of the models of the people who live at the
    // next request's location, within the device's budget of loaded person
    // models (none from the town).
    virtual void StartPreloadingZebModelsForNextHouse();
    // The device's budget of person models kept loaded.
    virtual int32_t GetMaxZebModelsLoaded() const;

    // ---- the neighbours the visit drives --------------------------------------
    // The world, build mode, goals, the people and the placed objects as the
    // visit and the frame drive them; test scenes script them.
    // The town map, with the first (kPrepareFlagFirst) and second
    // (kPrepareFlagSecond) preparation flags.
    virtual void PrepareWorldMacromap(uint32_t flags);
    virtual void PrepareWorldHouse(const Symbol& house);
    virtual void UnloadWorld();
    virtual void UpdateWorld(int32_t ms);
    // The placed objects' one-second tick (people only counted); true when a
    // minigame actor was among them.
    virtual bool TickObjects(int32_t ms);
    // The goal keeper's goals and the timetabler's tick.
    virtual void TickGoals(int32_t ms);
    virtual void UpdateBuildMode(int32_t ms);
    virtual void ActivateBuildMode();
    virtual void SuspendBuildMode();
    // Every active person is deactivated and leaves the lot; the icons go;
    // the other objects and people are stored and removed.
    virtual void StoreAndRemoveScenePeople();
    // Whether an active person of the lot is an adult.
    virtual bool HasActiveAdult() const;
    // Every active person that needs babysitting goes home.
    virtual void SendBabysatChildrenHome();
    // Shows (0) or hides (1) the object icons.
    virtual void ToggleMapObjectIcons(int state);
    // The world's frame; an empty frame without a world.
    virtual void RenderWorld();
    // Opens the currency store on the page.
    virtual void OpenCurrencyStore(const Symbol& page);
    // Whether the accelerometer reports a shake this frame.
    virtual bool DetectShake(int32_t ms);
    // The shake detector, made on the first frame that asks.
    [[gnu::noinline]] AccelerometerGestureDetector& MakeShakeDetector();
    // The home of the player person; the player's own home symbol by
    // default.
    virtual Symbol GetPlayerHome() const;
    // The house that holds the object; empty for none.
    virtual Symbol GetHouseForObject(MapObject* object) const;

    // Drops the camera look-at object unless its flags include `flags`.
    virtual void DropCameraLookAtUnless(uint32_t flags);

    // What a level-up shows besides the reward dialog: the unlocks of the
    // level reached, the HUD's experience bar drawing the eye, and the
    // town-map icons refreshing.
    virtual void ShowUnlockProgressNotification(int32_t level);
    virtual void PlayLevelProgressXPAttention();
    virtual void RefreshTownMapIcons();

    // ---- the Zeb map the game tick walks ------------------------------------
    // The ids of the Zeb map in its order, inactive people included.
    virtual std::vector<Symbol> CopyZebMapIds() const;
    // Whether the Zeb map changed since the last copy; clears the mark.
    virtual bool TakeZebsChanged();
    // The person's own game tick; nothing for an id no longer in the map.
    virtual void UpdateZebGameTick(const Symbol& id, int32_t ms);
    // The needs-check cooldown counts down with the tick.
    virtual void CoolDownNeedsCheck(int32_t ms);
    // Empties the queue of people waiting for a needs check.
    virtual void ClearNeedsCheckQueue();

    std::shared_ptr<SaveGame> GetSceneSaveGame() const { return GetClockSaveGame(); }

private:
    void StartZebWalk(int32_t ms);
    void WalkZebs();
    void UpdateSelectionMask(bool minigameActorSeen);
    // The frame's steps, defined beside Update and taken in its line, so
    // that the steady frame pays no call and register saves for each: the
    // bodies of UpdateMain, UpdateObjects, UpdateZebData and UpdateGameTime,
    // and the sea sickness.
    inline void StepMain(int32_t ms);
    inline void StepObjects(int32_t ms);
    inline void StepZebData(int32_t ms);
    inline void StepGameTime(int32_t ms);
    inline void UpdateSeaSickness(int32_t ms);
    // The engine's save without a hold of its own, for the frame's reads
    // that end before anything they call could replace it; null without one.
    SaveGame* GetFrameSaveGame() const;
    void HandleSaveMarkers(SaveGame& save);
    void ClearFrame();

    int32_t m_State = kStateNone;
    int64_t m_TimeInState = 0;
    // The object model's highlight clock.
    int64_t m_SceneClockMs = 0;
    int32_t m_PendingState = 0;
    uint32_t m_FadeBackMode = kGameModeFaded;
    SceneRequest m_NextRequest;
    int32_t m_StateAfterLoading = 0;
    int32_t m_WorldMode = kWorldHouse;
    int32_t m_TownmapZebCount = 0;
    int32_t m_NavigationCooldown = 0;
    int32_t m_ViewportWidth = 0;
    int32_t m_ViewportHeight = 0;
    int32_t m_LastFrameTime = 0;
    int64_t m_AccumulatedFrameTime = 0;
    int32_t m_TickAccumulator = 0;
    uint32_t m_SelectionMask = kSelectNone;
    int32_t m_BackgroundLoads = 0;
    std::vector<Symbol> m_ZebWalk;
    size_t m_ZebWalkPos = 0;
    int32_t m_ZebWalkTickMs = 0;
    std::unique_ptr<AccelerometerGestureDetector> m_ShakeDetector;
    std::shared_ptr<Minigame> m_CurrentMinigame;
    LayoutDataCache m_LayoutDataCache;
    std::unique_ptr<GoalKeeper> m_GoalKeeper;
    std::unique_ptr<BuildMode> m_BuildMode;
    std::unique_ptr<TownMapRevenue> m_TownMapRevenue;

public:
    void Save() override;

    // ---- game clock (SceneClock) ---------------------------------------------
    // Game minutes since the save's epoch and the calendar on them; the
    // clock component holds the frame time not yet turned into game time.

    static constexpr int32_t kMinutesPerDay = SceneClock::kMinutesPerDay;
    static constexpr int32_t kMinutesPerWeek = SceneClock::kMinutesPerWeek;

    int32_t GetGameTimeAbs() const override { return m_Clock.GetGameTimeAbs(); }
    int32_t GetGameTime() const override { return m_Clock.GetGameTime(); }
    // The world's house id; TOWN before the scene has a world.
    Symbol GetHouseID() const override;
    static int32_t GetGameTime(int32_t t) { return SceneClock::GetGameTime(t); }
    static int32_t GetGameMidnight(int32_t t) { return SceneClock::GetGameMidnight(t); }
    Symbol GetGameDay(int32_t t) const { return m_Clock.GetGameDay(t); }
    bool IsDay() const { return m_Clock.IsDay(); }
    bool IsNight() const { return m_Clock.IsNight(); }
    static bool IsTimeInRange(int32_t t, int32_t start, int32_t end)
    {
        return SceneClock::IsTimeInRange(t, start, end);
    }
    void SetGameTimeAbsFromRealClock() { m_Clock.SetGameTimeAbsFromRealClock(); }
    int32_t GetNextWorkStartTime(const ZebRecord& record) const override { return m_Clock.GetNextWorkStartTime(record); }
    // Advances the game to the next 09:00.
    void SkipToNextMorning() { AdvanceGameTimeCheat(m_Clock.GetUpdateMsToNextMorning()); }
    // Advances the people and the clock by `ms` of game update: each
    // controllable person in the scene, or away at work, catches up the
    // whole seconds and writes its current action; then the clock
    // (SceneGameClock.cpp).
    virtual void AdvanceGameTimeCheat(int32_t ms);

private:
    SceneClock m_Clock { [this] { return GetClockSaveGame(); } };

public:
    // ---- scene camera (SceneCameraDirector) -------------------------------------
    // The game camera the world's camera modes steer: zoom limits by device
    // and mode, look-at and follow of an object through the follow filter,
    // profile changes with their transitions, the town-map intro's animated
    // camera, and the gestures that pan, pinch, twist and pitch it. The
    // virtual operations are the ones test scenes script; the director calls
    // them on the scene.

    using CameraDirector = SceneCameraDirector;
    static constexpr int32_t kCamModeFreeflow = CameraDirector::kCamModeFreeflow;
    static constexpr int32_t kCamModeRemoveFingers = CameraDirector::kCamModeRemoveFingers;
    static constexpr int32_t kGesturePitching = CameraDirector::kGesturePitching;
    static constexpr float kLookAtSeconds = CameraDirector::kLookAtSeconds;
    static constexpr float kLookBackSeconds = CameraDirector::kLookBackSeconds;
    static constexpr int32_t kNavigationCooldownMs = CameraDirector::kNavigationCooldownMs;

    MapObject* GetCameraTarget() const override { return m_Camera.GetCameraTarget(); }
    virtual gamecamera::Frustum GetCameraFrustum() const;
    virtual bool IsPointInCameraFrustum(const Vectormath::Aos::Point3& point) const;
    float GetZoom() const override { return m_Camera.GetZoom(); }
    void SetZoom(float zoom) override { m_Camera.SetZoom(zoom); }
    void SetCameraLookAtPoint(float x, float z) override { m_Camera.SetCameraLookAtPoint(x, z); }
    bool IsBuildModeCameraProfileCurrent() const override { return m_Camera.IsBuildProfileCurrent(); }
    bool GetObjectAtScreenPosition(int32_t x, int32_t y, const PickObjectFilter& skip, const PickWallFilter& skipWall,
                                   const PickObjectHit& onObject) override
    {
        return m_Picking.GetObjectAtScreenPosition(x, y, skip, skipWall, onObject, {}, {});
    }
    float GetCameraMinZoom() const override { return m_Camera.GetCameraMinZoom(); }
    float GetCameraMaxZoom() const override { return m_Camera.GetCameraMaxZoom(); }
    void SetCameraLookAt(MapObject* object) override { m_Camera.SetCameraLookAt(object); }
    virtual MapObject* GetCameraLookAt() const { return m_Camera.GetCameraTarget(); }
    void SetCameraFollow(MapObject* object) override { m_Camera.SetCameraFollow(object); }
    void SetFindMyZebCameraLookat() { m_Camera.SetFindMyZebCameraLookat(); }
    virtual void StartAnimatingCamera(const char* file) { m_Camera.StartAnimatingCamera(file); }
    virtual gamecamera::GameCameraAnimating* GetAnimatingCamera() const { return m_Camera.GetAnimatingCamera(); }
    gamecamera::CameraTransition* GetCameraTransition() override { return &m_Camera.GetCameraBlend(); }
    gamecamera::SlowInSlowOutTransition& GetCameraBlend() { return m_Camera.GetCameraBlend(); }
    const std::shared_ptr<gamecamera::Camera>& GetGameCamera() const { return m_Camera.GetGameCamera(); }
    void ProcessInputCameraNavigation(int32_t code, const GameInputEventArg& arg) override
    {
        m_Camera.ProcessInputCameraNavigation(code, arg);
    }
    virtual bool ContinueIntroCamera() { return m_Camera.ContinueIntroCamera(); }
    virtual bool IsCameraTransitionRunning() const { return m_Camera.IsCameraTransitionRunning(); }
    virtual void FocusCameraOnPosition(const Vectormath::Aos::Point3& position)
    {
        m_Camera.FocusCameraOnPosition(position);
    }
    void SetCameraMode(int32_t mode) { m_Camera.SetCameraMode(mode); }
    int32_t GetGestureMode() const { return m_Camera.GetGestureMode(); }
    SceneCameraDirector& GetCameraDirector() { return m_Camera; }

protected:
    virtual void InitCamera() { m_Camera.InitCamera(); }
    virtual void UpdateCamera(int32_t ms) { m_Camera.UpdateCamera(ms); }
    // What the camera reads of its neighbours; test scenes script them.
    virtual std::string GetCameraFilePath() const { return CameraDirector::kCameraFile; }
    // Whether the device tier uses the larger screens' zoom levels.
    bool UsesLargeScreenZoomLevels() const override;
    // Whether the game layer is changing modes with the fade among them.
    virtual bool IsGameModeFading() const;
    // Whether build mode's catalogue shows a category used zoomed out only;
    // the game layer's build-mode screen is not made yet, so none is.
    virtual bool IsBuildCategoryZoomOutOnly() const { return false; }
    // The event channels of the intro camera's clips (none until a reader
    // of the animation data exists).
    virtual std::shared_ptr<AnimData3D> LoadIntroAnimData(const std::string& path);
    // An event of the intro camera's clip reached in state 151: an intro
    // trigger named by the event.
    virtual void OnIntroCameraEvent(const Symbol& name) { FireIntroTrigger(name.c_str()); }
    void FireIntroEvents(int32_t fromFrame, int32_t toFrame) { m_Camera.FireIntroEvents(fromFrame, toFrame); }

private:
    SceneCameraDirector m_Camera { *this,
                                   { [this] { return GetClockSaveGame(); }, [this] { return GetCameraFilePath(); },
                                     [this] { return UsesLargeScreenZoomLevels(); },
                                     [this] { return IsGameModeFading(); },
                                     [this] { return IsBuildCategoryZoomOutOnly(); },
                                     [this](const std::string& path) { return LoadIntroAnimData(path); },
                                     [this](const Symbol& name) { OnIntroCameraEvent(name); },
                                     [this] { ClearFocusObject(); }, [this] { PointerReset(); },
                                     [this] { return std::make_pair(m_ViewportWidth, m_ViewportHeight); } } };

public:

    // ---- fire and shops ---------------------------------------------------------
    // The lot's fire alarms ring exactly while something burns: they switch
    // on with the first burning object and off with the last. Shop objects
    // and buttons open their shops: the pet shop and the car yard as menus
    // over the running scene, the salon, the costume shop and the character
    // editor in its place behind a loading screen, any other shop in the
    // shop browser. The inventory cheats fill or empty the save's inventory
    // by object type.

    // The notification type closed before the character editor opens.
    static constexpr int32_t kNotificationClosedForEditor = 26;
    // The character editor's mode for restyling a person.
    static constexpr int kMAZRestyleMode = 6;
    static constexpr int kMAZSceneEditMode = 2;

    // The register of burning objects (SceneFireRegister, below).
    void RegisterBurningObject(MapObject* object) { m_FireRegister.Register(object); }
    void UnregisterBurningObject(MapObject* object) { m_FireRegister.Unregister(object); }
    bool AreObjectsBurning() const override { return m_FireRegister.IsAnyBurning(); }
    MapObject* GetClosestBurningObject(const Vectormath::Aos::Point3& point) const
    {
        return m_FireRegister.GetClosest(point);
    }
    // Every fire alarm of the object list plays ANIM_ON, or ANIM_IDLE.
    void ToggleFireAlarms(bool on);

    void OpenShop(MapObject* object);
    void OpenShopHUD(const Symbol& id);
    void OpenShopPetstore();
    void OpenShopCaryard();
    // The salon, costume shop or the player's character editor; the game
    // scene ends for it.
    void OpenEditZebShop(const Symbol& shopId, const CString& telemetryContext);
    // The character editor restyling the person; the game scene ends for it.
    void OpenMAZShop(ZebObject* zeb, const CString& telemetryContext);
    // ---- phase set-up: the shop a person's phase opens ----
    void OpenMAZShop(ZebObject* zeb, const Symbol& context) override { OpenMAZShop(zeb, context.ToCString()); }

    // The developer menu's inventory cheats; each changes only the types its
    // filter lets through.
    void GiveAll();
    void GiveAllItems();
    void GiveAllObjects();
    void GiveAllMeals();
    void GiveAllSeeds();
    void RemoveAll();
    void RemoveAllItems();
    void RemoveAllObjects();
    void RemoveAllMeals();
    void RemoveAllSeeds();

private:
    // Fire: the lot's burning objects; the alarms are the object list's.
    SceneFireRegister m_FireRegister { [this](bool on) { ToggleFireAlarms(on); } };

public:
    // ---- needs (SceneNeeds) and cheats (SceneCheats) ----------------------------
    // Needs refilled for one person or for everybody, the sea-sickness a shake
    // of the device brings on, and the developer cheats on the player's
    // person, relationships and careers.

    // A shake while the sea-sickness timer is above this (within 500 ms of
    // the previous shake) does not make a sea-sick person vomit.
    static constexpr int32_t kSeaSickVomitTimerMs = 5499;

    void MaxMotives(ZebObject* zeb) { SceneNeeds::MaxMotives(zeb); }
    virtual void MaxMotivesForAll() { m_Needs.MaxMotivesForAll(); }
    virtual void StartSeaSicknessAll() { m_Needs.StartSeaSicknessAll(); }

    void StartVomitAll() { m_Cheats.StartVomitAll(); }
    void CheatMotives(int percent) { m_Cheats.CheatMotives(percent); }
    void SetRomance(const Symbol& other, float level) { m_Cheats.SetRomance(other, level); }
    void SetFriendship(const Symbol& other, float level) { m_Cheats.SetFriendship(other, level); }
    float GetRomance(const Symbol& other) const { return m_Cheats.GetRomance(other); }
    float GetFriendship(const Symbol& other) const { return m_Cheats.GetFriendship(other); }
    void ChangeRelationshipState(const Symbol& other, const Symbol& state)
    {
        m_Cheats.ChangeRelationshipState(other, state);
    }
    void SetAllRelationships(const Symbol& state) { m_Cheats.SetAllRelationships(state); }
    void CheatQuitJob() { m_Cheats.CheatQuitJob(); }
    bool CheatCareerPassNextLevelRequirements() { return m_Cheats.CheatCareerPassNextLevelRequirements(); }
    void CheatWorkDay() { m_Cheats.CheatWorkDay(); }
    int GetCareerLevel() const { return m_Cheats.GetCareerLevel(); }
    void SetCareerLevel(int level) { m_Cheats.SetCareerLevel(level); }
    void SetCareer(const Symbol& career, int startTimeOption) { m_Cheats.SetCareer(career, startTimeOption); }
    void CheatGoToWork() { m_Cheats.CheatGoToWork(); }
    void CreateChildZebCheat(const Symbol& age, bool female, const Symbol& otherParent)
    {
        m_Cheats.CreateChildZebCheat(age, female, otherParent);
    }
    void AddAlien() { m_Cheats.AddAlien(); }
    void AutocompleteGoalsUntil(const Symbol& target) { m_Cheats.AutocompleteGoalsUntil(target); }

    // ---- the developer cheat menu ------------------------------------------------
    // InitCheatMenu registers the scene's whole cheat menu with the
    // developer menu (which keeps nothing without the developer switch);
    // the families below fill its submenus when their entries are chosen.
    // Entries reach the scene through its cheat handle, never a plain
    // pointer, and the destructor removes what the scene registered.

    // The scene's own debug settings, which the menu edits.
    struct CheatSettings {
        bool m_SceneEdit = false;
        bool m_ScenePaused = false;
        int m_CrowdSize = 0;
        bool m_AlwaysIgnite = false;
        bool m_LudicrousSpeed = false;
        bool m_SlowSpeed = false;
        bool m_ForceDoll = false;
        bool m_ForceNormalFish = false;
    };
    CheatSettings& GetCheatSettings() { return m_CheatSettings; }
    bool TakeCheatForceDoll() override { return std::exchange(m_CheatSettings.m_ForceDoll, false); }
    const CheatSettings& GetCheatSettings() const { return m_CheatSettings; }
    // Empty once the scene is gone.
    std::weak_ptr<SceneGame* const> GetCheatHandle() const { return m_CheatHandle; }

    // People.
    void RefreshNPCCheats();
    void ClearNPCCheats();
    void AddRelationshipCheats(const Symbol& id, const CString& prefix);
    void AddTraitCheats(const Symbol& id, const CString& prefix);
    void AddMotiveCheats(const Symbol& id, const CString& prefix);
    void AddCareerCheats(const Symbol& id, const CString& prefix);
    // Goals and tutorials.
    void AddGoalCheats();
    void AutocompleteGoal();
    void FinishTutorial();
    void DebugMaxOutAndSkipTutorial();
    void DebugAdjustPlayerXP(int amount);
    // Houses and the town.
    void AddHouseTemplateCheats();
    void AddHouseTemplate();
    void ModifyHouseTemplate(const Symbol& id);
    void DebugGotoHouse(const Symbol& id);
    void DuplicatePlayerHouse();
    void AddAllBusinesses();
    void CheatDemolishAllHouses();
    void CheatFinishConstructionAllHouses();
    void CheatMoveInNPCAllHouses();
    void CheatBeginConstructionAllHouses();
    void AddAllZebs();
    void DebugAdjustTownValue(int amount);
    // Unlocks and trophies.
    void DebugAddUnlocks();
    void DebugAddHouseTemplateUnlocks();
    void GiveAllTrophies();
    // The view.
    void ReloadCamera();
    void DebugSpamSpeechBubbles();
    // The single debug actions and the dialog previews are declared with
    // the developer previews below.
    // The allocation report by context and name on the info channel.
    void ReportSummary(int fields);

private:
    // Removes what InitCheatMenu registered, unless another scene
    // registered since.
    void RemoveCheatMenu();

    CheatSettings m_CheatSettings;
    // What InitCheatMenu registered, for RemoveCheatMenu.
    std::vector<CString> m_CheatMenuPaths;
    // Shared with nobody: entries hold it weakly.
    std::shared_ptr<SceneGame* const> m_CheatHandle { std::make_shared<SceneGame* const>(this) };

private:
    // Needs: the motives refilled and the sea-sickness with its timer, which
    // the frame advances; a shake reaches the people through
    // StartSeaSicknessAll.
    SceneNeeds m_Needs { m_Zebs, [this]() { return GetEngine(); }, [this]() { StartSeaSicknessAll(); } };
    // Cheats: the developer cheats' steps.
    SceneCheats m_Cheats { *this, [this]() { return GetSceneSaveGame(); } };

protected:
    // The application's loading screen becomes `screen`; nothing without an
    // application.
    virtual void SetApplicationLoadingLayer(const std::shared_ptr<LoadingScreenLayer>& screen);

public:
    // ---- people of the scene ------------------------------------------------
    // Every living person of the save has a live object from the scene's
    // load on, whether or not it stands in the lot shown; the people in the
    // lot are the active ones. Activations made while the update pass walks
    // the active people, removals and background additions wait for the end
    // of the pass. The maps walk in the order their ids were first entered.

    using ZebRegistry = SceneZebRegistry<ZebObject, qf::Ref<ZebObject>>;

    // Makes the person's live object from its record and stores it under
    // the record's id, replacing (and releasing) an object of that id.
    ZebObject* InitZeb(std::shared_ptr<ZebRecord> record) override;
    // The live objects of every living person of the save, in the save's
    // order; nothing when the Zeb map already holds people.
    void InitZebs();
    // Enters the person into the lot under its record's id, or holds it
    // back until the end of a running update pass.
    void AddToActiveZebs(ZebObject* zeb);
    void FlagZebForRemoval(ZebObject* zeb) override;
    // Drops every occurrence of the person from the removal list.
    void UnflagZebForRemoval(ZebObject* zeb) override;
    void FlagZebForBackgroundAddition(ZebObject* zeb) override;
    // Run after every update pass, in this order.
    void RemoveFlaggedZebs();
    void AddFlaggedZebsInBackground();
    // Removes the person for good: dead in its record, hidden, out of its
    // room, and out of the lot at the end of the pass.
    void KillZeb(ZebObject* zeb);
    void RemoveEventActor() override;
    // Stores and removes every object and person but the player's person.
    void RemoveObjectAllNonPlayer();
    ZebWorld* GetZebWorld() const override { return m_ZebWorld.get(); }
    std::optional<int32_t> GetViewedFloor() const override;
    int32_t GetViewedTopFloor() const override;
    void ViewFloorAbove() override;
    void ViewFloorBelow() override;
    void SetViewedFloor(int32_t storey) override;
    bool ViewedHouseHasRooms() const override;
    bool IsBuildModeActive() const override;
    // The world's render pass visits the objects in update order.
    void VisitMapObjects(const std::function<void(MapObject&)>& visit) const override
    {
        m_Objects.FindFirst([&visit](MapObject* object) {
            if (object)
                visit(*object);
            return false;
        });
    }
    IconLayer* GetIconLayer() const override { return GetSceneIconLayer(); }
    // ---- The letterbox's reward shown on the town map ----
    // The game layer's town-map icons, or null without a game layer.
    IconLayer* GetTownMapIconLayer() const override;
    // The object model's highlight clock: every frame's time, whatever the state.
    int64_t GetSceneClockMs() const override { return m_SceneClockMs; }
    void SetZebWorld(std::shared_ptr<ZebWorld> world) { m_ZebWorld = std::move(world); }

    ZebObject* GetZeb(const Symbol& id) const override { return m_Zebs.Get(id); }
    ZebObject* FindActiveZeb(const Symbol& id) const { return m_Zebs.FindActive(id); }
    ZebObject* FindZebByType(const Symbol& type) const override;
    ZebObject* FindActiveZebByType(const Symbol& type) const override;
    // Active people on the tile, storey included.
    std::vector<ZebObject*> GetZebsAt(const Tile& tile) const;
    bool IsZebAt(const Vectormath::Aos::Point3& point, const ZebObject* except) const override;
    std::vector<ZebObject*> FindActiveZebsInteractingWith(const MapObject* object) const;
    ZebObject* FindActiveZebWithAction(const Symbol& kind) const;
    ZebObject* FindActiveZebWithShellAction(const Symbol& id) const;
    int32_t GetActiveZebCountWithAction(const Symbol& kind) const override;
    // The placed object with the id when it is a child; the first object
    // with the id decides.
    MapObject* FindChildZeb(const Symbol& id) const override;
    // Asked by an idle person before its autonomy runs; true grants the
    // needs check.
    bool CanCheckNeedsNow(ZebObject* zeb);
    const ZebRegistry& GetZebRegistry() const { return m_Zebs; }

    // ---- the person-model loader's scene ------------------------------------
    // The loader finds a person by id, has its models built and hands it
    // back to be placed; the scene registers itself for its loader while it
    // runs (from Start until End).

    bool IsTownMapView() const override { return IsMapMode(); }
    // What the world's camera reads of the game layer host.
    std::string GetNextZoomMapID() const override;
    int32_t GetGameLayerWidth() const override;
    int32_t GetGameLayerHeight() const override;

    // World preparation reads the scene's state (the town-map introduction).
    int32_t GetSceneState() const override { return GetState(); }
    ISceneGame* GetSceneGame() override { return this; }
    MapObject* FindZebToLoad(const Symbol& id) override;
    void BuildZebModels(MapObject& zeb) override;
    void PlaceLoadedZeb(MapObject& zeb, const Vectormath::Aos::Point3& position, int facing,
                        MapObject* support) override;
    bool FindWalkableSpotInRoomOf(const MapObject& object, MapObject& zeb, Vectormath::Aos::Point3& out) override;
    // A loaded person whose saved state is valid here: listed, restored and
    // made active (never on the town map).
    void RestoreLoadedZeb(MapObject& zeb) override;
    // The placed objects' fire reaches the burning register.
    void AddBurningObject(MapObject& object) override { RegisterBurningObject(&object); }
    void RemoveBurningObject(MapObject& object) override { UnregisterBurningObject(&object); }
    const std::vector<MapObject*>& GetBurningObjects() const { return m_FireRegister.GetObjects(); }
    // The placed objects' life cycle and timers reach the scene's people,
    // the pee cleaners and the baby alarm (for the current location).
    void KillZebWithID(const Symbol& id) override;
    std::vector<IZebObject*> GetActiveZebObjects() const override;
    void CreateBabyAlarm(MapObject* object, const TimeValue& delay) override;
    void CancelBabyAlarmFor(MapObject* object) override;
    // ---- queue: a person's action alarms ----
    void CreateWakeupAlarm(ZebObject* zeb, float seconds) override;
    void CreateBakingAlarm(ZebObject* zeb, const Symbol& messageId, float seconds) override;
    void CreateGardeningAlarm(ZebObject* zeb, const Symbol& messageId, float seconds) override;
    void CancelActionAlarmFor(ZebObject* zeb) override;

    // The save's people, looked up in the Zeb map, whose map location is the
    // house; appended to `out` in the save's order.
    void GetZebsToLoadForHouse(const Symbol& house, std::vector<ZebObject*>& out) const;
    // The save's people whose models are loading or loaded.
    int32_t GetNumberOfZebModelsLoadingOrLoaded() const;

    // ---- placed objects -------------------------------------------------------
    // Everything placed in the lot or on the town map, people in the lot
    // included, in the order it was added. The update pass walks a copy
    // (the tick list), so objects may add and remove objects from their own
    // update: a removed object is still visited by the running pass, an
    // added one waits for the next.

    using ObjectList = SceneObjectList<qf::Ref<MapObject>>;

    void AddObject(MapObject* object, bool applyFootprint);
    void RemoveObject(MapObject* object) override;
    void RemoveObjectAll();
    // The active people, the people who arrived during their pass, then
    // every other object; then the deferred removals and additions.
    void UpdateObjects(int32_t ms);

    // The new object, or null (an unknown or abstract type). A person type
    // makes nothing: it places the existing person of that id (and, on the
    // town map, only returns it).
    MapObject* CreateObject(const Symbol& type, const Vectormath::Aos::Point3& position, int32_t facing, Symbol id,
                            ObjectRecord record, bool applyFootprint);
    MapObject* CreateObjectOnWorldTile(const Symbol& type, const Tile& tile, int32_t facing, Symbol id,
                                       ObjectRecord record, bool applyFootprint) override;
    MapObject* CreateObjectInRoom(const Symbol& type, const std::shared_ptr<Room>& room, Symbol id, ObjectRecord record);

    // Queries walk the list in order; "first" is the earliest added.
    MapObject* FindFirstObjectOfType(const Symbol& type) const override;
    // Appends; `out` is not cleared.
    void FindObjectsByType(const Symbol& type, std::vector<MapObject*>& out) const override;
    MapObject* FindOccupableObjectOfType(const Symbol& type) const;
    // Smallest 3-D squared distance; the first on a tie.
    MapObject* FindObjectByTypeNearest(const Symbol& type, const Vectormath::Aos::Point3& point,
                                       bool occupableOnly) const;
    // Smallest x/z Manhattan distance; the first on a tie.
    MapObject* FindObjectByParentTypeNearest(const Symbol& type, const Vectormath::Aos::Point3& point,
                                             bool unused) const override;
    // Clears `out` first.
    void GetObjectsAt(const Tile& tile, std::vector<MapObject*>& out, bool withModelOnly) const;
    MapObject* GetObjectAt(const Tile& tile, bool withModelOnly) const override;
    // With `preferPickedUp`: the object build mode carries when one covers
    // the tile, else the last one that does.
    MapObject* GetObjectAtByType(const Symbol& type, const Tile& tile, bool preferPickedUp) const override;
    bool IsObjectAt(const Symbol& type, const Vectormath::Aos::Point3& point, bool byFootprint) const override;
    MapObject* FindObjectWithFlagsAt(const Tile& tile, uint32_t flags) const override;
    // Clears `out` first.
    void GetObjectsWithFlagsAt(const Tile& tile, uint32_t objectFlags, int32_t footprintFlags,
                               std::vector<MapObject*>& out, bool withModelOnly) const override;
    // The placed objects first, then the people of the Zeb map.
    MapObject* FindObjectBySaveID(int32_t saveId, bool unused) const override;
    MapObject* FindClosestObjectWithAction(const Vectormath::Aos::Point3& point, const Symbol& kind) const override;
    // Whether an occupant of the house is a toddler or an infant; occupants
    // without a live object are skipped.
    bool HouseContainsChildren(const Symbol& houseId) const;

    void SetMapObjectsVolume(float volume) override;
    void RefreshConsumableContainers() override;
    void RefreshCotIconVisibility() override;
    void InvalidatePathfinding() override;

    // The looks of a pet or minigame actor from its type's "description"
    // data; an empty age is a dog's, an empty right eye takes the left one.
    MAZDescription GetMAZDescriptionFromType(const Symbol& type) const;
    bool GetMAZDescriptionOfType(const Symbol& type, MAZDescription& out) const override
    {
        out = GetMAZDescriptionFromType(type);
        return true;
    }
    bool GetCameraFrame(Vectormath::Aos::Point3& position, Vectormath::Aos::Vector3& thirdAxis) const override;

    const ObjectList& GetObjectList() const { return m_Objects; }
    // The positions of the people (ZebObjects) in the object list, in order.
    const std::vector<uint32_t>& GetPlacedPeoplePositions() const;
    uint32_t GetObjectChangeCounter() const override { return m_Objects.GetChangeCounter(); }
    void RaiseObjectChangeCounter() override { m_Objects.RaiseChangeCounter(); }

    // The layer of the object and busy icons: the game layer's, unless a
    // test set its own.
    void SetIconLayer(IconLayer* layer) { m_IconLayer = layer; }
    IconLayer* GetSceneIconLayer() const;

    // ---- placing people ---------------------------------------------------------
    // A person entering the lot shown needs a spot: an infant a free cot, a
    // toddler a parent, the player's person the front door, a human visitor a
    // free visitor marker, anyone the first room, else a random town object.

    // How SpawnZebIfInCurrentScene builds the person's model.
    enum ZebSpawnThread : int { kSpawnOnCallingThread = 0, kSpawnInBackground = 1 };

    // Places the person by the search of its kind; nothing for an id without
    // a person or one already in the lot (its actions then stay queued).
    void SpawnZeb(const Symbol& id) override;
    // Puts a saved person back where its save left it when that save is
    // valid for the house shown, else spawns it; nothing on the town map.
    void RestoreZeb(const Symbol& id) override;
    // Places the person at the town object through the model loader when its
    // map location is the house shown and it is not yet in the scene.
    void SpawnZebIfInCurrentScene(ZebObject* zeb, int thread) override;
    // Brings the person to the lot shown by an exit and hands it control
    // once placed; without an exit it is spawned and control stays.
    void CallOver(const Symbol& id);
    // The person when its load onto the free chair was requested, else null.
    ZebObject* TrySpawnZebOnChair(ZebObject* zeb, MapObject* chair);
    // The person placed at the object's first walkable, free interest point;
    // null when none qualifies.
    MapObject* TrySpawnZebOnObject(ZebObject* zeb, MapObject* object);
    // No active person stands on the tile.
    bool IsTileFreeOfZebs(const Tile& tile) const { return GetZebsAt(tile).empty(); }

    // ---- player (ScenePlayer) ---------------------------------------------------
    // One person of the household is the player's: the save names it, the
    // player component caches its live object. Control passes only through
    // SetPlayer, at once or, for a person in another lot, after the scene
    // change; the scene tells its UI when the player changed.

    ZebObject* GetPlayerZebObject() const override { return m_Player.GetPlayerZebObject(); }
    // ---- What the town's roads and cars ask (town roads) ----
    int32_t GetTownmapZebCount() const override { return m_TownmapZebCount; }
    std::vector<DrivingZeb> GetZebsWithAction(const Symbol& action) const override;
    IZebObject* GetPlayerZeb() const override;
    // The info panel's relationship entry opens the person's menu as a tap does.
    void ShowContextMenu(IZebObject* zeb) override;
    std::shared_ptr<ZebRecord> GetPlayerZebRecord() const { return m_Player.GetPlayerZebRecord(); }
    void SetPlayer(const Symbol& id) override
    {
        if (m_Player.SetPlayer(id))
            SendZebChangedEvent();
    }
    virtual void SwitchPlayer(const Symbol& id, bool playSound)
    {
        if (m_Player.SwitchPlayer(id, playSound))
            SendZebChangedEvent();
    }
    void MakeActiveZebPlayer() override { m_Player.MakeActiveZebPlayer(); }
    int32_t GetActiveControllableZebCount() const override { return m_Player.GetActiveControllableZebCount(); }
    // Only people (ZebObjects) with the ObjectZeb flag can be: picking asks
    // it of the people alone, and reads the flag first.
    virtual bool IsZebSelectable(MapObject* object) const { return m_Player.IsZebSelectable(object); }
    void NameSelectedZeb(ZebRecord* record) { m_Player.NameSelectedZeb(record); }
    const Symbol& GetPendingPlayerId() const { return m_Player.GetPendingPlayerId(); }

protected:
    void ApplyPendingPlayer() { m_Player.ApplyPendingPlayer(); }
    // Tells every game UI layer that the player's person changed.
    virtual void SendZebChangedEvent();

private:
    ScenePlayer m_Player { *this, [this] { return GetClockSaveGame(); } };

public:
    // ---- seats and spots (SceneSpots) -------------------------------------------
    // The searches an action phase runs for a place: a seat (at a dining table
    // or before a TV), a floor tile before a TV, a tile to dance to a radio.

    bool IsValidSitObject(const ZebObject* zeb, MapObject* object, bool needTable, const Symbol& seatType,
                          const Symbol& tableType) const
    {
        return m_Spots.IsValidSitObject(zeb, object, needTable, seatType, tableType);
    }
    MapObject* FindSitObject(const ZebObject* zeb, bool needTable, const Symbol& seatType,
                             const Symbol& tableType) const override
    {
        return m_Spots.FindSitObject(zeb, needTable, seatType, tableType);
    }
    MapObject* FindSitObjectClosest(const ZebObject* zeb, const Vectormath::Aos::Point3& point, bool needTable,
                                    const Symbol& seatType, const Symbol& tableType) const override
    {
        return m_Spots.FindSitObjectClosest(zeb, point, needTable, seatType, tableType);
    }
    MapObject* FindSitObjectTV(const ZebObject* zeb, const MapObject* tv) const override
    {
        return m_Spots.FindSitObjectTV(zeb, tv);
    }
    bool FindSitFloorTV(ZebObject* zeb, MapObject* tv, Tile& out) const override
    {
        return m_Spots.FindSitFloorTV(zeb, tv, out);
    }
    bool FindRandomDancePosInRoom(ZebObject* zeb, MapObject* radio, Tile& out) const override
    {
        return m_Spots.FindRandomDancePosInRoom(zeb, radio, out);
    }
    bool ChairHasDinnerTable(MapObject* seat, const Symbol& tableType) const
    {
        return m_Spots.ChairHasDinnerTable(seat, tableType);
    }
    bool GetChairDinnerBenchtop(MapObject* seat, Tile& out) const override
    {
        return m_Spots.GetChairDinnerBenchtop(seat, out);
    }
    virtual bool DancefloorContainsZebs(const ZebObject* a, const ZebObject* b) const
    {
        return m_Spots.DancefloorContainsZebs(a, b);
    }
    virtual MapObject* FindRandomObjectByType(const Symbol& type) { return m_Spots.FindRandomObjectByType(type); }
    static constexpr int kMaxRandomObjects = SceneSpots::kMaxRandomObjects;

private:
    // Seats and spots: the searches over the placed objects.
    SceneSpots m_Spots { m_Objects };

public:
    // ---- new household members and pets (SceneHousehold) ---------------------
    // An adult moves into a house in two stages (the game UI switches first,
    // then the person is made; the save waits until the appearance editor
    // closes), a baby is made in a cot, pets are bought, and a goal can hand
    // out a free dog. Each makes a save record and the person's live object.

    // The HUD parts hidden while the appearance editor is open.
    static constexpr unsigned kHUDHiddenForEditor = 512;
    // The appearance editor's randomise options for a new adult and a baby.
    static constexpr int kRandomiseNewAdult = 1;
    static constexpr int kRandomiseNewBaby = 2;
    // The highest unlock level of a dog a goal hands out.
    static constexpr int32_t kRandomDogMaxLevel = 2;

    void CreateNewZeb(MapObject* house, int zebcoins, int lifestylePoints) override
    {
        m_Household.CreateNewZeb(house, zebcoins, lifestylePoints);
    }
    Symbol MoveInNPC(MapObject* house, bool withEditor, int zebcoins, int lifestylePoints)
    {
        return m_Household.MoveInNPC(house, withEditor, zebcoins, lifestylePoints);
    }
    void CreateChildZeb(MapObject* cot) { m_Household.CreateChildZeb(cot); }
    ZebObject* AddCat(Symbol home, const Symbol& catType) override
    {
        return m_Household.AddCat(std::move(home), catType);
    }
    ZebObject* AddDog(Symbol home, const Symbol& dogType) override
    {
        return m_Household.AddDog(std::move(home), dogType);
    }
    void AddDogRandom() override { m_Household.AddDogRandom(); }

private:
    // New household members and pets: the steps behind the operations above.
    SceneHousehold m_Household { *this, [this]() { return GetSceneSaveGame(); },
                                 [this](MapObject* object) { return GetHouseForObject(object); },
                                 [this]() { return GetEngine(); } };

public:
    // ---- tap to action (SceneTapAction) -----------------------------------------
    // A finger on the scene: gestures go by scene state to the tap handling,
    // the camera or build mode; a tap picks a person, an object, a wall or a
    // floor tile (picking, below) and ends in a walk, the pool menu, revenue,
    // a switch of the player or the object's circular context menu. Run-loop
    // thread only.

    void ProcessInput(int32_t code, const GameInputEventArg& arg) override
    {
        Scene::ProcessInput(code, arg);
        m_Tap.ProcessInput(code, arg);
    }
    void ProcessInputForMapObject(MapObject* object) { m_Tap.ProcessInputForMapObject(object); }
    // Opens the prepared context menu for the object (a placed object or a
    // person; null for a spot).
    void InitContextMenuLayer(IMapObject* object) override;
    MapObject* GetContextMenuObject() const { return m_Tap.GetContextMenuObject(); }
    bool IsContextMenuOpen() const { return m_Tap.IsContextMenuOpen(); }
    ContextMenuLayer* GetContextMenuLayer() { return m_Tap.GetContextMenuLayer(); }
    // ---- What the placed object's context menu asks of the scene ----
    ContextMenuLayer* GetSceneContextMenuLayer() override { return GetContextMenuLayer(); }
    bool HoldsObject(const MapObject* object) const override;
    void ShowQuitJobFor(IZebObject* zeb) override;
    void QueueOnGameThread(std::function<void()> work) override { RunOnGameThread(std::move(work)); }
    // Installs the menus the context-menu factory opens for placed objects.
    static void InstallContextMenuBuilders();
    void AttemptToSwitchToPlayerWithAvailableActions(MapObject* object)
    {
        m_Tap.AttemptToSwitchToPlayerWithAvailableActions(object);
    }

protected:
    virtual MapObject* GetFocusObject() const { return m_Tap.GetFocusObject(); }
    virtual void ClearFocusObject() { m_Tap.SetFocusObject(nullptr); }

private:
    SceneTapAction m_Tap { *this, { [this] { return GetClockSaveGame(); }, [this] { ClearFocusObject(); } } };

public:
    // ---- picking (ScenePicking) ------------------------------------------------
    // What lies under a finger: people, objects, walls and floor tiles along
    // the picking ray, or the town map's houses, rectangles and hotspots.

    using WallPointer = ScenePicking::WallPointer;
    static constexpr int kWallAppearanceShown = ScenePicking::kWallAppearanceShown;

    MapObject* FindObjectAtScreen(int32_t x, int32_t y, Tile& tile) { return m_Picking.FindObjectAtScreen(x, y, tile); }
    WallPointer FindWall(const ScenePicking::WallFilter& skipWall, CameraRay& ray, Tile& tile, bool flag) override
    {
        return m_Picking.FindWall(skipWall, ray, tile, flag);
    }
    Tile ClipToFloor(CameraRay& ray) { return m_Picking.ClipToFloor(ray); }
    MapObject* FindObjectAtScreenByHotspot(int32_t x, int32_t y) { return m_Picking.FindObjectAtScreenByHotspot(x, y); }
    bool IsObjectSelectable(MapObject* object) const { return m_Picking.IsObjectSelectable(object); }
    static bool FilterHiddenWalls(const WallPointer& wall) { return ScenePicking::FilterHiddenWalls(wall); }
    ScenePicking& GetPicking() { return m_Picking; }

private:
    ScenePicking m_Picking { *this };

protected:
    // ---- what the registries call on -----------------------------------------
    // Makes the live object of a person; a test scene scripts its own.
    virtual qf::Ref<ZebObject> NewZebObject(std::shared_ptr<ZebRecord> record);
    // Tells the HUD to refresh (its people changed); empty until the HUD's
    // people panel is built.
    virtual void SendHUDRefresh() {}
    // Whether the object type of `object` has an action of the kind.
    virtual bool ObjectHasActionOfKind(const MapObject* object, const Symbol& kind) const;

public:
    // The class CreateObject makes for a type that is no person: the town
    // map's cars (by parent type), traffic lights and trigger volumes (by
    // type), else a plain object when the type's flags have Object, else
    // none.
    enum class CreatedObjectClass { None, Plain, TownCar, TrafficLight, TriggerVolume };
    static CreatedObjectClass ChooseObjectClass(const Symbol& type, const Symbol& parent, uint32_t flags);

protected:
    virtual qf::Ref<MapObject> NewObjectOfClass(CreatedObjectClass kind, const Symbol& type);
    // Whether the world shows the town map (where people are not placed).
    bool IsTownMapShown() const;
    // Adds the person to the object list and starts it at the point on the
    // support, in the lot; its models are built first when asked.
    void PlaceZeb(ZebObject& zeb, const Vectormath::Aos::Point3& position, int32_t facing, MapObject* support,
                  bool buildModels);

private:
    std::shared_ptr<SaveGame> GetClockSaveGame() const;

public:
    // ---- scene events (SceneEvents) ---------------------------------------------
    // Events offered to the people around and completed for the goals, the
    // rewards the relationship and town-value tables pay out, the goal
    // presentation, photo goals, and the checks of every game tick.

    void AdvertiseEvent(const Symbol& event, ZebObject* source, MapObject* target, int radius) override
    {
        m_Events.AdvertiseEvent(event, source, target, radius);
    }
    virtual void CompleteEvent(const Symbol& event) { CompleteEvent(event, nullptr); }
    void CompleteEvent(const Symbol& event, ZebObject* zeb) override { m_Events.CompleteEvent(event, zeb); }
    void WatchedConditionalEvent(const Symbol& type, const Symbol& object) override
    {
        m_Events.WatchedConditionalEvent(type, object);
    }
    void WatchedEvent(const Symbol& event) override { m_Events.WatchedEvent(event); }
    void OnRelationshipRewardReceived(const Symbol& state, const ZebObject* a, const ZebObject* b)
    {
        m_Events.OnRelationshipRewardReceived(state, a, b);
    }
    void OnTownValueRewardReceived(int newTownValue, const TownValueReward& reward) override
    {
        m_Events.OnTownValueRewardReceived(newTownValue, reward);
    }
    void ShowGoalCompleted(ZebObject* zeb, const Goal* goal) override { m_Events.ShowGoalCompleted(zeb, goal); }
    void CheckPhotoGoalComplete() override { m_Events.CheckPhotoGoalComplete(); }
    virtual void CheckForBuildingCompletion() { m_Events.CheckForBuildingCompletion(); }
    virtual void CheckForGotoWorkMessages() { m_Events.CheckForGotoWorkMessages(); }
    virtual void CheckChallengeDialogTrigger() { m_Events.CheckChallengeDialogTrigger(); }
    bool IsPlayerAtHome() const override { return m_Events.IsPlayerAtHome(); }
    bool IsPlayerAtCommunityLot() const override { return m_Events.IsPlayerAtCommunityLot(); }

private:
    // Scene events: the steps behind the operations above.
    SceneEvents m_Events { *this, { [this]() { return GetSceneSaveGame(); }, [this]() { return GetEngine(); },
                                    [this]() { return GetNotificationDirector(); },
                                    [this]() { return GetHelpManager(); } } };

public:
    // ---- work and careers (SceneWork) ----------------------------------------
    // Whether a person may leave for work now, sending it, the building where
    // a career is worked, quitting, and the end-of-work-day box.

    bool CheckGoToWorkConditions(ZebObject* zeb) override { return m_Work.CheckGoToWorkConditions(zeb); }
    void GotoWork(ZebObject* zeb) override { m_Work.GotoWork(zeb); }
    MapObject* FindCareerRabbitHole(const Career* career) override { return m_Work.FindCareerRabbitHole(career); }
    void ShowQuitJob(ZebObject* zeb) override { m_Work.ShowQuitJob(zeb); }
    void QuitJobYes(ZebObject* zeb) { m_Work.QuitJobYes(zeb); }
    String CreateQuitMessage(const ZebObject* zeb, const Symbol& textId) const
    {
        return m_Work.CreateQuitMessage(zeb, textId);
    }
    void PostPayMessageBox(ZebObject* zeb, int pay, int xp) override { m_Work.PostPayMessageBox(zeb, pay, xp); }

private:
    // Work and careers: the steps behind the operations above.
    SceneWork m_Work { *this, [this](MapObject* object) { return GetHouseForObject(object); } };

public:
    // ---- resume and intro (SceneResume) ----------------------------------------
    // The catch-up of the people with the real time that passed, the resume
    // greeting, and the town-map intro of a new game.

    static constexpr int kMaxCatchUpPasses = SceneResume::kMaxCatchUpPasses;

    virtual void RestoreRealTimeActionStateOnAllActiveZebs() { m_Resume.RestoreRealTimeActionStateOnAllActiveZebs(); }
    virtual void OnAppResume() { m_Resume.OnAppResume(); }
    // Whether the welcome-back dialog was queued.
    bool TryShowWelcomeBack() { return m_Resume.TryShowWelcomeBack(); }
    virtual void StartTownmapIntro() { m_Resume.StartTownmapIntro(); }
    void FireIntroTrigger(const std::string& text) { m_Resume.FireIntroTrigger(text); }
    // The scene leaves the intro state after loading, then the intro ends.
    virtual void EndTownmapIntro()
    {
        m_StateAfterLoading = 0;
        m_Resume.EndTownmapIntro();
    }

protected:
    // The application's notification director and tutorial help; null
    // without an application.
    virtual NotificationDirector* GetNotificationDirector() const;
    virtual HelpManager* GetHelpManager() const;
    // The resume interstitial: true when it has an ad ready, which is then
    // shown unless already showing. The ad views report no ad held ready
    // yet, so the greeting is shown.
    virtual bool ShowResumeInterstitial() { return false; }

private:
    SceneResume m_Resume { *this,
                           { GetEngine(), [this] { return GetClockSaveGame(); },
                             [this] { return GetNotificationDirector(); },
                             [this] { return ShowResumeInterstitial(); } } };

public:
    // ---- service and minigame actors (SceneActors) ----------------------------
    // People that objects and hobbies need rather than the household: pee and
    // pool cleaners, the fishing hobby's dummy fish, dolls and ghosts.

    // Pool cleaners standing in pools that the one-time repair keeps.
    static constexpr int kMaxPoolCleanersKept = 15;

    virtual ZebObject* AddHobbyMinigameZeb(const Symbol& type, const Symbol& reuseType, const char* idPattern)
    {
        return m_Actors.AddHobbyMinigameZeb(type, reuseType, idPattern);
    }
    void AddPeeCleaner(MapObject* object, const Vectormath::Aos::Point3& point, int facing) override
    {
        m_Actors.AddPeeCleaner(object, point, facing);
    }
    ZebObject* AddPoolCleaner(const Vectormath::Aos::Point3& point, int facing) override
    {
        return m_Actors.AddPoolCleaner(point, facing);
    }
    virtual void DeleteExcessivePoolCleaners() { m_Actors.DeleteExcessivePoolCleaners(); }
    virtual void TeleportPoolCleanersToPools() { m_Actors.TeleportPoolCleanersToPools(); }
    ZebObject* AddDummyFish(ZebObject* person, const Symbol& fishType)
    {
        return m_Actors.AddDummyFish(person, fishType);
    }
    ZebObject* AddDoll(ZebObject* person, const Symbol& dollType) { return m_Actors.AddDoll(person, dollType); }
    ZebObject* AddGhost(ZebObject* person, const Symbol& ghostType) { return m_Actors.AddGhost(person, ghostType); }
    MapObject* FindRandomObjectForGhostHunt(ZebObject* hunter) override
    {
        return m_Actors.FindRandomObjectForGhostHunt(hunter);
    }

private:
    // Service and minigame actors: the steps behind the operations above. A
    // resurrection replaces an entry of the Zeb map.
    SceneActors m_Actors { *this, m_Zebs, [this]() { return GetClockSaveGame(); }, [this]() { return GetEngine(); } };

    Symbol m_Location;
    std::atomic<bool> m_Started { false };
    std::shared_ptr<BackgroundLayer> m_EmptyFrame;

    // ---- people and placed objects ----
    ZebRegistry m_Zebs;
    ObjectList m_Objects;
    std::shared_ptr<ZebWorld> m_ZebWorld;
    IconLayer* m_IconLayer = nullptr;

    // ---- The atmosphere layer ----
public:
    // The layer that draws the scene's atmosphere objects over the world;
    // made with the scene and released with it. The game layer places it.
    const std::shared_ptr<AtmosphereLayer>& GetAtmosphereLayer() const { return m_AtmosphereLayer; }

private:
    std::shared_ptr<AtmosphereLayer> m_AtmosphereLayer;

    // ---- The developer test houses' driver ----
public:
    // The world installs it while preparing a lot; null removes it.
    void SetLocationAI(const std::shared_ptr<LocationAI>& ai) override { m_LocationAI = ai; }
    const std::shared_ptr<LocationAI>& GetLocationAI() const { return m_LocationAI; }
    bool SpawnLocationZebs() override;

private:
    std::shared_ptr<LocationAI> m_LocationAI;

    // ---- appearance, bartending and mini-games ----
public:
    // The character editor runs behind a loading screen in the editor's
    // scene.
    void ShowAppearanceEditor(const std::shared_ptr<MAZLayer>& editor) override;
    // ---- end appearance, bartending and mini-games ----

    // ---- careers and work ----
public:
    // A person's work notifications (SceneGameCareer.cpp).
    void CreateStartWorkAlarm(ZebObject* zeb, float seconds) override;
    void CancelWorkAlarm(ZebObject* zeb) override;
    // ---- end careers and work ----

    // ---- the world-anchored widgets' view of the scene ----
public:
    // Installed from the visit's start to its end.
    const SceneWorldspace& GetWorldspace() const { return m_Worldspace; }

private:
    // Asks the notification director, which the scene keeps to itself.
    friend class SceneWorldspace;
    // Taps on the town map wait while a game-mode fade runs.
    friend class SceneTownMapIcons;
    SceneWorldspace m_Worldspace { *this };
    SceneTownMapIcons m_TownMapIcons { *this };
    // ---- end the world-anchored widgets' view ----

    // ---- developer previews and single debug actions (DebugUIPreviews.cpp) ----
    // Dialogs, menus and notices put on screen without the game event that
    // brings them, and small debug actions on the scene and the save, for
    // the developer menu's entries.
public:
    // The active Zebs, id to Zeb, in table order.
    const ZebRegistry::ActiveMap& GetZebs() const { return m_Zebs.GetActive(); }
    // The previews that need the player's Zeb do nothing without one.
    void DebugUIShowGoToWorkDialog();
    void DebugUIShowCareerPromotionDialog();
    void DebugUIShowTutorialDialog(const Symbol& dialog);
    void DebugUIShowProposeMenu();
    // The first adult in table order that has a Zeb after it, and that Zeb;
    // nothing unless both are found.
    void DebugUIShowRelMilestone(const Symbol& milestone);
    void DebugUIShowCloudsaveUpdate();
    void DebugUIShowDailyReward();
    void DebugUIShowLevelUp();
    // Takes the next town-value reward, so two calls show two rewards.
    void DebugUIShowTownValueReward();
    void DebugUIShowWelcomeBack();
    void DebugUIToggleHUD();
    // The resume's handling of the welcome-back dialog's closing.
    void OnWelcomeDialogClosed() { m_Resume.OnWelcomeDialogClosed(); }
    // Every plant monster removed, and the gardens that spawned one cleared.
    void DeletePlantMonsters();
    // The Zeb's career level moved by `change`, career and start time kept;
    // nothing for a null Zeb or one without a record.
    void ChangeCareerLevel(ZebObject* zeb, int change);
    // The unlock's trigger added or removed; the gardening outfits' unlock
    // also registers the gardening token once, or takes it back.
    void DebugAddMAZUnlockAndToken(const Symbol& key);
    void DebugRemoveMAZUnlockAndToken(const Symbol& key);
    // The template lots' house records written back into the template data.
    void SaveHouseTemplates();
    // ---- end developer previews and single debug actions ----
};

} // namespace qf::app
