// Tests of the game scene's visits over a new game from the published
// template: the start states, the start modes, leaving through the fade and
// the host's change, the end of a visit and the game-thread queue.
#include "app/SceneGame.h"

#include "RecordingIconLayer.h"

#include "app/AppEngine.h"
#include "app/SceneGameTestScene.h"
#include "buildmode/live/BuildMode.h"
#include "game/Time.h"
#include "goals/live/GoalKeeper.h"
#include "notifications/ui/GameLayer.h"
#include "worldview/ui/IconLayer.h"
#include "people/live/ZebObject.h"
#include "qf/FutureQueue.h"
#include "qf/Timestep.h"
#include "symbols/SymbolConstants.h"
#include "symbols/Tweaks.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace qf::app::test {
namespace {

// The host makes the scripted scene as its game scene.
class LifeCycleEngine final : public AppEngine {
public:
    // Set when the engine makes its game scene and null until then. It shares the scene with the
    // engine, so a test can read the log and counters of the very object the engine drives.
    std::shared_ptr<ScriptedSceneGame> m_Scene;

protected:
    std::shared_ptr<SceneGame> CreateSceneGame() override
    {
        m_Scene = std::make_shared<ScriptedSceneGame>(this);
        return m_Scene;
    }
};

// Joins the save of the base fixture to an engine and a game layer, so that scene changes, fades
// and icons go through the real classes while the scene records what it was asked to do.
class SceneGameLifeCycleTest : public SceneGameSaveTest {
public:
    void SetUp() override
    {
        // Comes first because the engine below is given m_Save.
        SceneGameSaveTest::SetUp();
        m_Engine = std::make_unique<LifeCycleEngine>();
        m_Engine->SetSaveGame(m_Save);
        AppEngine::HostLinks links;
        links.m_GetSaveGameList = [this] { return std::vector<std::shared_ptr<ISaveGame>> { m_Save }; };
        m_Engine->SetHostLinks(std::move(links));
        // Constructing the layer is enough for GameLayer::GetInstance to return it, which is how
        // the scene finds it.
        m_GameLayer = std::make_unique<GameLayer>();
        auto icons = std::make_unique<RecordingIconLayer>();
        // The pointer is taken before ownership moves to the layer, and stays usable until the
        // layer is destroyed or given other icons.
        m_GameIcons = icons.get();
        m_GameLayer->SetIconLayer(std::move(icons));
    }

    void TearDown() override
    {
        // Undone in the reverse order of SetUp, with the save's fixture last.
        m_GameLayer.reset();
        m_Engine.reset();
        SceneGameSaveTest::TearDown();
    }

    // The host enters the game scene from outside it (a first start).
    ScriptedSceneGame& EnterGameScene(int32_t state, const Symbol& location)
    {
        m_Engine->PerformChangeScene(AppEngine::kSceneGame, state, location, false);
        // Drops what the start itself logged, so the first entry a test sees comes from its own
        // calls.
        m_Engine->m_Scene->m_Log.clear();
        return *m_Engine->m_Scene;
    }

    // The game layer finishes its mode change.
    void FinishFade() { m_GameLayer->OnUpdate(Timestep(16)); }

