// The starter household run headless on its lot: the run repeats exactly for
// the same seed and frame, in this process and in another; another seed
// gives another run; and, on the shipped content, a commanded person walks
// round a blocked tile to a chair and sits, the other acts on their own once
// idle long enough, and needs move with every game tick.
#include "LotSimulation.h"
#include "TestSupport.h"

#include "app/SceneGame.h"
#include "definitions/Action.h"
#include "game/Time.h"
#include "people/live/ActionData.h"
#include "people/live/ZebObject.h"
#include "savegame/Motive.h"
#include "savegame/ZebRecord.h"
#include "symbols/SymbolConstants.h"
#include "symbols/Tweaks.h"
#include "world/live/MapObject.h"
#include "world/live/Pathfinding.h"
#include "world/live/ZebWorld.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace {

using qf::app::Symbol;

// A child run of this program writes its trace into the file this names and
// checks nothing else.
constexpr const char* kLotSimChildTraceVariable = "ZT_LOT_SIMULATION_TRACE";
constexpr const char* kLotSimPlayer = "ZEB_PLAYER_CREATED";
constexpr const char* kLotSimPartner = "ZEB_PLAYER_PARTNER";

// The trace of ten simulated minutes of the starter lot with the seed.
std::string LotSimTenMinutes(uint32_t seed)
{
    zt::LotSimulationOptions options;
    options.m_Seed = seed;
    zt::LotSimulation simulation(options);
    EXPECT_TRUE(simulation.IsReady()) << simulation.GetError();
    simulation.RunMinutes(10);
    return simulation.GetTraceText();
}

// Runs this program again, only `test`, with the trace variable naming a
// file of this test's own root; the file's text once the child ended well.
std::string LotSimTraceOfChild(const std::string& test)
{
    const std::string file = zt::MakeTempDir("lot-simulation-child") + "/trace.txt";
    char self[PATH_MAX] = {};
    const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (length <= 0)
        return std::string();
    // Everything the child is given is made before it starts.
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry)
        environment.emplace_back(*entry);
    environment.push_back(std::string(kLotSimChildTraceVariable) + "=" + file);
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string filter = "--gtest_filter=" + test;
    char* argv[] = { self, filter.data(), nullptr };
    pid_t child = 0;
    if (posix_spawn(&child, self, nullptr, nullptr, argv, envp.data()) != 0)
        return std::string();
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::string();
    return zt::ReadFile(file);
}

std::vector<float> LotSimMotives(const qf::app::ZebObject& zeb)
{
    std::vector<float> levels;
    qf::app::ZebRecord* record = zeb.GetZebRecord();
    if (record == nullptr)
        return levels;
    for (const qf::app::Motive* motive : record->GetMotiveKeeper().GetMotives())
        levels.push_back(record->GetMotiveLevel(motive->GetID()));
    return levels;
}

TEST(LotSim, TheStarterLotPlaysWithBothAdultsOnTheSimulatedClock)
{
    zt::LotSimulationOptions options;
    zt::LotSimulation simulation(options);
    ASSERT_TRUE(simulation.IsReady()) << simulation.GetError();
    std::vector<std::string> ids;
    for (qf::app::ZebObject* zeb : simulation.GetPeopleInLot())
        ids.emplace_back(zeb->GetID().c_str());
    EXPECT_EQ(ids, (std::vector<std::string>{ kLotSimPlayer, kLotSimPartner }));

    // The device clock moves with the frames only, in UTC.
    EXPECT_EQ(qf::app::Time::GetTzOffset(), 0);
    EXPECT_EQ(qf::app::Time::m_Time.NowUTC(), options.m_StartUTC);
    simulation.Run(2520);
    EXPECT_EQ(simulation.GetElapsedMs(), 2520);
    EXPECT_EQ(qf::app::Time::m_Time.NowUTC(), options.m_StartUTC + 2);

    // Each person's first line, then the clock and the place lines of the
    // start.
    const std::vector<std::string>& trace = simulation.GetTrace();
    ASSERT_GE(trace.size(), 5u);
    EXPECT_EQ(trace[2].rfind("t=0 clock=", 0), 0u) << trace[2];
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(ids[i]);
        EXPECT_EQ(trace[i].rfind("t=0 " + ids[i] + " action=", 0), 0u) << trace[i];
        EXPECT_NE(trace[i].find(" phase="), std::string::npos) << trace[i];
        EXPECT_NE(trace[i].find(" state="), std::string::npos) << trace[i];
        const std::string& place = trace[i + 3];
        EXPECT_EQ(place.rfind("t=0 " + ids[i] + " tile=(", 0), 0u) << place;
        EXPECT_NE(place.find(" facing="), std::string::npos) << place;
        EXPECT_NE(place.find(" posture=POSTURE_"), std::string::npos) << place;
        EXPECT_NE(place.find(" motives=MOTIVE_"), std::string::npos) << place;
    }
}

