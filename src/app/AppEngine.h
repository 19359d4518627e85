// The game layer host: the game's own layer in the layer stack. It owns the
// current scene and the one game scene, the loaded save game and the
// settings; it queues pointer events for the scene, runs the frame with the
// scene's time clamped, performs deferred scene changes, saves whenever a
// requested save becomes safe and opens the editor for a new game's first
// person.
#pragma once

#include "app/PointerQueue.h"
#include "game/Alarm.h"
#include "game/IAppEngine.h"
#include "qf/layer/Layer.h"
#include "symbols/ZebSymbol.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qf::app {

class AppSettings;
class FadeLayer;
class LoadingScreenLayer;
class MAZLayer;
class Scene;
class SaveGame;
class SceneGame;
enum class MAZRandomise : int32_t;

class AppEngine : public Layer, public IAppEngine {
public:
    // The scene kinds.
    static constexpr int32_t kSceneNone = 0;
    static constexpr int32_t kSceneCharacterCreation = 1;
    static constexpr int32_t kSceneGame = 2;
    // The longest frame the scene is told of, in milliseconds.
    static constexpr int32_t kMaxSceneFrameMs = 135;
    // After a save that did not complete, the next attempt waits this much
    // frame time.
    static constexpr int32_t kSaveRetryMs = 1000;

    // What the host asks of the application and the alarms: the list of
    // save games, a new save made and appended to it, a fresh read of the
    // list, whether a loading screen's task has started, the alarm the game
    // was opened from, the application's loading screen (read and replaced)
    // and its fade. The application installs them; an empty one answers
    // nothing.
    struct HostLinks {
        std::function<std::vector<std::shared_ptr<ISaveGame>>()> m_GetSaveGameList;
        std::function<std::shared_ptr<ISaveGame>()> m_CreateSaveGame;
        std::function<void()> m_RereadSaveGameList;
        std::function<bool()> m_IsLoadingTaskStarted;
        std::function<bool(Alarm::AlarmData&)> m_GetStartupAlarmData;
        std::function<std::shared_ptr<LoadingScreenLayer>()> m_GetLoadingLayer;
        std::function<void(const std::shared_ptr<LoadingScreenLayer>&)> m_SetLoadingLayer;
        std::function<std::shared_ptr<FadeLayer>()> m_GetFadeLayer;
    };

    // Registers itself as the layer host and creates the settings.
    AppEngine();
    ~AppEngine() override;

    // The live host; null while none exists.
    static AppEngine* GetCanvas();

    // ---- Layer -------------------------------------------------------------
    bool OnEvent(const Event& event) override;
    // Runs the frame and keeps the layers below from updating.
    bool OnUpdate(const Timestep& timestep) override;
    void OnDraw(const boost::intrusive_ptr<::m3g::Renderer>& renderer) override;
    void SetVisible(bool visible) override { m_Visible = visible; }
    bool IsVisible() const override { return m_Visible; }
    void Paint();

    // ---- Scenes ------------------------------------------------------------
    ISceneGame* GetSceneGame() const override;
    SceneGame* GetGameScene() const;
    const std::shared_ptr<Scene>& GetCurrentScene() const { return m_CurrentScene; }
    int32_t GetSceneKind() const { return m_SceneKind; }
    bool HasPendingSceneChange() const override { return m_PendingKind != -1; }
    // Records the change (replacing any earlier one); the game scene's
    // started flag clears.
    void ChangeScene(int32_t kind, int32_t state, const Symbol& location, bool flag);
    // Once an update: performs a pending change unless the game scene still
    // loads person models.
    void CheckChangeScene();
    void PerformChangeScene(int32_t kind, int32_t state, const Symbol& location, bool flag);

    // ---- Frame and pointers ------------------------------------------------
    void Update(int32_t ms);
    void AddPointerEvent(int32_t type, int32_t x, int32_t y, int32_t id);
    void CancelPointer(int32_t id) { AddPointerEvent(PointerQueue::kCancel, 0, 0, id); }
    void ProcessPointerEvents();
    void ClearPointerEvents() { m_PointerQueue.Clear(); }
    const PointerQueue& GetPointerQueue() const { return m_PointerQueue; }

    // ---- Saving ------------------------------------------------------------
    // Final: the scene reads the game's view below without asking this.
    std::shared_ptr<ISaveGame> GetSaveGame() const final { return m_SaveGame; }
    // The same save as the game's own class; null when it is another kind.
    const std::shared_ptr<SaveGame>& GetGameSaveGame() const { return m_GameSaveGame; }
    void SetSaveGame(std::shared_ptr<ISaveGame> saveGame);
    bool HasValidSaveGame() const;
    void SaveWhenSafe() override { m_SavePending = true; }
    bool IsSavePending() const { return m_SavePending; }

