// Tests of the game layer host: its registration, the frame and pointer
// queue, the save rules and retries, scene changes and the start state.
#include "app/AppEngine.h"

#include "RecordingSoundManager.h"
#include "ScriptedSoundKit.h"

#include "app/DebugLayer.h"
#include "app/Scene.h"
#include "app/SceneGame.h"
#include "game/Time.h"
#include "network/OnlineManagerUtils.h"
#include "notifications/ui/GameLayer.h"
#include "store/ui/ShopBrowseLayer.h"
#include "qf/PointerEvent.h"
#include "qf/Timestep.h"
#include "qf/layer/LayerStack.h"
#include "notifications/ui/AppSettings.h"
#include "qf/sound/SoundManager.h"
#include "save/TestSaveGame.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/live/MapObject.h"
#include "world/live/ZebLoader.h"
#include "people/live/ZebObject.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using qf::app::AppEngine;
using qf::app::GameInputEventArg;
using qf::app::SceneGame;
using qf::app::Symbol;
using qf::app::TestSaveGame;

// A game scene that records what the host hands it.
class AppEngineRecordingScene final : public SceneGame {
public:
    // ProcessInput gets the argument by reference, so the record keeps a copy that can be checked
    // after the frame has ended.
    struct Input {
        int32_t m_Type;
        GameInputEventArg m_Arg;
    };

    explicit AppEngineRecordingScene(AppEngine* engine) : SceneGame(engine) {}

    // Only notes the input and does not forward it to SceneGame, so the pointer tests see what the
    // host delivers without the real scene acting on it.
    void ProcessInput(int32_t type, const GameInputEventArg& arg) override { m_Inputs.push_back({ type, arg }); }
    // The real frame too: it runs the load step that a start leaves pending.
    void Update(int32_t ms) override
    {
        // Noted before the hold is looked at, so a held scene still shows that the host gave it
        // the frame. Only the real update, and with it the load step, is left out.
        m_Updates.push_back(ms);
        if (!m_HoldLoadStep)
            SceneGame::Update(ms);
    }
    // Replaces the real scene save by a log entry. It writes through m_Log without a check, so the
    // host must have set that pointer first, as CreateSceneGame does.
    void Save() override { m_Log->push_back("scene save"); }
    void Start(int32_t state, int32_t mode) override
    {
        // The real start runs before the note, so the location and the started flag that the tests
        // read are those of SceneGame itself.
        SceneGame::Start(state, mode);
        m_Starts.push_back({ state, mode });
    }
    void End(bool flag) override { m_Ends.push_back(flag); }
    // CheckChangeScene puts a scene change off while this is not 0, so a test can stage running
    // loads by setting the field alone.
    int32_t GetBackgroundLoadCount() const override { return m_BackgroundLoads; }

    std::vector<Input> m_Inputs;
    std::vector<int32_t> m_Updates;
    std::vector<std::pair<int32_t, int32_t>> m_Starts;
    std::vector<bool> m_Ends;
    int32_t m_BackgroundLoads = 0;
    // Keeps a pending load step pending, as a scene still loading would.
    bool m_HoldLoadStep = false;
    std::vector<std::string>* m_Log = nullptr;
};

// A host whose game scene records; the scene shares the host's log.
class AppEngineWithRecordingScene final : public AppEngine {
public:
    // The returned pointer gives the scene to the host, while m_Scene only observes it and is
    // valid as long as the host keeps the scene. Were the host to create a second scene, m_Scene
    // would move to that one, which is how a test can tell that the first is reused.
    std::shared_ptr<SceneGame> CreateSceneGame() override
    {
        auto scene = std::make_shared<AppEngineRecordingScene>(this);
        scene->m_Log = &m_Log;
        m_Scene = scene.get();
        return scene;
    }