    std::unique_ptr<LifeCycleEngine> m_Engine;
    std::unique_ptr<GameLayer> m_GameLayer;
    RecordingIconLayer* m_GameIcons = nullptr;
};

// Walks the whole path of a first start for each request: enter, load, finish loading. It checks
// the plan, the preparation and the game layer's mode at the end of it.
TEST_F(SceneGameLifeCycleTest, EachStartStatePlaysInItsStateWorldAndPreparation)
{
    struct Case {
        int32_t requested;
        int32_t state;
        int32_t worldMode;
        // What the world was asked to prepare; "player-home" for the player's.
        std::string prepared;
        // The mode OnFinishedLoading asks for, which build mode then replaces with its own.
        uint32_t gameMode;
    };
    // State 6 is kStatePlaying; world modes 0, 1 and 2 are the house, the other lot and the town
    // map. The digit after "map:" is the preparation flags, so 99 expects the first flag, 1, and
    // 104 the second, 2.
    const Case cases[] = {
        { 97, 6, 0, "player-home", SceneGame::kGameModeLot },
        { 98, 6, 2, "map:0", SceneGame::kGameModeTownMap },
        { 99, 6, 2, "map:1", SceneGame::kGameModeTownMap },
        { 100, 6, 1, "player-home", SceneGame::kGameModeLot },
        { 101, 6, 0, "player-home", SceneGame::kGameModeLot },
        { 102, 6, 0, "player-home", SceneGame::kGameModeLot },
        { 104, 6, 2, "map:2", SceneGame::kGameModeTownMap },
        { 151, 151, 2, "map:0", SceneGame::kGameModeIntro },
        { -1, 6, 0, "player-home", SceneGame::kGameModeLot },
        { 7, 7, 0, "player-home", SceneGame::kGameModeLot },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.requested);
        // A location with no house record falls back to the player's home.
        ScriptedSceneGame& scene = EnterGameScene(c.requested, Symbol("NO_SUCH_HOUSE"));
        EXPECT_TRUE(scene.IsStarted());
        EXPECT_EQ(scene.GetState(), SceneGame::kStateLoadingFirst);
        // The loading task loads; its screen finishes the loading.
        scene.Load();
        // Load alone must not leave a first start; that takes OnFinishedLoading.
        EXPECT_EQ(scene.GetState(), SceneGame::kStateLoadingFirst);
        scene.OnFinishedLoading();
        EXPECT_EQ(scene.GetState(), c.state);
        EXPECT_EQ(scene.GetWorldMode(), c.worldMode);
        const std::string prepared =
            c.prepared == "player-home" ? std::string("house:") + scene.GetPlayerHome().c_str() : c.prepared;
        ASSERT_FALSE(scene.m_Log.empty());
        // The log was emptied on entry, so the preparation has to be the first thing Load caused.
        EXPECT_EQ(scene.m_Log.front(), prepared);
        // Build mode, entered last, switches the game layer to its own mode.
        const uint32_t gameMode = c.state == SceneGame::kStateBuildMode ? BuildMode::kGameModeBuild : c.gameMode;
        EXPECT_EQ(m_GameLayer->GetTargetGameMode(), gameMode);
        EXPECT_EQ(scene.GetBuildMode()->IsActive(), c.state == SceneGame::kStateBuildMode);
        scene.GetBuildMode()->Deactivate();
        scene.m_Log.clear();
        // Leaving for no scene makes the next round a first start again. A change from the running
        // scene would begin in kStateLoadingChange instead.
        m_Engine->PerformChangeScene(AppEngine::kSceneNone, 0, Symbol(), false);
    }
}

TEST_F(SceneGameLifeCycleTest, ALocationWithAHouseRecordIsPreparedItself)
{
    ScriptedSceneGame& scene = EnterGameScene(97, Symbol(HOUSE_PLAYER_HOME));
    // Without a record the scene would fall back to the player's home, and the check below could
    // pass without testing the location.
    ASSERT_TRUE(m_Save->GetHouseRecord(Symbol(HOUSE_PLAYER_HOME)));
    scene.Load();
    EXPECT_EQ(scene.m_Log.front(), "house:HOUSE_PLAYER_HOME");
}

// Covers both sides of the mode given to Start: a first start moves the game time to the clock, a
// change within the scene leaves it alone and needs no separate call to finish loading.
TEST_F(SceneGameLifeCycleTest, AChangeWithinTheSceneKeepsTheClockAndLoadsOnTheNextFrame)
{
    Tweaks::DISABLE_REAL_TIME = false;
    // A device clock a week after the save's epoch.
    Time::Get().SetFixedNowUTC(m_Save->GetOriginTime() + 7 * 86400);
    // An arbitrary time that the clock set above would not produce, so a changed value shows that
    // the clock was read.
    m_Save->SetGameTimeAbsolute(5);
    ScriptedSceneGame& scene = EnterGameScene(97, Symbol(HOUSE_PLAYER_HOME));
    const int32_t firstStartTime = m_Save->GetGameTimeAbsolute();
    EXPECT_NE(firstStartTime, 5);
    scene.Load();
    scene.OnFinishedLoading();

    // Set back to 5 to show that this second start does not touch it.
    m_Save->SetGameTimeAbsolute(5);
    m_Engine->PerformChangeScene(AppEngine::kSceneGame, 98, Symbol("TOWN"), false);
    EXPECT_EQ(m_Save->GetGameTimeAbsolute(), 5);
    EXPECT_EQ(scene.GetState(), SceneGame::kStateLoadingChange);
    // The first visit has loaded already, so the test compares with the count before the update.
    const int loads = scene.m_Loads;
    scene.Update(16);
    EXPECT_EQ(scene.m_Loads, loads + 1);
    // One update is enough: Load sees kStateLoadingChange and finishes the loading itself.
    EXPECT_EQ(scene.GetState(), SceneGame::kStatePlaying);
    EXPECT_EQ(scene.GetWorldMode(), SceneGame::kWorldTownMap);
}