    // A developer switch the cheat menu edits; nothing reads it.
    bool m_HideObjects = false;
    bool CanSaveNow() const override;
    void SaveNow() override { DoSave(); }
    // Whether it saved.
    bool SaveNowIfSafe() override;
    // The scene writes, the save game writes, then the callbacks run. When
    // there is no save game, or it does not complete its save, the request
    // stays pending (it is retried after kSaveRetryMs of frames) and the
    // callbacks wait. True exactly when a save game completed a save.
    bool DoSave() override;
    // Runs after the next completed save; one added while the callbacks run
    // waits for the save after.
    void AddSaveCallback(std::function<void()> callback) override { m_SaveCallbacks.push_back(std::move(callback)); }

    // ---- Slots and start ---------------------------------------------------
    void SetHostLinks(HostLinks links) { m_Links = std::move(links); }
    // The alarm the game was opened from; false when it was not.
    bool GetStartupAlarmData(Alarm::AlarmData& alarm) const
    {
        return m_Links.m_GetStartupAlarmData && m_Links.m_GetStartupAlarmData(alarm);
    }
    int32_t GetGameSlotIndex() const { return m_GameSlotIndex; }
    void SetGameSlotIndex(int32_t slot);
    void ResetGameSlotIndex(int32_t slot);
    void InitializeSaveGame(int32_t& state, Symbol& location);
    void LoadGame(int32_t slot, int32_t& state, Symbol& location);
    void StartGame(int32_t kind, int32_t slot, int32_t& state, Symbol& location);
    std::string GetNextZoomMapID() const { return m_NextZoomMapID; }

    // ---- Character editor for a new person --------------------------------
    // Marks the save as creating its first person (and asks for a save) and
    // makes the editor for that person.
    std::shared_ptr<MAZLayer> SetupMAZNew(MAZRandomise randomise);
    // The editor behind its own loading screen, which stays faded out while
    // the editor loads; the host leaves the game scene for character
    // creation.
    void LoadMAZNew(MAZRandomise randomise);

    // ---- Resets ------------------------------------------------------------
    void UnloadGameData();
    // Both leave the clock waiting for the server's time again.
    void DeleteGameAll();
    void ResetGameAll();

    // The game's sounds and the ambient sound table, then the settings'
    // volumes.
    void LoadSounds();

    AppSettings* GetSettings() const override { return m_Settings.get(); }
    bool IsMotiveDecayEnabled() const override { return m_MotiveDecayEnabled; }
    void SetMotiveDecayEnabled(bool enabled) { m_MotiveDecayEnabled = enabled; }
    bool IsShuttingDown() const override { return m_ShuttingDown; }

protected:
    // The game scene the first change to kind 2 creates.
    virtual std::shared_ptr<SceneGame> CreateSceneGame();

private:
    std::vector<std::shared_ptr<ISaveGame>> GetSaveGameList() const;
    // Drops the loaded save and makes `save` (may be null) the loaded one.
    void SelectSaveGame(const std::shared_ptr<ISaveGame>& save);
    void CreateAndSelectSaveGame();
    void SaveIfPendingAndSafe();

    std::shared_ptr<Scene> m_CurrentScene;
    std::shared_ptr<SceneGame> m_GameScene;
    PointerQueue m_PointerQueue;
    bool m_Visible = true;
    int32_t m_SceneKind = kSceneNone;
    int32_t m_PendingKind = 0;
    int32_t m_PendingState = 0;
    Symbol m_PendingLocation;
    bool m_PendingFlag = false;
    bool m_MotiveDecayEnabled = true;
    int32_t m_GameSlotIndex = 0;
    bool m_ShuttingDown = false;
    // Changed only through HoldSaveGame, which keeps the two in step: the
    // scene asks for the game's view several times a frame, and a cast on
    // every ask was a measurable share of the frame.
    void HoldSaveGame(std::shared_ptr<ISaveGame> saveGame);
    std::shared_ptr<ISaveGame> m_SaveGame;
    std::shared_ptr<SaveGame> m_GameSaveGame;
    std::unique_ptr<AppSettings> m_Settings;
    std::string m_NextZoomMapID;
    bool m_SavePending = false;
    // Frame time left before a failed save may be tried again.
    int32_t m_SaveRetryWaitMs = 0;
    std::vector<std::function<void()>> m_SaveCallbacks;
    HostLinks m_Links;
};

} // namespace qf::app