TEST(LotSim, ASaveThatDoesNotLoadOrAFrameOfNoTimeStopsTheSetUpWithAReason)
{
    struct Case {
        const char* m_SavePath;
        int32_t m_FrameMs;
        const char* m_Reason;
    };
    const Case cases[] = {
        { "/published/savegames/missing.sb", 40, "did not load" },
        // A database, but no save: it holds no lot.
        { "/published/data/tweaks.sb", 40, "has no lot HOUSE_PLAYER_HOME" },
        { "", 0, "at least a millisecond" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_SavePath);
        zt::LotSimulationOptions options;
        options.m_SavePath = c.m_SavePath;
        options.m_FrameMs = c.m_FrameMs;
        zt::LotSimulation simulation(options);
        EXPECT_FALSE(simulation.IsReady());
        EXPECT_NE(simulation.GetError().find(c.m_Reason), std::string::npos) << simulation.GetError();
        // Nothing runs, and nothing breaks, on a lot that never started.
        simulation.Run(1000);
        EXPECT_EQ(simulation.GetElapsedMs(), 0);
        EXPECT_TRUE(simulation.GetPeopleInLot().empty());
    }
}

TEST(LotSim, ARunReadsThePublishedTuningAndGivesBackTheValuesItFound)
{
    using qf::app::Tweaks;
    // Values the published tuning does not hold: a whole number, a
    // fraction and one of the colour components kept apart from the rest.
    const int ratio = Tweaks::GAME_TIME_RATIO;
    const float mood = Tweaks::MOOD_STARTING_LEVEL;
    const int colour = Tweaks::HIGHLIGHT_BM_FLOOR_BLOCK_A1;
    Tweaks::GAME_TIME_RATIO = -7;
    Tweaks::MOOD_STARTING_LEVEL = -3.5f;
    Tweaks::HIGHLIGHT_BM_FLOOR_BLOCK_A1 = -9;
    {
        const zt::LotSimulationOptions options;
        zt::LotSimulation simulation(options);
        EXPECT_TRUE(simulation.IsReady()) << simulation.GetError();
        EXPECT_GT(Tweaks::GAME_TIME_RATIO, 0) << "the game's own tuning during the run";
    }
    EXPECT_EQ(Tweaks::GAME_TIME_RATIO, -7);
    EXPECT_EQ(Tweaks::MOOD_STARTING_LEVEL, -3.5f);
    EXPECT_EQ(Tweaks::HIGHLIGHT_BM_FLOOR_BLOCK_A1, -9);
    Tweaks::GAME_TIME_RATIO = ratio;
    Tweaks::MOOD_STARTING_LEVEL = mood;
    Tweaks::HIGHLIGHT_BM_FLOOR_BLOCK_A1 = colour;
}

TEST(LotSim, TheSameSeedAndFrameGiveTheSameTraceTwiceAndInAnotherProcess)
{
    if (const char* file = std::getenv(kLotSimChildTraceVariable)) {
        ASSERT_TRUE(zt::WriteFile(file, LotSimTenMinutes(1)));
        return;
    }
    const std::string first = LotSimTenMinutes(1);
    // A place line a minute for each adult, from the start to the tenth.
    size_t places = 0;
    for (size_t at = first.find(" tile=("); at != std::string::npos; at = first.find(" tile=(", at + 1))
        ++places;
    EXPECT_EQ(places, 22u) << first;
    EXPECT_EQ(zt::FirstTraceDifference(first, LotSimTenMinutes(1), "first", "again"), "");
    const testing::TestInfo* self = testing::UnitTest::GetInstance()->current_test_info();
    const std::string child = LotSimTraceOfChild(std::string(self->test_suite_name()) + "." + self->name());
    ASSERT_FALSE(child.empty()) << "the child run failed";
    EXPECT_EQ(zt::FirstTraceDifference(first, child, "here", "in the child"), "");
}

TEST(LotSim, AnotherSeedGivesAnotherTrace)
{
    EXPECT_NE(zt::FirstTraceDifference(LotSimTenMinutes(1), LotSimTenMinutes(2), "seed 1", "seed 2"), "");
}

