// The game scene: the lot or town map on screen with its people and objects.
// The host creates it once and reuses it for every later change to the game
// scene: each visit starts, loads, plays and leaves through a fade.
#pragma once

#include "LayoutDataCache.h"
#include "app/Scene.h"
#include "game/ISceneGame.h"
#include "qf/String.h"
#include "symbols/ZebSymbol.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace qf {
class BackgroundLayer;
class FutureQueue;
} // namespace qf

namespace qf::app {

class AccelerometerGestureDetector;
class AppEngine;
class BuildMode;
class GoalKeeper;
class MapObject;
class SaveGame;
class ZebRecord;

class SceneGame : public Scene, public ISceneGame {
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
    void StateTransition(int32_t state);
    void InitHouseMap();
    // Leaves towards another lot or the town map through a fade.
    void ChangeSceneWithFade(int32_t kind, int32_t state, const Symbol& location);
    void GotoMap();
    void GoHome(bool flag);
    // Nothing for a null object or one in no house.
    void GotoMapForObject(MapObject* object);
    void GotoBuildMode();
    // Queues `callback` for the game thread's next queue flush, after the
    // current frame's work; false when no game-thread queue is installed.
    static bool RunOnGameThread(std::function<void()> callback);
    // The application installs its game-thread queue (null removes it).
    static void SetGameThreadQueue(FutureQueue* queue);

    void SetLocation(const Symbol& location) { m_Location = location; }
    const Symbol& GetLocation() const { return m_Location; }
    int32_t GetState() const { return m_State; }
    int32_t GetTimeInState() const { return m_TimeInState; }
    int32_t GetPendingState() const { return m_PendingState; }
    int32_t GetStateAfterLoading() const { return m_StateAfterLoading; }
    int32_t GetWorldMode() const { return m_WorldMode; }
    bool IsHouseMode() const { return m_WorldMode == kWorldHouse; }
    bool IsMapMode() const { return m_WorldMode == kWorldTownMap; }
    bool IsInMainGame() const { return m_State == kStatePlaying; }
    const SceneRequest& GetNextSceneRequest() const { return m_NextRequest; }
    // Person models still loading in the background; a scene change waits
    // for them.
    virtual int32_t GetBackgroundLoadCount() const { return m_BackgroundLoads; }
    // The person-model loader raises (+1) and lowers (-1) the count; it
    // never falls below 0.
    void ChangeBackgroundZebLoads(int delta)
    {
        m_BackgroundLoads = m_BackgroundLoads + delta > 0 ? m_BackgroundLoads + delta : 0;
    }
    IGoalKeeper* GetGoalKeeper() override;
    GoalKeeper* GetSceneGoalKeeper() const { return m_GoalKeeper.get(); }
    BuildMode* GetBuildMode() const { return m_BuildMode.get(); }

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
    bool IsMinigameActive() const { return (m_SelectionMask & kSelectMinigameActor) != 0; }
    int32_t GetNavigationCooldown() const { return m_NavigationCooldown; }
    void SetNavigationCooldown(int32_t ms) { m_NavigationCooldown = ms; }
    int32_t GetClockAccumulator() const { return m_ClockAccumulator; }
    int32_t GetTickAccumulator() const { return m_TickAccumulator; }
    int32_t GetLastFrameTime() const { return m_LastFrameTime; }
    int64_t GetAccumulatedFrameTime() const { return m_AccumulatedFrameTime; }
    bool IsSeaSick() const { return m_SeaSicknessActive; }
    int32_t GetSeaSicknessTimer() const { return m_SeaSicknessTimer; }
    bool IsZebWalkFinished() const { return m_ZebWalkPos >= m_ZebWalk.size(); }
    int32_t GetZebWalkTickMs() const { return m_ZebWalkTickMs; }

protected:
    // ---- calls into later work (empty until then) ----------------------------
    virtual void InitCamera() {}
    virtual void UpdateCamera(int32_t /*ms*/) {}
    // Drops the camera look-at object unless its flags include `flags`.
    virtual void DropCameraLookAtUnless(uint32_t /*flags*/) {}
    virtual void SetCameraLookAt(MapObject* /*object*/) {}
    virtual void CompleteEvent(const Symbol& /*event*/) {}
    virtual void CheckForGotoWorkMessages() {}
    virtual void CheckForBuildingCompletion() {}
    virtual void CheckChallengeDialogTrigger() {}
    virtual void RestoreRealTimeActionStateOnAllActiveZebs() {}
    virtual void OnAppResume() {}
    virtual void StartTownmapIntro() {}
    virtual void StartSeaSicknessAll() {}
    virtual void DeleteExcessivePoolCleaners() {}
    virtual void TeleportPoolCleanersToPools() {}
    virtual void StartPreloadingZebModelsForNextHouse() {}
    // The goal keeper checks the buy-house-quality goal for the template.
    virtual void CheckBuyHouseQualityGoal(const Symbol& houseTemplate);
    // Every cot forgets that an infant waited for the editor.
    virtual void ResetCotsForNewInfant() {}