// Here nobody calls Load or OnFinishedLoading; the scene's update has to do both.
TEST_F(SceneGameLifeCycleTest, AFirstStartWithoutALoadingScreenFinishesLoadingOnItsFrame)
{
    ScriptedSceneGame& scene = EnterGameScene(97, Symbol(HOUSE_PLAYER_HOME));
    scene.Update(16);
    EXPECT_EQ(scene.GetState(), SceneGame::kStatePlaying);
    // A second frame must not load the world again.
    scene.Update(16);
    EXPECT_EQ(scene.m_Loads, 1);
}

// Leaving has two gates. The scene stays in its state until the fade ends, and the engine then
// holds the change back while models load in the background.
TEST_F(SceneGameLifeCycleTest, LeavingWaitsForTheFadeAndForBackgroundModelLoads)
{
    struct Case {
        const char* name;
        int backgroundLoads;
    };
    const Case cases[] = { { "no model loading", 0 }, { "two models loading", 2 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedSceneGame& scene = EnterGameScene(97, Symbol(HOUSE_PLAYER_HOME));
        scene.Load();
        scene.OnFinishedLoading();
        // Ends the fade into the lot first, so that the later wait can only be for the fade out.
        FinishFade();
        // Home from the player's own lot still leaves and comes back.
        scene.GoHome(false);
        EXPECT_EQ(scene.GetPendingState(), SceneGame::kStateLeaving);
        // The change has asked for a save, which is still waiting at this point.
        EXPECT_TRUE(m_Engine->IsSavePending());
        scene.Update(16);
        EXPECT_EQ(scene.GetState(), SceneGame::kStatePlaying) << "the fade has not ended";
        FinishFade();
        for (int i = 0; i < c.backgroundLoads; ++i)
            scene.ChangeBackgroundZebLoads(1);
        scene.Update(16);
        EXPECT_EQ(scene.GetState(), SceneGame::kStateLeaving);
        // The visit is over before the next one begins; the state stays at leaving while the
        // engine waits.
        EXPECT_FALSE(scene.IsStarted());
        // Runs one pass more than there are loads. With two, the checks made at counts 2 and 1
        // keep the scene leaving, and the third, at 0, starts the next visit.
        for (int i = 0; i <= c.backgroundLoads; ++i) {
            m_Engine->CheckChangeScene();
            EXPECT_EQ(scene.GetState(), i < c.backgroundLoads ? SceneGame::kStateLeaving : SceneGame::kStateLoadingChange);
            scene.ChangeBackgroundZebLoads(-1);
        }
        scene.Update(16);
        EXPECT_EQ(scene.GetState(), SceneGame::kStatePlaying);
        EXPECT_EQ(scene.GetWorldMode(), SceneGame::kWorldHouse);
        EXPECT_EQ(scene.GetLocation(), scene.GetPlayerHome());
        m_Engine->PerformChangeScene(AppEngine::kSceneNone, 0, Symbol(), false);
    }
}

// Checks the request and not the journey: the pending state and the stored request show the choice
// before any fade has run.
TEST_F(SceneGameLifeCycleTest, GotoMapForObjectChoosesTheStartStateByHouse)
{
    struct Case {
        const char* house;
        // -2: no change is asked for.
        int32_t state;
    };
    const Case cases[] = { { "HOUSE_PLAYER_HOME", 102 }, { "HOUSE_NEIGHBOUR", -1 }, { "", -2 } };
    int placeholder = 0;
    // Only the scene's house lookup sees the object.
    MapObject* object = reinterpret_cast<MapObject*>(&placeholder);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.house);
        ScriptedSceneGame& scene = EnterGameScene(97, Symbol(HOUSE_PLAYER_HOME));
        // Fixes the answer of the house lookup, so the object itself does not matter. An empty
        // name stands for an object without a house.
        scene.m_HouseForObject = Symbol(c.house);
        scene.GotoMapForObject(nullptr);
        // A null object must leave nothing pending, which also shows that the next call starts
        // from a clean state.
        EXPECT_EQ(scene.GetPendingState(), 0);
        scene.GotoMapForObject(object);
        if (c.state == -2) {
            EXPECT_EQ(scene.GetPendingState(), 0);
        } else {
            EXPECT_EQ(scene.GetPendingState(), SceneGame::kStateLeaving);
            EXPECT_EQ(scene.GetNextSceneRequest().m_State, c.state);
            EXPECT_EQ(scene.GetNextSceneRequest().m_Location, Symbol(c.house));
        }
        // Ends the visit, and with it the pending leave, before the next row.
        m_Engine->PerformChangeScene(AppEngine::kSceneNone, 0, Symbol(), false);
    }
}