TEST(LotSim, ACommandedZebWalksRoundABlockedTileToAChairSitsLoopsAndStands)
{
    zt::LotSimulation simulation;
    ASSERT_TRUE(simulation.IsReady()) << simulation.GetError();
    qf::app::SceneGame& scene = simulation.GetScene();
    qf::app::ZebWorld* world = scene.GetZebWorld();
    ASSERT_NE(world, nullptr);
    std::vector<qf::app::MapObject*> chairs;
    scene.FindObjectsByType(Symbol("OBJECT_CHAIR_WOOD"), chairs);
    ASSERT_FALSE(chairs.empty());

    // The person and chair furthest apart by the planner's way, and a tile
    // of that way whose blocking leaves a way round it.
    qf::app::ZebObject* zeb = nullptr;
    qf::app::MapObject* chair = nullptr;
    std::vector<qf::app::PathNode> open;
    for (qf::app::ZebObject* person : simulation.GetPeopleInLot()) {
        for (qf::app::MapObject* candidate : chairs) {
            const int point = candidate->GetWalkableInterestPoint();
            if (point < 0)
                continue;
            const qf::app::Tile seat = qf::app::WorldToTile(candidate->GetInterestPoint(point));
            std::vector<qf::app::PathNode> way =
                world->GetPathfinding().PathFind(person->GetTilePosition(), seat, 0, person);
            if (way.size() > open.size()) {
                open = std::move(way);
                zeb = person;
                chair = candidate;
            }
        }
    }
    ASSERT_GE(open.size(), 3u) << "no chair lies far enough from anybody to block the way";
    qf::app::Tile blocked = qf::app::Tile::NotSet;
    for (size_t i = 1; i + 1 < open.size() && blocked == qf::app::Tile::NotSet; ++i) {
        const qf::app::Tile tile = open[i].m_Tile;
        const uint32_t word = world->GetAttribute(tile);
        world->SetAttribute(tile, word | qf::app::ZebWorld::kAttributeBlocked);
        world->InvalidatePathCache();
        if (!world->GetPathfinding().PathFind(zeb->GetTilePosition(), open.back().m_Tile, 0, zeb).empty())
            blocked = tile;
        else
            world->SetAttribute(tile, word);
    }
    ASSERT_FALSE(blocked == qf::app::Tile::NotSet) << "every tile of the way is a narrow pass";
    scene.InvalidatePathfinding();
    const qf::app::Tile start = zeb->GetTilePosition();

    zeb->QueueZebAction(Symbol("ACTION_SIT_CHAIR"), chair, qf::app::Tile(), Symbol(), -1);
    ASSERT_EQ(zeb->GetCurrentActionID(), Symbol("ACTION_SIT_CHAIR"));
    std::vector<std::string> phases;
    std::vector<std::string> postures;
    bool looped = false;
    bool seated = false;
    const auto note = [&] {
        const qf::app::ActionData* action = zeb->GetCurrentActionData();
        if (action == nullptr || zeb->GetCurrentActionID() != Symbol("ACTION_SIT_CHAIR"))
            return;
        // The phases that take time; the action's end may pass within a frame.
        const std::string phase = action->m_CurrentPhase.GetID().c_str();
        if (phase != "PHASE_ENDACTION" && (phases.empty() || phases.back() != phase))
            phases.push_back(phase);
        const std::string posture = zeb->GetPosture().c_str();
        if (postures.empty() || postures.back() != posture)
            postures.push_back(posture);
        looped = looped || zeb->GetCurrentState() == Symbol("ZEB_STATE_LOOPANIM");
        seated = seated || zeb->GetTilePosition() == open.back().m_Tile;
    };
    note();
    qf::app::Tile last = start;
    for (int frame = 0; frame < 5000 && zeb->GetCurrentActionID() == Symbol("ACTION_SIT_CHAIR"); ++frame) {
        const bool walking = zeb->GetCurrentState() == Symbol("ZEB_STATE_WALKING");
        simulation.Step();
        const qf::app::Tile now = zeb->GetTilePosition();
        ASSERT_FALSE(now == blocked) << "frame " << frame;
        // Tile by tile while walking: never more than one step at a time.
        // Sitting down and standing up place the person by the chair.
        if (walking) {
            EXPECT_LE(std::abs(now.m_X - last.m_X), 1) << "frame " << frame;
            EXPECT_LE(std::abs(now.m_Z - last.m_Z), 1) << "frame " << frame;
        }
        last = now;
        note();
    }
    // The way round: the seat's tile was reached.
    EXPECT_TRUE(seated);
    EXPECT_EQ(zeb->GetCurrentActionID(), Symbol("ACTION_IDLE"));
    EXPECT_EQ(phases, (std::vector<std::string>{ "PHASE_WALK", "PHASE_POSTURE_SITTING_CHAIR", "PHASE_LOOPANIM",
                                                 "PHASE_POSTURE_STANDING" }));
    EXPECT_EQ(postures, (std::vector<std::string>{ "POSTURE_STANDING", "POSTURE_SITTING_CHAIR", "POSTURE_STANDING" }));
    EXPECT_TRUE(looped);
}

