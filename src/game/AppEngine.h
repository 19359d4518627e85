// The game layer host as far as the data tables need it: the current save game
// and the current game scene. An instance registers itself as the one that
// GetCanvas answers while it lives.
#pragma once

#include <memory>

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

private:
    std::shared_ptr<ISaveGame> m_SaveGame;
    SceneGame* m_SceneGame = nullptr;
};

} // namespace qf::app