    // Enters the game scene as a start-up would, through its load step.
    void EnterGameScene()
    {
        // ChangeScene only records the request and CheckChangeScene carries it out. OnSceneLoad
        // must come last, since m_Scene is null until the host has created the scene. Calling it
        // directly spares the tests a frame, so m_Updates is still empty when they begin.
        ChangeScene(kSceneGame, 97, Symbol("HOUSE_PLAYER_HOME"), false);
        CheckChangeScene();
        m_Scene->OnSceneLoad();
    }

    AppEngineRecordingScene* m_Scene = nullptr;
    // One list for both the scene and the save game, so the order of their entries shows which of
    // them saved first.
    std::vector<std::string> m_Log;
};

// A save game that notes its saves in the host's log.
class AppEngineLoggingSave final : public TestSaveGame {
public:
    // The log is borrowed and not owned, so it has to exist for as long as Save can be called.
    explicit AppEngineLoggingSave(std::vector<std::string>* log) : m_Log(log) {}
    bool Save() override
    {
        // The entry is made before the base class saves and names the result that m_SaveResult has
        // set up, so a failed attempt leaves a trace too.
        m_Log->push_back(m_SaveResult ? "save" : "failed save");
        return TestSaveGame::Save();
    }
    std::vector<std::string>* m_Log;
};

// The clock has its server time and the scene has loaded, so saving is up to
// the host's other rules; afterwards the clock is back in its start-up state.
class AppEngineTest : public testing::Test {
protected:
    void SetUp() override
    {
        qf::app::Time::Get().SetWaitingForServer(false);
        qf::app::Time::Get().SetLoadPending(false);
    }
    void TearDown() override
    {
        qf::app::Time::Get().SetWaitingForServer(false);
        qf::app::Time::Get().SetLoadPending(true);
    }
};

TEST_F(AppEngineTest, IsTheLayerHostWhileItLives)
{
    // The registration is process-wide, so this also needs every earlier host to have withdrawn
    // itself. The inner block ends the engine's life early to show that its destructor does so.
    EXPECT_EQ(AppEngine::GetCanvas(), nullptr);
    {
        AppEngine engine;
        EXPECT_EQ(AppEngine::GetCanvas(), &engine);
        EXPECT_STREQ(engine.GetName(), "AppEngine");
    }
    EXPECT_EQ(AppEngine::GetCanvas(), nullptr);
}

TEST_F(AppEngineTest, EnteringTheStackBringsTheDeveloperOverlayOnTop)
{
    qf::LayerStack stack;
    auto engine = std::make_shared<AppEngine>();
    stack.Push(engine);
    // One push gives two layers, because the host adds the developer overlay itself when it enters
    // the stack. The front of the list is the bottom layer and the back is the top one.
    ASSERT_EQ(stack.GetLayers().size(), 2u);
    EXPECT_EQ(stack.GetLayers().front(), engine);
    EXPECT_NE(dynamic_cast<qf::app::DebugLayer*>(stack.GetLayers().back().get()), nullptr);
    stack.Clear();
}

TEST_F(AppEngineTest, FirstUpdateMakesTheHarmlessChangeToNoScene)
{
    AppEngine engine;
    // A new host starts with a change to kSceneNone already waiting. That alone blocks saving, and
    // carrying it out leaves the scene kind as it was but opens the way for saves.
    EXPECT_TRUE(engine.HasPendingSceneChange());
    EXPECT_FALSE(engine.CanSaveNow()) << "a change is pending";
    engine.CheckChangeScene();
    EXPECT_FALSE(engine.HasPendingSceneChange());
    EXPECT_EQ(engine.GetSceneKind(), AppEngine::kSceneNone);
    EXPECT_TRUE(engine.CanSaveNow());
}

TEST_F(AppEngineTest, SceneGetsFrameTimeClampedTo135MsAndTheOnlineActionsTheRawTime)
{
    AppEngineWithRecordingScene engine;
    engine.EnterGameScene();
    std::vector<int32_t> online;
    // The values sit around the limit: 135 passes unchanged, 136 is the first to be cut, and 500
    // shows that a long stall still gives the scene only 135. A frame of 0 ms is passed on as
    // well.
    for (int32_t ms : { 0, 16, 135, 136, 500 }) {
        engine.Update(ms);
        online.push_back(qf::app::OnlineManagerUtils::GetLastUpdateMilliseconds());
    }
    EXPECT_EQ(engine.m_Scene->m_Updates, (std::vector<int32_t> { 0, 16, 135, 135, 135 }));
    EXPECT_EQ(online, (std::vector<int32_t> { 0, 16, 135, 136, 500 }));
}

