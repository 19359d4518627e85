// The game layer host until the game's own is written: it holds the current
// save game and game scene and saves through them, running the save callbacks
// after every completed save. The application owns it; it registers itself as
// the layer host while it lives.
#pragma once

#include "game/IAppEngine.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace qf::app {

class AppEngine final : public IAppEngine {
public:
    AppEngine() = default;
    ~AppEngine() override = default;

    ISceneGame* GetSceneGame() const override { return m_SceneGame; }
    void SetSceneGame(ISceneGame* scene) { m_SceneGame = scene; }

    std::shared_ptr<ISaveGame> GetSaveGame() const override { return m_SaveGame; }
    void SetSaveGame(std::shared_ptr<ISaveGame> saveGame) { m_SaveGame = std::move(saveGame); }

    // False while the online manager transfers a save.
    bool CanSaveNow() const override;
    // The scene writes, the save game writes a generation, then the save
    // callbacks run. False (and no callback) when there is no save game or it
    // did not complete one, so the caller keeps its save pending.
    bool DoSave() override;
    // Run after every completed save, in the order added.
    void AddSaveCallback(std::function<void()> callback) { m_SaveCallbacks.push_back(std::move(callback)); }
    // Asks for a save at the next update at which saving is allowed.
    void SaveWhenSafe() { m_SaveRequested = true; }
    bool IsSaveRequested() const { return m_SaveRequested; }

private:
    std::shared_ptr<ISaveGame> m_SaveGame;
    std::vector<std::function<void()>> m_SaveCallbacks;
    ISceneGame* m_SceneGame = nullptr;
    bool m_SaveRequested = false;
};

} // namespace qf::app