// Calls End directly and compares the whole log, so the order of the steps is checked along with
// their presence. Children are sent home only when the lot is not the player's, no adult is there
// and the flag is unset.
TEST_F(SceneGameLifeCycleTest, EndingAVisitSendsUnattendedChildrenHomeBeforeStoringThePeople)
{
    struct Case {
        const char* name;
        const char* location;
        bool adultPresent;
        bool flag;
        std::vector<std::string> log;
    };
    const Case cases[] = {
        { "only children on another lot", "HOUSE_NEIGHBOUR", false, false, { "children-home", "store-people", "unload" } },
        { "an adult on another lot", "HOUSE_NEIGHBOUR", true, false, { "store-people", "unload" } },
        { "only children at home", "", false, false, { "store-people", "unload" } },
        { "the change's flag keeps the people", "HOUSE_NEIGHBOUR", false, true, { "unload" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedSceneGame& scene = EnterGameScene(97, Symbol(HOUSE_PLAYER_HOME));
        // An empty location in the table means the player's home, whatever the save calls it.
        scene.SetLocation(*c.location ? Symbol(c.location) : scene.GetPlayerHome());
        scene.m_HasActiveAdult = c.adultPresent;
        // Start and the row's preparation may have logged something; what follows belongs to End
        // alone.
        scene.m_Log.clear();
        scene.End(c.flag);
        EXPECT_FALSE(scene.IsStarted());
        EXPECT_EQ(scene.m_Log, c.log);
        // Starts the scene again, so the next round's change finds a visit running as the engine
        // expects.
        scene.Start(97, 1);
    }
}

TEST_F(SceneGameLifeCycleTest, EndingAVisitDeactivatesThePeopleOfTheLotAndClearsTheGameLayersIcons)
{
    RecordingIconLayer* icons = m_GameIcons;
    ASSERT_EQ(m_GameLayer->GetIconLayer(), icons);
    // The icons may have been cleared before the test began, so one further clear is what counts.
    const int clearsBefore = icons->m_ClearCount;
    // A plain scene instead of the scripted one, because the real storing and removing of people
    // is under test.
    SceneGame scene(m_Engine.get());
    scene.InitZebs();
    // The test holds the people too, whatever the end does with them.
    std::vector<qf::Ref<ZebObject>> people;
    for (const auto& [id, zeb] : scene.GetZebRegistry().GetZebs()) {
        scene.AddToActiveZebs(zeb.get());
        people.push_back(zeb);
    }
    // With nobody on the lot the checks below would pass without proving anything.
    ASSERT_FALSE(people.empty());
    scene.SetLocation(Symbol("HOUSE_NEIGHBOUR"));
    scene.End(false);
    EXPECT_TRUE(scene.GetZebRegistry().GetActive().Empty());
    for (const qf::Ref<ZebObject>& zeb : people)
        EXPECT_FALSE(zeb->IsActive()) << zeb->GetID().c_str();
    // No icon layer was handed to the scene: it takes the game layer's.
    EXPECT_EQ(icons->m_ClearCount, clearsBefore + 1);
}

// Only one person is made active, so the counts show that a save writes the people on the lot and
// leaves the other registered ones alone.
TEST_F(SceneGameLifeCycleTest, ASaveWritesThePeopleOfTheLotAndTheGoals)
{
    RecordingPeopleScene scene(m_Engine.get());
    scene.InitZebs();
    const auto& zebs = scene.GetZebRegistry().GetZebs();
    ASSERT_FALSE(zebs.Empty());
    ZebObject* inLot = zebs.begin()->second.get();
    scene.AddToActiveZebs(inLot);
    scene.Save();
    // Expects exactly one write for the active person and none for the rest.
    for (const auto& [id, zeb] : zebs)
        EXPECT_EQ(RecordingPeopleScene::Recording(zeb.get())->GetSerializeCount(), zeb.get() == inLot ? 1 : 0)
            << id.c_str();
    EXPECT_EQ(scene.Goals().m_SaveCount, 1);
}

// Sets several markers at once and finishes the loading twice: the first time completes their
// events in a fixed order, the second completes none.
TEST_F(SceneGameLifeCycleTest, SaveMarkersCompleteTheirEventsOnceAndAreCleared)
{
    ScriptedSceneGame& scene = EnterGameScene(97, Symbol(HOUSE_PLAYER_HOME));
    // A value other than running, so that the added person's marker can be seen to restore it.
    m_Save->SetExistence(SaveGame::kAddZebTownmap);
    m_Save->SetNPCWasAdded(true);
    m_Save->SetZebWasDeleted(true);
    m_Save->SetVisitedSalon(true);
    m_Save->AddPendingCompletedGoal(Symbol("GOAL_TEST_FIRST"));
    m_Save->AddPendingCompletedGoal(Symbol("GOAL_TEST_SECOND"));
    scene.Load();
    // Entries from the load are dropped, since the events come from OnFinishedLoading.
    scene.m_Log.clear();
    scene.OnFinishedLoading();
    std::vector<std::string> completed;
    for (const std::string& entry : scene.m_Log) {
        // The prefix "complete:" has nine characters, so the rest from position 9 is the goal's
        // name.
        if (entry.rfind("complete:", 0) == 0)
            completed.push_back(entry.substr(9));
    }
    // The markers follow the order of the code that handles them, with an added person giving two
    // events. The pending goals come last, in the order they were added.
    const std::vector<std::string> expected = { "GOAL_ADDZEBTOTOWN", "GOAL_TUTE_ADD_ZEB", "GOAL_LEAVE_TOWN",
                                                "GOAL_TUTE_VISIT_SALON", "GOAL_TEST_FIRST", "GOAL_TEST_SECOND" };
    EXPECT_EQ(completed, expected);
    EXPECT_EQ(m_Save->GetExistence(), SaveGame::kGameRunning);
    scene.m_Log.clear();
    // Called again without a new load, because the cleared markers alone must keep the events from
    // repeating.
    scene.OnFinishedLoading();
    for (const std::string& entry : scene.m_Log)
        EXPECT_NE(entry.rfind("complete:", 0), 0u) << "completed again: " << entry;
}

TEST_F(SceneGameLifeCycleTest, TheTownMapUnderAForcedSpendGoalLeavesTheSaveAddingAPerson)
{
    for (bool forced : { false, true }) {
        SCOPED_TRACE(forced);
        ScriptedSceneGame& scene = EnterGameScene(97, Symbol(HOUSE_PLAYER_HOME));
        m_Save->SetExistence(SaveGame::kGameRunning);
        // Replaced before GotoMap, which asks the goal keeper whether a forced goal is active.
        scene.SetGoalKeeper(std::make_unique<ForcedSpendGoalKeeper>(m_Save, forced));
        scene.GotoMap();
        EXPECT_EQ(m_Save->GetExistence(), forced ? SaveGame::kAddZebTownmap : SaveGame::kGameRunning);
        EXPECT_EQ(scene.GetNextSceneRequest().m_State, 98);
        EXPECT_EQ(scene.GetNextSceneRequest().m_Location, Symbol("TOWN"));
        // Both rounds use the same scene, so the count adds up: 1 after the first change and 2
        // after the second.
        EXPECT_EQ(scene.m_BuildModeSuspensions, 1 + int(forced));
    }
}

// Queues one callback from the test's thread and one from another, and shows that neither runs
// until the queue is flushed.
TEST(SceneGameRunOnGameThread, RunsAtTheQueuesNextFlushFromAnyThread)
{
    EXPECT_FALSE(SceneGame::RunOnGameThread([] {})) << "no queue installed";
    FutureQueue queue;
    SceneGame::SetGameThreadQueue(&queue);
    std::vector<int> ran;
    EXPECT_TRUE(SceneGame::RunOnGameThread([&ran] { ran.push_back(1); }));
    std::thread other([&ran] { SceneGame::RunOnGameThread([&ran] { ran.push_back(2); }); });
    // Joining first fixes the order, with 2 queued after 1, and ensures both are in the queue
    // before the checks.
    other.join();
    EXPECT_TRUE(ran.empty());
    queue.Flush();
    EXPECT_EQ(ran, (std::vector<int> { 1, 2 }));
    // The queue is local to the test, so it is taken out before it is destroyed.
    SceneGame::SetGameThreadQueue(nullptr);
}

} // namespace
} // namespace qf::app::test