TEST_F(AppEngineTest, OnlineActionsUpdateEveryFrameEvenWithoutAScene)
{
    AppEngine engine;
    // The counter belongs to the process and earlier tests have raised it, so only the difference
    // made by this one update is compared.
    const int before = qf::app::OnlineManagerUtils::GetUpdateCount();
    engine.OnUpdate(qf::Timestep(40));
    EXPECT_EQ(qf::app::OnlineManagerUtils::GetUpdateCount(), before + 1);
    EXPECT_EQ(qf::app::OnlineManagerUtils::GetLastUpdateMilliseconds(), 40);
}

TEST_F(AppEngineTest, PointerEventsAreRoundedAndReachTheSceneAsOneTrack)
{
    AppEngineWithRecordingScene engine;
    engine.EnterGameScene();
    struct Case {
        qf::PointerEvent m_Event;
        int32_t m_Type;
        int32_t m_X;
        int32_t m_Y;
    };
    // Halves round upwards: 10.5 becomes 11 and 7.5 becomes 8, while -0.5 becomes 0, where
    // std::round would give -1. -1.51 is past the half and becomes -2. A cancel drops its
    // position, so 99 arrives as 0.
    const Case cases[] = {
        { qf::PointerPressEvent(10.5f, 20.49f, 3), 0, 11, 20 },
        { qf::PointerMoveEvent(-0.5f, -1.51f, 3), 1, 0, -2 },
        { qf::PointerReleaseEvent(7.49f, 7.5f, 3), 2, 7, 8 },
        { qf::PointerCancelEvent(99.0f, 99.0f, 3), 3, 0, 0 },
    };
    for (const Case& c : cases)
        EXPECT_TRUE(engine.OnEvent(c.m_Event));
    // An event that is not a pointer event is refused and leaves nothing in the queue, which the
    // count of inputs after the frame confirms.
    EXPECT_FALSE(engine.OnEvent(qf::Event(qf::EventClick)));
    EXPECT_TRUE(engine.m_Scene->m_Inputs.empty()) << "queued until the frame";
    engine.Update(16);
    ASSERT_EQ(engine.m_Scene->m_Inputs.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const auto& input = engine.m_Scene->m_Inputs[i];
        EXPECT_EQ(input.m_Type, cases[i].m_Type);
        EXPECT_EQ(input.m_Arg.m_Tracks[0].m_Id, 3);
        // A single event fills all points of its track with the same position, so each of them is
        // compared with the one expected pair.
        for (const auto& point : input.m_Arg.m_Tracks[0].m_Points) {
            EXPECT_EQ(point.m_X, cases[i].m_X);
            EXPECT_EQ(point.m_Y, cases[i].m_Y);
        }
        // The tracks that no pointer uses are marked by the id -1 and hold no points, so a scene
        // can tell them from a pointer with id 0.
        EXPECT_EQ(input.m_Arg.m_Tracks[1].m_Id, -1);
        EXPECT_EQ(input.m_Arg.m_Tracks[2].m_PointCount, 0);
        EXPECT_EQ(input.m_Arg.m_ElapsedMs, 0);
    }
}

