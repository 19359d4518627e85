// The game scene: the lot or town map on screen with its people and objects.
// The host creates it once and reuses it for every later change to the game
// scene; until the scene is written it loads and saves nothing, draws an
// empty frame, and its frame update only waits for the back-end's time.
#pragma once

#include "app/Scene.h"
#include "game/ISceneGame.h"
#include "symbols/ZebSymbol.h"

#include <atomic>
#include <memory>
#include <cstdint>

namespace qf {
class BackgroundLayer;
}

namespace qf::app {

class AppEngine;

class SceneGame : public Scene, public ISceneGame {
public:
    explicit SceneGame(AppEngine* engine);
    ~SceneGame() override;

    // True for the locations that are no house: LIMBO, TOWN, TOWN_DRIVING,
    // WORK and WORLDRECORDVENUE.
    static bool IsNonHouseLocation(const Symbol& location);

    // Enters `state`; mode 1 is a fresh start, 2 a change within the game
    // scene. Sets the started flag.
    virtual void Start(int32_t state, int32_t mode);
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

    // The frame: while the clock waits for the back-end's time, the
    // connecting step runs with the load step as what follows the answer;
    // a pending load step runs once the time is known.
    void Update(int32_t ms) override;
    // The scene's load step; so far it only tells the clock the load is done.
    virtual void OnSceneLoad();
    // Until the world draws the lot, the frame is cleared to black, so that
    // nothing of an earlier screen stays on it.
    void Render() override;

    void OnTownValueRewardReceived(int newTownValue, const TownValueReward& reward) override;
    void Save() override;

protected:
    AppEngine* GetEngine() const { return m_Engine; }

private:
    AppEngine* m_Engine;
    Symbol m_Location;
    std::atomic<bool> m_Started { false };
    std::shared_ptr<BackgroundLayer> m_EmptyFrame;
};

} // namespace qf::app