// The farthest tile of the square ring `distance` tiles round `from` that
// the person can walk to; Tile::NotSet when there is none.
qf::app::Tile LotSimReachableTileAt(qf::app::ZebWorld& world, qf::app::ZebObject& zeb, const qf::app::Tile& from,
                                    int distance)
{
    for (int dz = -distance; dz <= distance; ++dz) {
        for (int dx = -distance; dx <= distance; ++dx) {
            if (std::max(std::abs(dx), std::abs(dz)) != distance)
                continue;
            qf::app::Tile tile = from;
            tile.m_X += dx;
            tile.m_Z += dz;
            if (world.IsWorldTileWalkable(tile) &&
                !world.GetPathfinding().PathFind(zeb.GetTilePosition(), tile, 0, &zeb).empty())
                return tile;
        }
    }
    return qf::app::Tile::NotSet;
}

TEST(LotSim, ATapWalksThePlayerToItsTileAndASecondTapRedirectsTheWalk)
{
    zt::LotSimulation simulation;
    ASSERT_TRUE(simulation.IsReady()) << simulation.GetError();
    qf::app::SceneGame& scene = simulation.GetScene();
    qf::app::ZebWorld* world = scene.GetZebWorld();
    ASSERT_NE(world, nullptr);
    qf::app::ZebObject* zeb = simulation.GetZeb(kLotSimPlayer);
    ASSERT_NE(zeb, nullptr);
    const qf::app::Tile start = zeb->GetTilePosition();
    const qf::app::Tile first = LotSimReachableTileAt(*world, *zeb, start, 4);
    ASSERT_FALSE(first == qf::app::Tile::NotSet);
    const qf::app::Tile second = LotSimReachableTileAt(*world, *zeb, first, 3);
    ASSERT_FALSE(second == qf::app::Tile::NotSet);

    // As the ground tap queues it: no object, the tapped tile.
    zeb->QueueZebAction(Symbol("ACTION_WALKTO"), nullptr, first, Symbol(), -1);
    ASSERT_EQ(zeb->GetCurrentActionID(), Symbol("ACTION_WALKTO"));
    bool redirected = false;
    bool walked = false;
    for (int frame = 0; frame < 2000 && zeb->GetCurrentActionID() == Symbol("ACTION_WALKTO"); ++frame) {
        simulation.Step();
        walked = walked || zeb->GetCurrentState() == Symbol("ZEB_STATE_WALKING");
        // The second tap, as the scene gives it to a walker of the tap's
        // action, once the person has left its tile.
        if (!redirected && !(zeb->GetTilePosition() == start)) {
            zeb->RedirectPath(second);
            redirected = true;
        }
    }
    EXPECT_TRUE(walked);
    EXPECT_TRUE(redirected);
    EXPECT_TRUE(zeb->GetTilePosition() == second)
        << "at (" << zeb->GetTilePosition().m_X << "," << zeb->GetTilePosition().m_Z << ")";
    EXPECT_EQ(zeb->GetCurrentActionID(), Symbol(qf::app::ACTION_IDLE));
}