TEST_F(AppEngineTest, ReleaseAfterSixtyMovesInOneFrameArrives)
{
    AppEngineWithRecordingScene engine;
    engine.EnterGameScene();
    engine.OnEvent(qf::PointerPressEvent(0, 0, 1));
    // With the press and the release this makes 62 events in one frame. The test does not fix how
    // many inputs come out, only that the press is first, the release last and the newest move
    // just before it, so moves may be merged but neither end of the touch may be lost.
    for (int i = 1; i <= 60; ++i)
        engine.OnEvent(qf::PointerMoveEvent(float(i), 0, 1));
    engine.OnEvent(qf::PointerReleaseEvent(61, 0, 1));
    engine.Update(16);
    const auto& inputs = engine.m_Scene->m_Inputs;
    ASSERT_FALSE(inputs.empty());
    EXPECT_EQ(inputs.front().m_Type, 0);
    EXPECT_EQ(inputs.back().m_Type, 2);
    // Point 2 is the newest position of a track: 61 for the release here, and 60 for the last move
    // below.
    EXPECT_EQ(inputs.back().m_Arg.m_Tracks[0].m_Points[2].m_X, 61);
    EXPECT_EQ(inputs[inputs.size() - 2].m_Arg.m_Tracks[0].m_Points[2].m_X, 60) << "the last move holds the newest position";
}

TEST_F(AppEngineTest, NoPointerEventsReachAnythingWithoutAGameScene)
{
    AppEngineWithRecordingScene engine;
    // Carries out the initial change to no scene, so the missing scene is the only reason why the
    // press stays in the queue.
    engine.CheckChangeScene();
    engine.OnEvent(qf::PointerPressEvent(1, 1, 0));
    engine.Update(16);
    EXPECT_EQ(engine.GetPointerQueue().GetCount(0), 1u) << "kept until a scene drains or clears";
    engine.ClearPointerEvents();
    EXPECT_EQ(engine.GetPointerQueue().GetCount(0), 0u);
}

