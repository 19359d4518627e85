// The game scene: the lot or town map on screen with its people and objects.
// The host creates it once and reuses it for every later change to the game
// scene; until the scene is written it starts, loads and saves nothing.
#pragma once

#include "app/Scene.h"
#include "game/ISceneGame.h"
#include "symbols/ZebSymbol.h"

#include <atomic>
#include <cstdint>

namespace qf::app {

class AppEngine;

class SceneGame : public Scene, public ISceneGame {
public:
    explicit SceneGame(AppEngine* engine);
    ~SceneGame() override;

    void Pause() override {}
    void Resume() override {}
    void End(bool /*flag*/) override {}
    void Render() override {}

    // True for the locations that are no house: LIMBO, TOWN, TOWN_DRIVING,
    // WORK and WORLDRECORDVENUE.
    static bool IsNonHouseLocation(const Symbol& location);

    // Enters `state`; mode 1 is a fresh start, 2 a change within the game
    // scene. Sets the started flag.
    void Start(int32_t state, int32_t mode) override;
    // The loading thread polls the started flag while the run loop sets it.
    bool IsStarted() const { return m_Started.load(); }
    void ClearStarted() { m_Started = false; }
    // Loads the scene's lot on the loading thread once it has started.
    virtual void Load() {}
    // The loading screen has given way to the game.
    virtual void OnFinishedLoading() {}
    void SetLocation(const Symbol& location) { m_Location = location; }
    const Symbol& GetLocation() const { return m_Location; }
    // Person models still loading in the background; a scene change waits
    // for them.
    virtual int32_t GetBackgroundLoadCount() const { return 0; }

    void OnTownValueRewardReceived(int newTownValue, const TownValueReward& reward) override;
    void Save() override;

private:
    Symbol m_Location;
    std::atomic<bool> m_Started { false };
};

} // namespace qf::app