    // ---- the neighbours the visit drives --------------------------------------
    // The world, build mode, goals and placed objects reach the scene
    // through these until their live classes are joined to it; each default
    // does what an empty lot would.
    virtual void PrepareWorldMacromap(uint32_t /*flags*/) {}
    virtual void PrepareWorldHouse(const Symbol& /*house*/) {}
    virtual void UnloadWorld() {}
    virtual void UpdateWorld(int32_t /*ms*/) {}
    virtual void UpdateObjects(int32_t /*ms*/) {}
    // The placed objects' one-second tick; true when a minigame actor was
    // among the objects.
    virtual bool TickObjects(int32_t /*ms*/) { return false; }
    // The goal keeper's goals and the timetabler's tick.
    virtual void TickGoals(int32_t ms);
    virtual void UpdateBuildMode(int32_t ms);
    virtual void ActivateBuildMode();
    virtual void SuspendBuildMode();
    // Whether an active person of the lot is an adult.
    virtual bool HasActiveAdult() const { return false; }
    // Every active person that needs babysitting goes home.
    virtual void SendBabysatChildrenHome() {}
    // Shows (0) or hides (1) the object icons.
    virtual void ToggleMapObjectIcons(int /*state*/) {}
    virtual void StoreAndRemoveScenePeople() {}
    // The world's frame; until the world draws, an empty frame.
    virtual void RenderWorld();
    // Opens the currency store on the page.
    virtual void OpenCurrencyStore(const Symbol& page);
    // Whether the accelerometer reports a shake this frame.
    virtual bool DetectShake(int32_t ms);
    // The home of the player person; the player's own home symbol by
    // default.
    virtual Symbol GetPlayerHome() const;
    virtual Symbol GetHouseForObject(MapObject* object) const;

    // ---- the Zeb map the game tick walks ------------------------------------
    // The scene's Zeb registry answers these; until it is joined, a scene
    // without people walks nobody.
    // The ids of the Zeb map in its order, inactive people included.
    virtual std::vector<Symbol> CopyZebMapIds() const { return {}; }
    // Whether the Zeb map changed since the last copy; clears the mark.
    virtual bool TakeZebsChanged() { return true; }
    // The person's own game tick; nothing for an id no longer in the map.
    virtual void UpdateZebGameTick(const Symbol& /*id*/, int32_t /*ms*/) {}
    // The needs-check cooldown counts down with the tick.
    virtual void CoolDownNeedsCheck(int32_t /*ms*/) {}
    // Empties the queue of people waiting for a needs check.
    virtual void ClearNeedsCheckQueue() {}