TEST_F(AppEngineTest, EachSaveRuleAloneHoldsTheSaveBack)
{
    // m_Set breaks one rule on a host that could otherwise save. m_Undo puts back what outlives
    // that host, such as the clock and the transfer flag, or the next case would fail for the
    // wrong reason. It is empty where the state goes away with the host or the game layer.
    struct Case {
        const char* m_Name;
        std::function<void(AppEngineWithRecordingScene&, std::shared_ptr<qf::Layer>&)> m_Set;
        std::function<void()> m_Undo;
    };
    bool loadingStarted = false;
    const Case cases[] = {
        { "loading task started",
          [&](AppEngineWithRecordingScene& engine, std::shared_ptr<qf::Layer>&) {
              AppEngine::HostLinks links;
              // The link reads the flag each time it is called, so setting the flag after the
              // links are in place is enough to block the save.
              links.m_IsLoadingTaskStarted = [&] { return loadingStarted; };
              engine.SetHostLinks(links);
              loadingStarted = true;
          },
          [&] { loadingStarted = false; } },
        { "character creation",
          [](AppEngineWithRecordingScene& engine, std::shared_ptr<qf::Layer>&) {
              // PerformChangeScene acts at once and leaves no change pending, so it is the scene
              // kind that blocks the save and not the rule about waiting changes.
              engine.PerformChangeScene(AppEngine::kSceneCharacterCreation, -1, Symbol(), false);
          },
          [] {} },
        { "shop browse screen",
          [](AppEngineWithRecordingScene&, std::shared_ptr<qf::Layer>& gameLayer) {
              // The host is never handed this layer and still notices it. Storing it in gameLayer
              // keeps it alive after the lambda returns, up to the end of the loop pass.
              auto layer = std::make_shared<qf::app::GameLayer>();
              layer->AddMenuLayer(std::make_shared<qf::app::ShopBrowseLayer>());
              gameLayer = layer;
          },
          [] {} },
        { "scene change pending",
          [](AppEngineWithRecordingScene& engine, std::shared_ptr<qf::Layer>&) {
              // CheckChangeScene is deliberately not called, so the request stays open while the
              // save is tried.
              engine.ChangeScene(AppEngine::kSceneGame, 98, Symbol(), false);
          },
          [] {} },
        { "waiting for the server's time",
          [](AppEngineWithRecordingScene&, std::shared_ptr<qf::Layer>&) {
              qf::app::Time::m_Time.SetWaitingForServer(true);
          },
          [] { qf::app::Time::m_Time.SetWaitingForServer(false); } },
        { "the scene's load step still to run",
          [](AppEngineWithRecordingScene& engine, std::shared_ptr<qf::Layer>&) {
              qf::app::Time::m_Time.SetLoadPending(true);
              // The loop runs a frame after this, and the real scene update could finish the load
              // step in it and lift the rule. Holding the step keeps the rule in force until the
              // checks are done.
              engine.m_Scene->m_HoldLoadStep = true;
          },
          [] { qf::app::Time::m_Time.SetLoadPending(false); } },
        { "cloud transfer",
          [](AppEngineWithRecordingScene&, std::shared_ptr<qf::Layer>&) {
              qf::app::OnlineManagerUtils::SetTransferRunning(true);
          },
          [] { qf::app::OnlineManagerUtils::SetTransferRunning(false); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        AppEngineWithRecordingScene engine;
        engine.EnterGameScene();
        auto save = std::make_shared<AppEngineLoggingSave>(&engine.m_Log);
        engine.SetSaveGame(save);
        // Shows that no other rule is in the way before the case breaks its own. Without this a
        // leftover from an earlier case could make the checks below pass by accident.
        ASSERT_TRUE(engine.CanSaveNow());
        std::shared_ptr<qf::Layer> gameLayer;
        c.m_Set(engine, gameLayer);
        EXPECT_FALSE(engine.CanSaveNow());
        // All ways to a save are tried: the request, the frame that would serve it and the
        // immediate attempt. None may reach the save game, and the request must survive them so
        // that it can be served later.
        engine.SaveWhenSafe();
        engine.Update(16);
        EXPECT_FALSE(engine.SaveNowIfSafe());
        EXPECT_EQ(save->m_SaveCount, 0);
        EXPECT_TRUE(engine.IsSavePending());
        c.m_Undo();
    }
}

TEST_F(AppEngineTest, SaveDuringShopBrowseHappensAtTheNextUpdateBeforeTheScene)
{
    AppEngineWithRecordingScene engine;
    engine.EnterGameScene();
    auto save = std::make_shared<AppEngineLoggingSave>(&engine.m_Log);
    engine.SetSaveGame(save);
    qf::app::GameLayer gameLayer;
    gameLayer.AddMenuLayer(std::make_shared<qf::app::ShopBrowseLayer>());
    engine.SaveWhenSafe();
    engine.Update(16);
    EXPECT_EQ(save->m_SaveCount, 0);
    // Closing the shop screen is the only thing that changes between the two frames, and the
    // request is not made again. The second save therefore comes from the one that was kept.
    gameLayer.ClearMenuLayers();
    engine.Update(16);
    EXPECT_EQ(save->m_SaveCount, 1);
    EXPECT_FALSE(engine.IsSavePending());
    // The scene saves first and the save game after it, so what the scene puts in its save can be
    // part of what is stored.
    EXPECT_EQ(engine.m_Log, (std::vector<std::string> { "scene save", "save" }));
    // The scene gets its frame both while the save is held back and in the frame that saves.
    EXPECT_EQ(engine.m_Scene->m_Updates.size(), 2u);
}

TEST_F(AppEngineTest, SaveRequestedDuringASceneChangeWaitsForTheChange)
{
    AppEngineWithRecordingScene engine;
    engine.EnterGameScene();
    auto save = std::make_shared<AppEngineLoggingSave>(&engine.m_Log);
    engine.SetSaveGame(save);
    engine.ChangeScene(AppEngine::kSceneGame, 98, Symbol("TOWN"), false);
    EXPECT_FALSE(engine.m_Scene->IsStarted()) << "a change clears the started flag";
    engine.SaveWhenSafe();
    // This frame comes while the change is still pending, so the request has to be carried over
    // into the new visit.
    engine.Update(16);
    EXPECT_EQ(save->m_SaveCount, 0);
    engine.CheckChangeScene();
    // The new visit loads on its first frame and runs its load step, which
    // the clock waits for, on the next.
    engine.Update(16);
    engine.Update(16);
    EXPECT_EQ(save->m_SaveCount, 1);
}

TEST_F(AppEngineTest, FailedSaveStaysPendingAndIsRetriedOnceASecond)
{
    AppEngineWithRecordingScene engine;
    engine.EnterGameScene();
    auto save = std::make_shared<AppEngineLoggingSave>(&engine.m_Log);
    engine.SetSaveGame(save);
    int callbacks = 0;
    engine.AddSaveCallback([&] { ++callbacks; });
    save->m_SaveResult = false;
    engine.SaveWhenSafe();
    engine.Update(16);
    EXPECT_EQ(save->m_SaveCount, 1);
    EXPECT_TRUE(engine.IsSavePending()) << "the change must not be lost";
    EXPECT_EQ(callbacks, 0) << "callbacks wait for a save that completes";
    // 62 frames of 16 ms make 992 ms, just short of kSaveRetryMs, and the next frame brings it to
    // 1008. The frame of the failed attempt is not counted, as it would already have reached 1008
    // within this loop.
    for (int i = 0; i < 62; ++i)
        engine.Update(16);
    EXPECT_EQ(save->m_SaveCount, 1) << "992 ms of frames: not yet";
    engine.Update(16);
    EXPECT_EQ(save->m_SaveCount, 2) << "after a second of frames it tries again";
    save->m_SaveResult = true;
    // One long frame is enough for the retry, so the wait counts the raw time. With the scene's
    // limit of 135 ms this frame would not have reached the second.
    engine.Update(1000);
    EXPECT_EQ(save->m_SaveCount, 3);
    EXPECT_FALSE(engine.IsSavePending());
    EXPECT_EQ(callbacks, 1);
}

TEST_F(AppEngineTest, CallbackAddedFromACallbackRunsOneSaveLater)
{
    AppEngine engine;
    auto log = std::make_shared<std::vector<std::string>>();
    auto save = std::make_shared<AppEngineLoggingSave>(log.get());
    engine.SetSaveGame(save);
    // The inner callback is added while the list is being run. It must not join the run in
    // progress, and each callback runs for one save only, so the second save logs "second" and
    // does not log "first" again.
    engine.AddSaveCallback([&] {
        log->push_back("first");
        engine.AddSaveCallback([&] { log->push_back("second"); });
    });
    // DoSave does not ask CanSaveNow: the new host's first scene change is still pending here and
    // the save goes ahead all the same.
    EXPECT_TRUE(engine.DoSave());
    EXPECT_EQ(*log, (std::vector<std::string> { "save", "first" }));
    EXPECT_TRUE(engine.DoSave());
    EXPECT_EQ(*log, (std::vector<std::string> { "save", "first", "save", "second" }));
}

TEST_F(AppEngineTest, WithoutASaveGameNothingIsSavedAndTheRequestAndCallbacksWait)
{
    AppEngineWithRecordingScene engine;
    engine.EnterGameScene();
    int callbacks = 0;
    engine.AddSaveCallback([&] { ++callbacks; });
    engine.SaveWhenSafe();
    EXPECT_FALSE(engine.DoSave()) << "no save game completed a save";
    // The scene has already saved by the time the host finds that there is no save game, so its
    // entry is there although DoSave reports false.
    EXPECT_EQ(engine.m_Log, (std::vector<std::string> { "scene save" }));
    EXPECT_EQ(callbacks, 0) << "no save happened";
    EXPECT_TRUE(engine.IsSavePending());

    // The save game loaded later takes the request, and the callbacks run
    // after its save.
    auto save = std::make_shared<AppEngineLoggingSave>(&engine.m_Log);
    engine.SetSaveGame(save);
    // The attempt without a save game counts as a failed one, so the next comes only after the
    // retry time. A single frame of that length covers it.
    engine.Update(AppEngine::kSaveRetryMs);
    EXPECT_EQ(save->m_SaveCount, 1);
    EXPECT_FALSE(engine.IsSavePending());
    EXPECT_EQ(callbacks, 1);
}

TEST_F(AppEngineTest, SceneChangesReuseTheGameSceneAndPickTheStartMode)
{
    AppEngineWithRecordingScene engine;
    engine.CheckChangeScene();
    engine.EnterGameScene();
    AppEngineRecordingScene* scene = engine.m_Scene;
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(engine.GetSceneGame(), scene);
    EXPECT_EQ(scene->GetLocation(), Symbol("HOUSE_PLAYER_HOME"));
    engine.ChangeScene(AppEngine::kSceneGame, 98, Symbol("TOWN"), false);
    engine.CheckChangeScene();
    engine.ChangeScene(AppEngine::kSceneGame, 97, Symbol("HOUSE_A"), true);
    engine.CheckChangeScene();
    EXPECT_EQ(engine.m_Scene, scene) << "one game scene for every change";
    EXPECT_EQ(scene->m_Starts,
              (std::vector<std::pair<int32_t, int32_t>> { { 97, 1 }, { 98, 2 }, { 97, 1 } }));
    // Only the two changes that leave a running visit end one; entering the first time ends
    // nothing. The flags equal the last argument of the change that ended the visit, false for the
    // town and true for the second house.
    EXPECT_EQ(scene->m_Ends, (std::vector<bool> { false, true }));
    engine.ChangeScene(AppEngine::kSceneCharacterCreation, -1, Symbol(), false);
    engine.CheckChangeScene();
    // The host no longer offers the scene while another kind is shown, but it keeps the object.
    // That is why the old pointer can still be read after the return to the game.
    EXPECT_EQ(engine.GetSceneGame(), nullptr);
    engine.EnterGameScene();
    EXPECT_EQ(scene->m_Starts.back(), (std::pair<int32_t, int32_t> { 97, 1 })) << "from another kind: mode 1";
}

TEST_F(AppEngineTest, SceneChangeWaitsForBackgroundModelLoads)
{
    AppEngineWithRecordingScene engine;
    engine.EnterGameScene();
    // The first check finds two loads running and leaves the request in place. Nothing needs to
    // ask for the change again: the next check after the count drops to 0 carries it out.
    engine.m_Scene->m_BackgroundLoads = 2;
    engine.ChangeScene(AppEngine::kSceneGame, 98, Symbol("TOWN"), false);
    engine.CheckChangeScene();
    EXPECT_TRUE(engine.HasPendingSceneChange());
    engine.m_Scene->m_BackgroundLoads = 0;
    engine.CheckChangeScene();
    EXPECT_FALSE(engine.HasPendingSceneChange());
    EXPECT_EQ(engine.m_Scene->GetLocation(), Symbol("TOWN"));
}

TEST_F(AppEngineTest, DrawingFollowsTheHostsOwnVisibility)
{
    AppEngine engine;
    EXPECT_TRUE(engine.IsVisible());
    engine.SetVisible(false);
    EXPECT_FALSE(engine.IsVisible());
    // OnUpdate gives the same answer for a hidden host as for a shown one.
    EXPECT_TRUE(engine.OnUpdate(qf::Timestep(16))) << "layers below never update";
}

TEST_F(AppEngineTest, LayerUpdateDrivesTheSoundsAndLoadSoundsAppliesTheVolumes)
{
    AppEngine engine;
    qf::app::sound::RecordingMusicManager music;
    qf::app::sound::RecordingAmbientSoundManager ambience;
    zt::ScriptedSoundKit kit;
    qf::sound::SoundManager* soundManager = qf::sound::SoundManager::GetSoundManager();
    ASSERT_NE(soundManager, nullptr);
    // On the scripted layer, whatever the process's manager ran on before.
    soundManager->Shutdown();
    ASSERT_TRUE(soundManager->Initialize(0, 32));
    // Taken after Initialize, so that updates made while the manager started do not count towards
    // the one expected from the layer.
    const int soundUpdates = kit.m_Updates;
    engine.OnUpdate(qf::Timestep(16));
    EXPECT_EQ(kit.m_Updates, soundUpdates + 1);
    EXPECT_EQ(music.m_UpdateCount, 1);
    engine.LoadSounds();
    const auto& paths = ambience.m_LoadedPaths;
    ASSERT_FALSE(paths.empty());
    EXPECT_STREQ(paths.back().c_str(), "/published/data/ambient_sounds.sb");
    EXPECT_EQ(music.m_VolumeCalls, (std::vector<std::string> { std::to_string(engine.GetSettings()->GetMusicVolume()) }))
        << "the settings' volumes applied once";
    soundManager->Shutdown(); // before the kit goes
}

TEST(SceneGame, NonHouseLocations)
{
    // Each name is matched as a whole and with its case, so "TOWN" is outside the houses and
    // "town" is not.
    for (const char* name : { "LIMBO", "TOWN", "TOWN_DRIVING", "WORK", "WORLDRECORDVENUE" })
        EXPECT_TRUE(SceneGame::IsNonHouseLocation(Symbol(name))) << name;
    for (const char* name : { "HOUSE_PLAYER_HOME", "", "town" })
        EXPECT_FALSE(SceneGame::IsNonHouseLocation(Symbol(name))) << name;
}

// A scene for the person-model loader alone: one person, placements noted.
class AppEngineLoaderScene final : public qf::app::IPlacedObjectScene {
public:
    bool IsTownMapView() const override { return false; }
    // The loader gets a plain pointer, and m_Zeb keeps the person alive behind it for the life of
    // the scene. An id other than that of the one person finds nothing.
    qf::app::MapObject* FindZebToLoad(const Symbol& id) override { return id == m_Zeb->GetID() ? m_Zeb.get() : nullptr; }
    void BuildZebModels(qf::app::MapObject&) override {}
    void PlaceLoadedZeb(qf::app::MapObject&, const Vectormath::Aos::Point3&, int, qf::app::MapObject*) override
    {
        ++m_Placed;
    }
    // Collects the changes the loader reports, so a start raises the count by one and a finished
    // load must bring it back to 0.
    void ChangeBackgroundZebLoads(int delta) override { m_Loads += delta; }

    qf::Ref<qf::app::ZebObject> m_Zeb = MakeZeb();

    static qf::Ref<qf::app::ZebObject> MakeZeb()
    {
        qf::Ref<qf::app::ZebObject> zeb = new qf::app::ZebObject(nullptr, nullptr);
        zeb->Init(Symbol("ANN"), Symbol("OBJECT_ADULT"));
        return zeb;
    }
    int m_Placed = 0;
    int m_Loads = 0;
};

TEST_F(AppEngineTest, TheFramesFinishAPersonLoadOnceItsModelsAreBuilt)
{
    AppEngine engine;
    AppEngineLoaderScene scene;
    // The loader reaches the scene through this process-wide pointer, so it has to be set before
    // the load starts. It is cleared at the end because the scene is a local of this test.
    qf::app::IPlacedObjectScene::SetCurrent(&scene);
    qf::app::ZebLoader::GetInstance()->LoadZeb(Symbol("ANN"), Vectormath::Aos::Point3(0.0f, 0.0f, 0.0f), 0, {}, true);
    EXPECT_EQ(scene.m_Loads, 1);
    // The worker builds while frames pass; a frame after it finished places
    // the person.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The worker has no fixed finishing time, so frames are run until the person is placed. The
    // deadline turns a load that never finishes into a failed check instead of a hanging test.
    while (scene.m_Placed == 0 && std::chrono::steady_clock::now() < deadline) {
        engine.Update(16);
        std::this_thread::yield();
    }
    // Exactly one placement and a balanced load count show that the later frames did not finish
    // the same load twice.
    EXPECT_EQ(scene.m_Placed, 1);
    EXPECT_EQ(scene.m_Loads, 0);
    qf::app::ZebLoader::GetInstance()->Reset();
    qf::app::IPlacedObjectScene::SetCurrent(nullptr);
}

} // namespace
