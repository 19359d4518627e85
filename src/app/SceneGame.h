// The game scene: the lot or town map on screen with its people and objects.
// The host creates it once and reuses it for every later change to the game
// scene; until the scene is written it loads and saves nothing, draws an
// empty frame, and its frame update only waits for the back-end's time.
#pragma once

#include "app/Scene.h"
#include "game/ISceneGame.h"
#include "symbols/ZebSymbol.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace qf {
class BackgroundLayer;
}

namespace qf::app {

class AppEngine;
class SaveGame;
class ZebRecord;

class SceneGame : public Scene, public ISceneGame {
public:
    explicit SceneGame(AppEngine* engine);
    ~SceneGame() override;

    void Pause() override {}
    void Resume() override {}
    void End(bool /*flag*/) override {}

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
