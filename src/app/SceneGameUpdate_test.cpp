// Tests of the game scene's frame over a new game from the published
// template: the one-second tick from the frame time, the people's own ticks
// a few a frame, the pickable-object mask, store deep links and the shake.
#include "RecordingNotificationDirector.h"
#include "app/SceneGame.h"

#include "app/AppEngine.h"
#include "app/SceneGameTestScene.h"
#include "data/MetascoreData.h"
#include "game/Time.h"
#include "goals/live/GoalKeeper.h"
#include "goals/live/Minigame.h"
#include "notifications/ui/GameLayer.h"
#include "notifications/ui/NotificationDirector.h"
#include "people/live/ZebObject.h"
#include "qf/Platform.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qf::app::test {
namespace {

// Drives a scripted game scene frame by frame against a saved game and checks what each frame
// passes on: goal ticks, people's ticks, clock steps, level-up effects, mini-game frames, the
// selection mask, store pages and sea sickness. The fixture links the save to an engine and the
// engine to the scene, and Play() must bring the scene to its playing state before Update()
// reaches the game's own work. Tests then go through Update(), or call UpdateMain(),
// UpdateGameTick() or UpdateZebData() directly to isolate one stage. Results are read from
// counters and logs that the scripted scenes fill.
class SceneGameUpdateTest : public SceneGameSaveTest {
public:
    void SetUp() override
    {
        // The base fixture comes first because the engine is handed its m_Save below.
        SceneGameSaveTest::SetUp();
        m_Engine = std::make_unique<AppEngine>();
        m_Engine->SetSaveGame(m_Save);
        // The scene holds only a raw pointer to the engine, so the engine has to exist first and
        // outlive it.
        m_Scene = std::make_unique<ScriptedSceneGame>(m_Engine.get());
    }

    void TearDown() override
    {
        // Reverse order of SetUp(): the scene goes before the engine it points to, and both go
        // before the base fixture ends.
        m_Scene.reset();
        m_Engine.reset();
        SceneGameSaveTest::TearDown();
    }

    // The scene plays on the player's lot (or what `request` asks for) with
    // its load step done, so that the accumulators start empty.
    void Play(int32_t request = 97)
    {
        m_Scene->Start(request, 1);
        m_Scene->Load();
        m_Scene->OnFinishedLoading();
        // With a load still pending, the first Update() would call OnSceneLoad(), which sends a
        // whole kTickMs through UpdateGameTime(). The accumulators would then no longer start at
        // zero and the frame counts expected by the tests would shift.
        Time::m_Time.SetLoadPending(false);
        // Entries logged while starting and loading are dropped, so a test compares only what its
        // own frames cause.
        m_Scene->m_Log.clear();
    }

    // Ids run from ZEB_1 to ZEB_count in order, which lets a test match the n-th recorded tick
    // with the n-th id.
    static std::vector<Symbol> People(int count)
    {
        std::vector<Symbol> ids;
        for (int i = 1; i <= count; ++i)
            ids.push_back(Symbol(("ZEB_" + std::to_string(i)).c_str()));
        return ids;
    }

