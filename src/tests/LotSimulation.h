// A lot run headless for tests: a built save (the starter household unless a
// test names another) loaded on the published content, its lot prepared and
// its people placed by the game scene as the game does, then the scene
// stepped frame by frame on a clock that moves only with the frames, with
// both random generators seeded. After every frame each person is polled and
// a trace line is written when their action, phase or state changed; once a
// simulated minute the game clock and every person's tile, facing, posture
// and motives are written too. Two runs with the same seed and frame write the same trace.
//
// What keeps the run repeatable: the device clocks (UTC and monotonic) are
// fixed at the start and moved on by the frames, TZ is UTC and the clock's
// offsets are 0; people's models are built on the calling thread (a load the
// person-model loader would queue for its worker stops the set-up with an
// error); the scene's tick order is its people's insertion order.
#pragma once

#include "symbols/ZebSymbol.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qf::app {
class AppEngine;
class SaveGame;
class SceneGame;
class ZebObject;
} // namespace qf::app

namespace zt {

struct LotSimulationOptions {
    // The save to load, a path of the virtual file system ("/published/..."
    // is the build's published content); empty for a new game made from the
    // save template, the starter household.
    std::string m_SavePath;
    // The lot shown.
    std::string m_Location = "HOUSE_PLAYER_HOME";
    // Seeds both generators: the game's static draws and the application's.
    uint32_t m_Seed = 1;
    // The device's UTC time at the start, seconds since 1970 (a Monday,
    // 09:00).
    int64_t m_StartUTC = 1709542800;
    // The frame's length in milliseconds, as the game's frame timer gives it.
    int32_t m_FrameMs = 40;
    // The published content's folder; the build's by default.
    std::string m_PublishedDir;
    // ---- dev saves: a save file of the host's file system, loaded instead
    // of m_SavePath when set, and the scene the run makes (the game's own
    // unless a test brings one that watches its people) ----
    std::string m_SaveFile;
    std::function<std::unique_ptr<qf::app::SceneGame>(qf::app::AppEngine*)> m_MakeScene;
    // Changes the loaded save before the lot is shown (people added to it).
    std::function<void(qf::app::SaveGame&)> m_PrepareSave;
};

class LotSimulation {
public:
    explicit LotSimulation(LotSimulationOptions options = LotSimulationOptions());
    ~LotSimulation();
    LotSimulation(const LotSimulation&) = delete;
    LotSimulation& operator=(const LotSimulation&) = delete;

    // Whether the lot is loaded and playing; GetError says why not.
    bool IsReady() const { return m_Error.empty(); }
    const std::string& GetError() const { return m_Error; }

    // One frame of the scene, then the poll.
    void Step();
    // Frames until `ms` more of simulated time have passed.
    void Run(int64_t ms);
    void RunMinutes(int minutes) { Run(int64_t(minutes) * 60000); }

    // Simulated milliseconds since the lot started playing.
    int64_t GetElapsedMs() const { return m_ElapsedMs; }
    const std::vector<std::string>& GetTrace() const { return m_Trace; }
    // The trace as one text, a line each.
    std::string GetTraceText() const;

    qf::app::SceneGame& GetScene() const;
    qf::app::AppEngine& GetEngine() const;
    const std::shared_ptr<qf::app::SaveGame>& GetSave() const;
    // The person of the Zeb map with the id; null for none.
    qf::app::ZebObject* GetZeb(const char* id) const;
    // The people in the lot, in the Zeb map's order.
    std::vector<qf::app::ZebObject*> GetPeopleInLot() const;

    // The trace line of one person's minute entry (tile, facing, posture,
    // motives), as the minute lines write it.
    static std::string DescribePlace(const qf::app::ZebObject& zeb);

private:
    struct State;

    void Poll();
    void SetClocks();

    std::unique_ptr<State> m_State;
    LotSimulationOptions m_Options;
    std::string m_Error;
    int64_t m_ElapsedMs = 0;
    int64_t m_NextMinuteMs = 0;
    std::vector<std::string> m_Trace;
};

// The first line where two traces part, as "line N: <first> \"..\", <second>
// \"..\"" with the two names given; empty when they agree.
std::string FirstTraceDifference(const std::string& first, const std::string& second, const char* firstName,
                                 const char* secondName);

} // namespace zt