TEST(LotSim, EachShippedObjectActionWalksToItsObjectAndTakesItsPosture)
{
    struct Case {
        const char* m_Action;
        const char* m_Object;
        const char* m_Posture;
        // Run on to the action's end, which leaves the person standing.
        bool m_ToTheEnd;
    };
    const Case cases[] = {
        { "ACTION_SIT_COUCH", "OBJECT_COUCH_BASIC", "POSTURE_SITTING_CHAIR", true },
        { "ACTION_RELAX", "OBJECT_COUCH_BASIC", "POSTURE_RELAXING", false },
        { "ACTION_NAP", "OBJECT_COUCH_BASIC", "POSTURE_LYING_COUCH", true },
        { "ACTION_SLEEP", "OBJECT_BED_DOUBLE", "POSTURE_LYING_BED", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Action);
        zt::LotSimulation simulation;
        ASSERT_TRUE(simulation.IsReady()) << simulation.GetError();
        qf::app::ZebObject* zeb = simulation.GetZeb(kLotSimPlayer);
        ASSERT_NE(zeb, nullptr);
        qf::app::MapObject* object = simulation.GetScene().FindFirstObjectOfType(Symbol(c.m_Object));
        ASSERT_NE(object, nullptr);
        zeb->QueueZebAction(Symbol(c.m_Action), object, qf::app::Tile(), Symbol(), -1);
        ASSERT_EQ(zeb->GetCurrentActionID(), Symbol(c.m_Action));
        bool walked = false;
        for (int frame = 0; frame < 3000 && zeb->GetPosture() != Symbol(c.m_Posture); ++frame) {
            simulation.Step();
            walked = walked || zeb->GetCurrentState() == Symbol("ZEB_STATE_WALKING");
            if (zeb->GetCurrentActionID() != Symbol(c.m_Action))
                break;
        }
        EXPECT_TRUE(walked);
        EXPECT_EQ(zeb->GetCurrentActionID(), Symbol(c.m_Action));
        EXPECT_EQ(zeb->GetPosture(), Symbol(c.m_Posture));
        EXPECT_EQ(zeb->GetPostureObject(), object);
        if (!c.m_ToTheEnd)
            continue;
        const int64_t limit = simulation.GetElapsedMs() + int64_t(2) * 3600 * 1000;
        while (zeb->GetCurrentActionID() == Symbol(c.m_Action) && simulation.GetElapsedMs() < limit)
            simulation.Step();
        EXPECT_EQ(zeb->GetCurrentActionID(), Symbol(qf::app::ACTION_IDLE));
        EXPECT_EQ(zeb->GetPosture(), Symbol("POSTURE_STANDING"));
    }
}

TEST(LotSim, AnIdleZebPastTheAutonomyCooldownQueuesAnActionOfItsOwn)
{
    zt::LotSimulation simulation;
    ASSERT_TRUE(simulation.IsReady()) << simulation.GetError();
    qf::app::ZebObject* zeb = simulation.GetZeb(kLotSimPartner);
    ASSERT_NE(zeb, nullptr);
    ASSERT_GT(qf::app::Tweaks::AUTONOMY_COOLDOWN, 0);
    // The cool-down, then the scene's turn for a needs check, a tick at most
    // per person.
    const int64_t limit = int64_t(qf::app::Tweaks::AUTONOMY_COOLDOWN) * 1000 + 10000;
    std::string chosen;
    while (simulation.GetElapsedMs() < limit && chosen.empty()) {
        simulation.Step();
        // Anywhere in the queue: an action whose first phase cannot run yet
        // leaves it again at its next frame.
        for (const std::shared_ptr<qf::app::ActionData>& queued : zeb->m_ActionQueue) {
            const qf::app::Action* action = queued ? queued->m_Action : nullptr;
            if (action != nullptr && action->GetID() != Symbol(qf::app::ACTION_IDLE) && chosen.empty())
                chosen = action->GetID().c_str();
        }
    }
    // Nobody told the partner anything: the action is the person's own.
    EXPECT_FALSE(chosen.empty()) << "idle for " << simulation.GetElapsedMs() << " ms";
}

TEST(LotSim, NeedsMoveWithEveryGameTick)
{
    zt::LotSimulation simulation;
    ASSERT_TRUE(simulation.IsReady()) << simulation.GetError();
    qf::app::ZebObject* zeb = simulation.GetZeb(kLotSimPlayer);
    ASSERT_NE(zeb, nullptr);
    ASSERT_FALSE(LotSimMotives(*zeb).empty());
    // Twenty seconds of frames: the needs change only on the frames that
    // hand the person its game tick, once a second, and on each of those.
    int changes = 0;
    int64_t lastChange = -1;
    std::vector<float> before = LotSimMotives(*zeb);
    while (simulation.GetElapsedMs() < 20000) {
        simulation.Step();
        const std::vector<float> now = LotSimMotives(*zeb);
        if (now == before)
            continue;
        if (lastChange >= 0) {
            EXPECT_GE(simulation.GetElapsedMs() - lastChange, 960) << "two changes within a second";
        }
        lastChange = simulation.GetElapsedMs();
        ++changes;
        before = now;
    }
    EXPECT_GE(changes, 18);
    EXPECT_LE(changes, 20);
}

} // namespace
