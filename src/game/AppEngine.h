// The game layer host as far as the data tables need it: the current save game
// and the current game scene. An instance registers itself as the one that
// GetCanvas answers while it lives.
#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace qf::app {

class ISaveGame;
class SceneGame;

class AppEngine {
public:
    // Becomes the instance GetCanvas answers.
    AppEngine();
    // Stops being it (when it still is).
    ~AppEngine();
    AppEngine(const AppEngine&) = delete;
    AppEngine& operator=(const AppEngine&) = delete;

    // The game layer host; null while none exists.
    static AppEngine* GetCanvas();

    // The current game scene, or null while another scene is active.
    SceneGame* GetSceneGame() const { return m_SceneGame; }
    void SetSceneGame(SceneGame* scene) { m_SceneGame = scene; }

    // The loaded save game, or null before one is loaded. Callers hold it
    // for the duration of a call.
    std::shared_ptr<ISaveGame> GetSaveGame() const { return m_SaveGame; }
    void SetSaveGame(std::shared_ptr<ISaveGame> saveGame) { m_SaveGame = std::move(saveGame); }

    // The save-permission test of the conditional saves: false while a cloud
    // upload or download runs.
    bool CanSaveNow() const;
    // On the game thread: the scene writes its state into the save database,
    // the save game writes a generation, then the save callbacks run. True
    // exactly when a generation was completed; false (and no callback) when
    // there is no save game or it did not complete one.
    bool DoSave();
    // Run after every completed save, in the order added.
    void AddSaveCallback(std::function<void()> callback) { m_SaveCallbacks.push_back(std::move(callback)); }

private:
    std::shared_ptr<ISaveGame> m_SaveGame;
    std::vector<std::function<void()>> m_SaveCallbacks;
    SceneGame* m_SceneGame = nullptr;
};

} // namespace qf::app