    std::shared_ptr<SaveGame> GetSceneSaveGame() const { return GetClockSaveGame(); }

private:
    // The clock's part of the tick accumulators.
    int32_t AdvanceClock();
    void StartZebWalk(int32_t ms);
    void WalkZebs();
    void UpdateSelectionMask(bool minigameActorSeen);
    void UpdateSeaSickness(int32_t ms);
    void HandleSaveMarkers(SaveGame& save);
    void ClearFrame();

    int32_t m_State = kStateNone;
    int32_t m_TimeInState = 0;
    int32_t m_PendingState = 0;
    uint32_t m_FadeBackMode = kGameModeFaded;
    SceneRequest m_NextRequest;
    int32_t m_StateAfterLoading = 0;
    int32_t m_WorldMode = kWorldHouse;
    int32_t m_TownmapZebCount = 0;
    int32_t m_NavigationCooldown = 0;
    int32_t m_LastFrameTime = 0;
    int64_t m_AccumulatedFrameTime = 0;
    int32_t m_ClockAccumulator = 0;
    int32_t m_TickAccumulator = 0;
    uint32_t m_SelectionMask = kSelectNone;
    int32_t m_BackgroundLoads = 0;
    std::vector<Symbol> m_ZebWalk;
    size_t m_ZebWalkPos = 0;
    int32_t m_ZebWalkTickMs = 0;
    std::unique_ptr<AccelerometerGestureDetector> m_ShakeDetector;
    LayoutDataCache m_LayoutDataCache;
    std::unique_ptr<GoalKeeper> m_GoalKeeper;
    std::unique_ptr<BuildMode> m_BuildMode;
    bool m_SeaSicknessActive = false;
    int32_t m_SeaSicknessTimer = 0;

public:
    void OnTownValueRewardReceived(int newTownValue, const TownValueReward& reward) override;
    void Save() override;

    // ---- game clock -----------------------------------------------------------
    // The clock counts game minutes since the save's epoch, a Monday 00:00
    // of local time; one game minute is one real minute and day 0 of each
    // week is Monday. Minutes of day run 0 to 1439.

    static constexpr int32_t kMinutesPerDay = 1440;
    static constexpr int32_t kMinutesPerWeek = 10080;

    // The save's absolute game time; 0 without a save.
    int32_t GetGameTimeAbs() const override;
    // The current minute of day.
    int32_t GetGameTime() const;
    // The minute of day of `t`, negative `t` included.
    static int32_t GetGameTime(int32_t t);
    // The start of `t`'s day for non-negative `t` (truncating).
    static int32_t GetGameMidnight(int32_t t);
    // The day symbol (DAY_MON to DAY_SUN) of `t`, -1 meaning now; empty for
    // a time before the epoch's week.
    Symbol GetGameDay(int32_t t) const;
    // Day is 06:01 to 17:59; night the rest, 18:00 to 06:00 inclusive.
    bool IsDay() const;
    bool IsNight() const;
    // Whether minute of day `t` lies in [start, end]; the ends are taken
    // modulo a day and a range with end not after start runs across
    // midnight.
    static bool IsTimeInRange(int32_t t, int32_t start, int32_t end);
    // Sets the absolute game time from the local wall clock, moving the
    // epoch back when the device clock went back before it. Does nothing
    // while real time is disabled by tuning.
    void SetGameTimeAbsFromRealClock();
    // The absolute game minute at which the person's next working day
    // starts (never today), or -1 without a career.
    int32_t GetNextWorkStartTime(const ZebRecord& record) const;
    // Advances the game to the next 09:00.
    void SkipToNextMorning();
    // Advances the people and the clock by `ms` of game update.
    virtual void AdvanceGameTimeCheat(int32_t ms);

private:
    std::shared_ptr<SaveGame> GetClockSaveGame() const;

    Symbol m_Location;
    std::atomic<bool> m_Started { false };
    std::shared_ptr<BackgroundLayer> m_EmptyFrame;
};

} // namespace qf::app
