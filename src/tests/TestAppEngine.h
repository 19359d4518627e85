// A layer host for tests of the code below the game application: it holds the
// save game and scene a test gives it and registers itself while it lives.
#pragma once

#include "game/IAppEngine.h"

#include <memory>
#include <utility>
#include <vector>

namespace qf::app {

class TestAppEngine final : public IAppEngine {
public:
    TestAppEngine() = default;
    ~TestAppEngine() override = default;

    ISceneGame* GetSceneGame() const override { return m_SceneGame; }
    void SetSceneGame(ISceneGame* scene) { m_SceneGame = scene; }

    std::shared_ptr<ISaveGame> GetSaveGame() const override { return m_SaveGame; }
    void SetSaveGame(std::shared_ptr<ISaveGame> saveGame) { m_SaveGame = std::move(saveGame); }

    // Always allowed: no transfer runs in these tests.
    bool CanSaveNow() const override { return true; }
    // The scene writes, then the save game; false when there is none or it
    // completed nothing. A completed save runs the waiting save callbacks.
    bool DoSave() override;
    void AddSaveCallback(std::function<void()> callback) override { m_SaveCallbacks.push_back(std::move(callback)); }

    bool IsMotiveDecayEnabled() const override { return m_MotiveDecayEnabled; }
    void SetMotiveDecayEnabled(bool enabled) { m_MotiveDecayEnabled = enabled; }
    bool IsShuttingDown() const override { return m_ShuttingDown; }
    void SetShuttingDown(bool shuttingDown) { m_ShuttingDown = shuttingDown; }
    // Counts the save requests.
    void SaveWhenSafe() override { ++m_SaveRequests; }
    int GetSaveRequests() const { return m_SaveRequests; }
    // A scene change the test says is pending.
    bool HasPendingSceneChange() const override { return m_PendingSceneChange; }
    void SetPendingSceneChange(bool pending) { m_PendingSceneChange = pending; }
    // The settings the test gives; the test keeps them alive.
    AppSettings* GetSettings() const override { return m_Settings; }
    void SetSettings(AppSettings* settings) { m_Settings = settings; }

private:
    std::shared_ptr<ISaveGame> m_SaveGame;
    ISceneGame* m_SceneGame = nullptr;
    bool m_MotiveDecayEnabled = true;
    bool m_ShuttingDown = false;
    int m_SaveRequests = 0;
    bool m_PendingSceneChange = false;
    AppSettings* m_Settings = nullptr;
    std::vector<std::function<void()>> m_SaveCallbacks;
};

} // namespace qf::app