    std::unique_ptr<AppEngine> m_Engine;
    std::unique_ptr<ScriptedSceneGame> m_Scene;
};

TEST_F(SceneGameUpdateTest, TheTickRunsOnceTheFrameTimeIsStrictlyOverASecond)
{
    struct Case {
        int32_t frameMs;
        int frames;
        // The frame whose update ran the tick, 0 for none.
        int tickFrame;
        // Milliseconds left in the tick accumulator after the last frame.
        int32_t carried;
    };
    // The tick needs a sum above 1000 and keeps the remainder. Eleven frames of 100 make 1100, so
    // the tick runs on frame 11 and carries 100. Seven frames of 135 make only 945, the eighth
    // makes 1080 and leaves 80.
    const Case cases[] = {
        { 100, 11, 11, 100 },
        { 135, 8, 8, 80 },
        // Exactly 1000 ms is not yet a tick.
        { 125, 8, 0, 1000 },
        { 125, 9, 9, 125 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frameMs << " ms x " << c.frames);
        // A new scene for each row, so that no accumulated time passes from one case to the next.
        m_Scene = std::make_unique<ScriptedSceneGame>(m_Engine.get());
        Play();
        int tickFrame = 0;
        for (int frame = 1; frame <= c.frames; ++frame) {
            // The tick has no return value to look at, so a change in the goal tick count across
            // one Update() marks the frame it ran on.
            const int before = m_Scene->m_GoalTicks;
            m_Scene->Update(c.frameMs);
            if (m_Scene->m_GoalTicks != before) {
                EXPECT_EQ(tickFrame, 0) << "a second tick on frame " << frame;
                tickFrame = frame;
            }
        }
        EXPECT_EQ(tickFrame, c.tickFrame);
        EXPECT_EQ(m_Scene->GetTickAccumulator(), c.carried);
        // Goals are given the whole seconds only: a sum of 1080 passes 1000 on and the other 80
        // stay in the accumulator.
        EXPECT_EQ(m_Scene->Goals().m_UpdatedMs,
                  c.tickFrame ? std::vector<int> { 1000 } : std::vector<int> {});
    }
}

TEST_F(SceneGameUpdateTest, TwentyPeopleTickEightAFrameWithTheTicksLength)
{
    m_Scene->m_Zebs = People(20);
    Play();
    // The tick falls on frame 11, and the walk begins in that same frame because StepZebData()
    // walks right after stepping the time. Eight people tick on frame 11, eight on 12 and the last
    // four on 13; frame 14 shows that nobody gets a second turn.
    for (int frame = 0; frame < 14; ++frame)
        m_Scene->Update(100);
    ASSERT_EQ(m_Scene->m_ZebTicks.size(), 20u);
    for (size_t i = 0; i < 20; ++i) {
        const ScriptedSceneGame::ZebTick& tick = m_Scene->m_ZebTicks[i];
        EXPECT_EQ(tick.m_Id, m_Scene->m_Zebs[i]);
        EXPECT_EQ(tick.m_Ms, 1000);
        // Frames 11, 12 and 13 of the visit (the scene counts from 1).
        EXPECT_EQ(tick.m_Frame, 11 + int(i / 8)) << "person " << i + 1;
    }
}

TEST_F(SceneGameUpdateTest, ATickDuringAnUnfinishedWalkDoesNotRestartIt)
{
    m_Scene->m_Zebs = People(20);
    Play();
    // Called directly, the tick only sets the walk up; the people's ticks are handed out by
    // UpdateZebData(). Passing 0 ms there walks on without adding time that could cause another
    // tick.
    m_Scene->UpdateGameTick(1000);
    m_Scene->UpdateZebData(0);
    // Twelve people are still waiting, so StartZebWalk() is not called and this tick's 3000 ms
    // never reach them. They finish with the 1000 ms stored when the walk began.
    m_Scene->UpdateGameTick(3000);
    m_Scene->UpdateZebData(0);
    m_Scene->UpdateZebData(0);
    ASSERT_EQ(m_Scene->m_ZebTicks.size(), 20u);
    for (const ScriptedSceneGame::ZebTick& tick : m_Scene->m_ZebTicks)
        EXPECT_EQ(tick.m_Ms, 1000);
    EXPECT_TRUE(m_Scene->IsZebWalkFinished());
    // The next tick starts a new walk with its own length.
    m_Scene->UpdateGameTick(2000);
    m_Scene->UpdateZebData(0);
    // One call hands out eight ticks of the new walk, on top of the 20 from the first.
    EXPECT_EQ(m_Scene->m_ZebTicks.size(), 28u);
    EXPECT_EQ(m_Scene->m_ZebTicks.back().m_Ms, 2000);
}

TEST_F(SceneGameUpdateTest, TheWalkGivesEveryPersonOfTheSaveItsOwnTickOnce)
{
    // This scene works on the people of the save instead of a scripted id list, so the lookup by
    // id and place in the map is exercised too.
    RecordingPeopleScene scene(m_Engine.get());
    scene.InitZebs();
    const auto& zebs = scene.GetZebRegistry().GetZebs();
    ASSERT_FALSE(zebs.Empty());
    scene.UpdateGameTick(1000);
    // Division rounded up, so a last partly filled frame counts. With eight a frame, 20 people
    // give (20 + 7) / 8 = 3.
    const size_t frames = (zebs.Size() + SceneGame::kWalkPerFrame - 1) / SceneGame::kWalkPerFrame;
    // The one frame beyond the need would reveal a person ticked twice.
    for (size_t frame = 0; frame < frames + 1; ++frame)
        scene.UpdateZebData(0);
    for (const auto& [id, zeb] : zebs) {
        SCOPED_TRACE(id.c_str());
        EXPECT_EQ(RecordingPeopleScene::Recording(zeb.get())->GetGameTickCount(), 1);
        EXPECT_EQ(RecordingPeopleScene::Recording(zeb.get())->GetLastGameTickMs(), 1000);
    }
}

TEST_F(SceneGameUpdateTest, TimeInStateKeepsCountingPastTheThirtyTwoBitRange)
{
    Play();
    // Frames this long stand for the weeks a state may last.
    constexpr int32_t kFrameMs = 1 << 30;
    // Each frame is 1073741824 ms, so three sum to 3221225472, above the signed 32-bit limit of
    // 2147483647.
    for (int frame = 0; frame < 3; ++frame)
        m_Scene->Update(kFrameMs);
    // The cast comes before the multiplication, otherwise the expected value itself would
    // overflow.
    EXPECT_EQ(m_Scene->GetTimeInState(), int64_t(3) * kFrameMs);
    EXPECT_EQ(m_Scene->GetState(), SceneGame::kStatePlaying);
}

// A cot that notes its set-up in the scene's log.
class LevelUpCot final : public MapObject {
public:
    // The first symbol is the type StepMain() searches for when it sets cots up after a level-up.
    explicit LevelUpCot(std::vector<std::string>* log) : MapObject(Symbol("OBJECT_ABSTRACT_COT"), Symbol("COT")), m_Log(log) {}
    void SetupCot() override { m_Log->push_back("cot"); }

private:
    std::vector<std::string>* m_Log;
};

// The scene with its own notification director and what a level-up shows
// besides the dialog noted in its log, with the dialogs queued by then.
class LevelUpScene final : public ScriptedSceneGame {
public:
    using ScriptedSceneGame::ScriptedSceneGame;
    // Mutable because the const getter below hands out a non-const pointer to it.
    mutable RecordingNotificationDirector m_Director;

protected:
    NotificationDirector* GetNotificationDirector() const override { return &m_Director; }
    void ShowUnlockProgressNotification(int32_t level) override
    {
        // Logging the queue size at this moment proves order: "dialogs:1" means the reward dialog
        // was queued before the unlock notification.
        m_Log.push_back("dialogs:" + std::to_string(m_Director.GetQueue().size()));
        m_Log.push_back("unlocks:" + std::to_string(level));
    }
    void PlayLevelProgressXPAttention() override { m_Log.push_back("xp-attention"); }
    void RefreshTownMapIcons() override { m_Log.push_back("town-icons"); }
};

TEST_F(SceneGameUpdateTest, ALevelUpShowsItsFiveEffectsInOrderOnce)
{
    // The published level curve is the game's for the test's life.
    struct InstalledCurve {
        InstalledCurve()
        {
            // m_Before has already taken the previous instance by now, since member initialisers
            // run before the constructor body.
            m_Curve.LoadMetascoreData();
            MetascoreData::m_Instance = &m_Curve;
        }
        // Restoring in the destructor also covers a failed ASSERT, which returns from the test
        // early.
        ~InstalledCurve() { MetascoreData::m_Instance = m_Before; }
        MetascoreData* m_Before = MetascoreData::m_Instance;
        MetascoreData m_Curve;
    } curve;
    ASSERT_GT(curve.m_Curve.GetMaxLevel(), 1u);
    struct Case {
        const char* name;
        int32_t request;
        // After the dialog, the unlocks, the experience bar and the icons.
        std::vector<std::string> rest;
    };
    // The town map row expects nothing more because StepMain() sets cots up only outside
    // kWorldTownMap. A cot is added in both rows, so its absence from the log means it was
    // skipped.
    const Case cases[] = {
        { "lot", 97, { "cot" } },
        { "town map", 98, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_Save->EnableMetascore(true);
        // Both rows share one save, so the level reached by the first has to be taken back.
        m_Save->SetMetascoreLevel(0);
        // The plain pointer keeps access to LevelUpScene's own members, while m_Scene owns the
        // object through its base type.
        auto* scene = new LevelUpScene(m_Engine.get());
        m_Scene.reset(scene);
        Play(c.request);
        scene->AddObject(new LevelUpCot(&scene->m_Log), false);
        m_Save->AdjustMetascoreXPNoTelemetry(m_Save->GetXPRequiredForLevel(0));
        // The save has changed level already; the scene learns of it on its next frame through
        // CheckLevelUp(true).
        ASSERT_EQ(m_Save->GetMetascoreLevel(), 1);
        scene->UpdateMain(16);
        std::vector<std::string> expected { "dialogs:1", "unlocks:1", "xp-attention", "town-icons" };
        expected.insert(expected.end(), c.rest.begin(), c.rest.end());
        EXPECT_EQ(scene->m_Log, expected);
        ASSERT_EQ(scene->m_Director.GetQueue().size(), 1u);
        EXPECT_EQ(scene->m_Director.GetQueue().front().m_Kind, "LevelUpRewardDialog 1");
        // The level-up is taken once.
        scene->m_Log.clear();
        scene->UpdateMain(16);
        EXPECT_EQ(scene->m_Log, std::vector<std::string> {});
        EXPECT_EQ(scene->m_Director.GetQueue().size(), 1u);
    }
}

// A mini-game that notes the frame times it is given.
class NotedMinigame final : public Minigame {
public:
    void Update(int32_t ms) override { m_Frames.push_back(ms); }
    std::vector<int32_t> m_Frames;
};

TEST_F(SceneGameUpdateTest, TheCurrentMinigameGetsTheFrameOnTheHouseLotOutsideAModeChange)
{
    struct Case {
        const char* name;
        int32_t request;
        bool changingMode;
        bool updated;
    };
    // StepMain() passes the frame on only in kWorldHouse, and returns before that point while the
    // game layer changes mode. Each of the last three rows breaks one of these conditions.
    const Case cases[] = {
        { "house lot", 97, false, true },
        { "house lot while the game layer changes mode", 97, true, false },
        { "another lot", 100, false, false },
        { "town map", 98, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_Scene = std::make_unique<ScriptedSceneGame>(m_Engine.get());
        Play(c.request);
        GameLayer gameLayer;
        if (c.changingMode)
            gameLayer.GoToGameMode(SceneGame::kGameModeLot);
        ASSERT_EQ(gameLayer.IsChangingGameMode(), c.changingMode);
        const auto minigame = std::make_shared<NotedMinigame>();
        // Set after Play(), whose load would have dropped it.
        m_Scene->SetCurrentMinigame(minigame);
        m_Scene->UpdateMain(40);
        EXPECT_EQ(minigame->m_Frames, c.updated ? std::vector<int32_t> { 40 } : std::vector<int32_t> {});
        // The next visit's load drops it.
        m_Scene->Start(c.request, 2);
        m_Scene->Load();
        EXPECT_EQ(m_Scene->GetCurrentMinigame(), nullptr);
    }
}

TEST_F(SceneGameUpdateTest, OnlyARunningGameMovesTheClockAndTheTick)
{
    struct Case {
        SaveGame::ExistenceState existence;
        bool runs;
    };
    // For other states StepZebData() returns before any time is added, so even the clock
    // accumulator stays at 0. In a running game twelve frames give 1200 ms: one tick on frame 11,
    // which also serves all three people, and no clock step yet.
    const Case cases[] = {
        { SaveGame::kMansionComplete, false },
        { SaveGame::kMAZCreate, false },
        { SaveGame::kGameRunning, true },
        { SaveGame::kAddZebTownmap, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.existence));
        m_Scene = std::make_unique<ScriptedSceneGame>(m_Engine.get());
        m_Scene->m_Zebs = People(3);
        Play();
        m_Save->SetExistence(c.existence);
        for (int frame = 0; frame < 12; ++frame)
            m_Scene->Update(100);
        EXPECT_EQ(m_Scene->m_GoalTicks, c.runs ? 1 : 0);
        EXPECT_EQ(m_Scene->m_ZebTicks.size(), c.runs ? 3u : 0u);
        EXPECT_EQ(m_Scene->GetClockAccumulator(), c.runs ? 1200 : 0);
    }
}

TEST_F(SceneGameUpdateTest, WithRealTimeOffTheClockAdvancesAMinutePerMinuteOfFrames)
{
    Play();
    const int32_t start = m_Save->GetGameTimeAbsolute();
    // 599 frames make 59900 ms, just short of a minute. The next frame reaches exactly 60000,
    // which is enough for the clock, unlike the tick, which must go over its second.
    for (int frame = 0; frame < 599; ++frame)
        m_Scene->Update(100);
    EXPECT_EQ(m_Save->GetGameTimeAbsolute(), start);
    m_Scene->Update(100);
    EXPECT_EQ(m_Save->GetGameTimeAbsolute(), start + 1);
    EXPECT_EQ(m_Scene->GetClockAccumulator(), 0);
}

TEST_F(SceneGameUpdateTest, TheSelectionMaskFollowsMinigameActors)
{
    struct Step {
        bool actorSeen;
        uint32_t mask;
        std::vector<std::string> log;
    };
    // The log fills only when the mask changes. The numbers 8192 and 2 are the new mask as passed
    // to DropCameraLookAtUnless(), which comes before the icons are switched.
    const Step steps[] = {
        { false, SceneGame::kSelectSelectable, {} },
        { true, SceneGame::kSelectMinigameActor, { "drop-look-at:8192", "icons:1" } },
        { true, SceneGame::kSelectMinigameActor, {} },
        { false, SceneGame::kSelectSelectable, { "drop-look-at:2", "icons:0" } },
    };
    Play();
    ASSERT_EQ(m_Scene->GetSelectionMask(), SceneGame::kSelectSelectable);
    for (const Step& step : steps) {
        m_Scene->m_MinigameActor = step.actorSeen;
        m_Scene->m_Log.clear();
        m_Scene->UpdateGameTick(1000);
        EXPECT_EQ(m_Scene->GetSelectionMask(), step.mask);
        EXPECT_EQ(m_Scene->m_Log, step.log);
    }
    // Before a visit plays nothing is pickable, and a minigame changes that
    // not.
    ScriptedSceneGame fresh(m_Engine.get());
    // UpdateSelectionMask() switches only between its two masks, so kSelectNone matches neither
    // branch.
    fresh.m_MinigameActor = true;
    fresh.UpdateGameTick(1000);
    EXPECT_EQ(fresh.GetSelectionMask(), SceneGame::kSelectNone);
}

TEST(SceneGameStoreDeepLink, TheFirstStorePathInTheUrlChoosesThePage)
{
    struct Case {
        const char* name;
        String url;
        bool iPad;
        const char* page;
    };
    // The order of the link table decides, not the position in the URL: with life points written
    // first and specials after, specials still wins. On an iPad, coins and life points lead to the
    // same page.
    const Case cases[] = {
        { "specials", L"zebtown://x/tolvaneplay/store/specials", false, "SYMBOL_MTX_CATEGORY_SPECIALS" },
        { "coins", L"zebtown://x/tolvaneplay/store/zebcoins?a=1", false, "SYMBOL_MTX_CATEGORY_ZEBCOIN" },
        { "life points", L"zebtown://x/tolvaneplay/store/lifepoints", false, "SYMBOL_MTX_CATEGORY_LP" },
        { "life points, iPad", L"zebtown://x/tolvaneplay/store/lifepoints", true, "SYMBOL_MTX_CATEGORY_ZEBCOIN_LP" },
        { "coins, iPad", L"zebtown://x/tolvaneplay/store/zebcoins", true, "SYMBOL_MTX_CATEGORY_ZEBCOIN_LP" },
        { "specials, iPad", L"/tolvaneplay/store/specials", true, "SYMBOL_MTX_CATEGORY_SPECIALS" },
        { "specials before life points", L"/tolvaneplay/store/lifepoints/tolvaneplay/store/specials", false,
          "SYMBOL_MTX_CATEGORY_SPECIALS" },
        { "empty", L"", false, "" },
        { "no store path", L"zebtown://x/tolvaneplay/store", true, "" },
        { "ten thousand characters", String(10000, L'a'), false, "" },
        { "not ASCII", L"zebtown://\u00e9\u4e2d\u6587/\u0442\u043e\u0440\u0433", false, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // TakeStoreDeepLink() clears its argument on a match, so it gets a copy and the row keeps
        // the original for comparison.
        String url = c.url;
        const Symbol page = SceneGame::TakeStoreDeepLink(url, c.iPad);
        EXPECT_EQ(page, *c.page ? Symbol(c.page) : Symbol());
        // A chosen page empties the URL; any other URL stays as it was.
        EXPECT_TRUE(*c.page ? url.empty() : url == c.url);
    }
}

// The platform's opened URL opens the store on the tick and is cleared;
// one that names no page stays.
class DeepLinkScene final : public ScriptedSceneGame {
public:
    using ScriptedSceneGame::ScriptedSceneGame;
    std::vector<Symbol> m_Pages;

protected:
    // Records the page in place of asking the application for a buy layer.
    void OpenCurrencyStore(const Symbol& page) override { m_Pages.push_back(page); }
};

TEST_F(SceneGameUpdateTest, TheTickOpensTheStoreOfTheOpenedUrlAndClearsIt)
{
    Platform* platform = Platform::GetPlatform();
    ASSERT_NE(platform, nullptr);
    DeepLinkScene scene(m_Engine.get());
    platform->SetLaunchURL(L"zebtown://open");
    // No Play() is needed, as UpdateGameTick() looks at the launch URL whatever the scene's state.
    scene.UpdateGameTick(1000);
    EXPECT_TRUE(scene.m_Pages.empty());
    EXPECT_EQ(platform->GetLaunchURL(), String(L"zebtown://open"));
    platform->SetLaunchURL(L"zebtown://open/tolvaneplay/store/lifepoints");
    scene.UpdateGameTick(1000);
    // The scene asks the platform for the device kind, so the expected page must follow it too.
    const Symbol expected(platform->IsTargetDeviceiPad() ? "SYMBOL_MTX_CATEGORY_ZEBCOIN_LP" : "SYMBOL_MTX_CATEGORY_LP");
    EXPECT_EQ(scene.m_Pages, std::vector<Symbol> { expected });
    EXPECT_TRUE(platform->GetLaunchURL().empty());
    // The platform object outlives this test, so a URL left behind by a failed expectation must
    // not reach later ones.
    platform->SetLaunchURL(String());
}

TEST_F(SceneGameUpdateTest, AShakeDuringSeaSicknessRestartsItsTimer)
{
    Play();
    // Shakes on frames 1 and 4 of 100 ms each, then calm.
    m_Scene->m_Shakes = { true, false, false, true };
    // A shake sets the timer to 6000 without lowering it in that frame, and calm frames take 100
    // off. The fourth frame therefore shows 6000 again instead of 5700.
    const int32_t expectedTimers[] = { 6000, 5900, 5800, 6000 };
    for (int32_t expected : expectedTimers) {
        m_Scene->Update(100);
        EXPECT_TRUE(m_Scene->IsSeaSick());
        EXPECT_EQ(m_Scene->GetSeaSicknessTimer(), expected);
    }
    EXPECT_EQ(m_Scene->m_SeaSicknessStarts, 2);
    // 59 calm frames leave 100 of the 6000 ms, so the sickness still holds; the sixtieth brings it
    // to 0 and ends it.
    for (int frame = 0; frame < 59; ++frame)
        m_Scene->Update(100);
    EXPECT_TRUE(m_Scene->IsSeaSick());
    m_Scene->Update(100);
    EXPECT_FALSE(m_Scene->IsSeaSick());
    EXPECT_EQ(m_Scene->m_SeaSicknessStarts, 2);
}

} // namespace
} // namespace qf::app::test
