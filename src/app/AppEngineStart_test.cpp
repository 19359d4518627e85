// Tests of the host with real save games: which scene state a loaded game
// starts in, slot selection, the editor for a new person, the resets, and a
// save that keeps failing on the disk.
#include "app/AppEngine.h"

#include "savegame/SaveGameZebsTestSupport.h"
#include "savegame/ZebRecord.h"
#include "app/GameLoadingTask.h"
#include "app/LoadingScreenLayer.h"
#include "app/SceneGame.h"
#include "game/Time.h"
#include "maz/ui/MAZLayer.h"
#include "notifications/ui/FadeLayer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace qf::app::test {
namespace {

// Runs a real AppEngine on real save games, with the fixture standing in for the application: the
// host links read and write fixture fields, so a test steers the host through m_Saves, m_HasAlarm
// or m_LoadingLayer and reads what it did from m_Created and m_Rereads. SetUp selects m_Save as
// the loaded game. A table test calls Restart for each case, changes the new save, then starts or
// loads a game and compares the outputs. Tests that ask whether saving is allowed call
// CheckChangeScene first, because a new host begins with a scene change pending.
class AppEngineStartTest : public SaveGameZebsTest {
public:
    void SetUp() override
    {
        SaveGameZebsTest::SetUp();
        // The clock has its server time and the scene has loaded: saving
        // is up to the host's other rules.
        Time::Get().SetWaitingForServer(false);
        Time::Get().SetLoadPending(false);
        m_EngineHolder = std::make_unique<AppEngine>();
        // The fields are reset by hand because Restart runs SetUp again on the same object, where
        // the member initialisers do not run a second time. m_Alarm keeps its last value;
        // m_HasAlarm tells whether it counts.
        m_Saves.clear();
        m_Created = 0;
        m_Rereads = 0;
        m_HasAlarm = false;
        m_LoadingLayer.reset();
        m_Fade = std::make_shared<FadeLayer>();
        m_Save = std::make_shared<SaveGame>();
        ASSERT_TRUE(m_Save->IsLoaded());
        m_Saves.push_back(m_Save);
        AppEngine::HostLinks links;
        links.m_GetSaveGameList = [this] { return m_Saves; };
        links.m_CreateSaveGame = [this] {
            auto save = std::make_shared<SaveGame>();
            // The slot is the list's size before the new save joins it, plus one: 1 for an empty
            // list, 2 beside the fixture's own save. The tests of created games expect exactly
            // these slot indices.
            save->SetSlot(int(m_Saves.size()) + 1);
            m_Saves.push_back(save);
            ++m_Created;
            return std::shared_ptr<ISaveGame>(save);
        };
        // The alarm is filled in even when the answer is false, so the host has to go by the
        // returned value and not by what the alarm holds.
        links.m_GetStartupAlarmData = [this](Alarm::AlarmData& alarm) {
            alarm = m_Alarm;
            return m_HasAlarm;
        };
        links.m_RereadSaveGameList = [this] { ++m_Rereads; };
        links.m_GetLoadingLayer = [this] { return m_LoadingLayer; };
        links.m_SetLoadingLayer = [this](const std::shared_ptr<LoadingScreenLayer>& screen) { m_LoadingLayer = screen; };
        links.m_GetFadeLayer = [this] { return m_Fade; };
        Engine().SetHostLinks(links);
        Engine().SetSaveGame(m_Save);
    }

    void TearDown() override
    {
        // The host goes first, while the clock and the save folder are still as it ran with them.
        // The clock is shared by the whole process, so its flags must be put back or they would
        // carry over into later tests.
        m_EngineHolder.reset();
        // Back to the clock's start-up state.
        Time::Get().Release();
        Time::Get().SetWaitingForServer(false);
        Time::Get().SetLoadPending(true);
        SaveGameZebsTest::TearDown();
    }

    // Each case of a table starts from a fresh host, list and save.
    void Restart()
    {
        // The order keeps the pair balanced: the test framework has already called SetUp once and
        // will call TearDown once more at the end.
        TearDown();
        SetUp();
    }

    // A second adult of the player's household, away at work.
    std::shared_ptr<ZebRecord> AddAdultAtWork()
    {
        std::shared_ptr<ZebRecord> adult =
            AddZeb(*m_Save, "ADULT_AT_WORK", "OBJECT_ADULT", "HOUSE_PLAYER_HOME", MAZDescription::AgeAdult);
        // The record belongs to the player's house but is located elsewhere, so it is an adult of
        // the household who is not at home.
        adult->SetMapLocation(Symbol("WORK"));
        return adult;
    }

    // Looks the record up at each call, so it follows the save's current player id. A case that
    // changes that id must fetch the old player first.
    std::shared_ptr<ZebRecord> Player() { return m_Save->GetZebRecord(m_Save->GetPlayerZeb()); }

    std::pair<int32_t, Symbol> Start(int32_t kind)
    {
        // Neither -7 nor "UNSET" is an expected result of a case, so an output that StartGame
        // leaves unwritten fails the comparison.
        int32_t state = -7;
        Symbol location("UNSET");
        Engine().StartGame(kind, -1, state, location);
        return { state, location };
    }

    AppEngine& Engine() { return *m_EngineHolder; }

    std::unique_ptr<AppEngine> m_EngineHolder;
    std::shared_ptr<SaveGame> m_Save;
    std::vector<std::shared_ptr<ISaveGame>> m_Saves;
    Alarm::AlarmData m_Alarm;
    bool m_HasAlarm = false;
    int m_Created = 0;
    int m_Rereads = 0;
    std::shared_ptr<LoadingScreenLayer> m_LoadingLayer;
    std::shared_ptr<FadeLayer> m_Fade;
};

TEST_F(AppEngineStartTest, StartStateByKindAndPlayer)
{
    ASSERT_NE(Player(), nullptr);
    // Read from the first save and compared with results from later ones: Restart makes a new save
    // for each case, and the test relies on each placing its player in the same house.
    const Symbol home = Player()->GetMapLocation();
    ASSERT_FALSE(SceneGame::IsNonHouseLocation(home));
    ASSERT_EQ(m_Save->GetFirstAvailableAdult(), Player()) << "the player is the household's first adult";
    struct Case {
        const char* m_Name;
        int32_t m_Kind;
        std::function<void(AppEngineStartTest&)> m_Change;
        int32_t m_State;
        bool m_AtHome; // else the empty location
    };
    // Kinds 151 and 7 come back unchanged as the state, and 106 becomes 98. Kind 105 depends on
    // the save: 97 with the player's house as location when a usable person is at home, otherwise
    // 98 with an empty location.
    const Case cases[] = {
        { "new game", 151, [](AppEngineStartTest&) {}, 151, false },
        { "town map kind", 106, [](AppEngineStartTest&) {}, 98, false },
        { "any other kind", 7, [](AppEngineStartTest&) {}, 7, false },
        { "continue at home", 105, [](AppEngineStartTest&) {}, 97, true },
        { "dead player", 105, [](AppEngineStartTest& t) { t.Player()->SetDead(true); }, 98, false },
        // The first adult is the player: the hand-over finds it still away.
        { "player in limbo", 105, [](AppEngineStartTest& t) { t.Player()->SetMapLocation(Symbol("LIMBO")); }, 98, false },
        { "player at work", 105, [](AppEngineStartTest& t) { t.Player()->SetMapLocation(Symbol("WORK")); }, 98, false },
        { "load into a town-map building", 105,
          [](AppEngineStartTest& t) { t.m_Save->SetLoadIntoTownmapBuilding(Symbol("BUILDING_SHOP")); }, 98, false },
        { "no player record: the first adult takes over", 105,
          [](AppEngineStartTest& t) { t.m_Save->SetPlayerZeb(Symbol("NOBODY_AT_ALL")); }, 97, true },
        { "no player record and no adult", 105,
          [](AppEngineStartTest& t) {
              // The household has more adults than the player: none lives.
              for (const Symbol& id : t.m_Save->GetZebIds()) {
                  const std::shared_ptr<ZebRecord> zeb = t.m_Save->GetZebRecord(id);
                  if (zeb && zeb->IsAdult())
                      zeb->SetDead(true);
              }
              t.m_Save->SetPlayerZeb(Symbol("NOBODY_AT_ALL"));
          },
          98, false },
        { "player away at work: the first adult at home takes over", 105,
          [](AppEngineStartTest& t) { t.m_Save->SetPlayerZeb(t.AddAdultAtWork()->GetID()); }, 97, true },
        { "a dead player is not handed over", 105,
          [](AppEngineStartTest& t) {
              // The second adult is brought home alive, so a replacement is available. State 98
              // therefore comes from the player's death and not from a lack of candidates.
              const std::shared_ptr<ZebRecord> adult = t.AddAdultAtWork();
              adult->SetMapLocation(Symbol("HOUSE_PLAYER_HOME"));
              t.Player()->SetDead(true);
          },
          98, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        // Must come before the change, which edits the save that Restart has just made.
        Restart();
        c.m_Change(*this);
        const auto [state, location] = Start(c.m_Kind);
        EXPECT_EQ(state, c.m_State);
        EXPECT_EQ(location, c.m_AtHome ? home : Symbol());
    }
}

TEST_F(AppEngineStartTest, StartupAlarmDecidesOnceTheRevenueTutorialIsDone)
{
    struct Case {
        const char* m_Name;
        bool m_Alarm;
        const char* m_AlarmScene;
        int32_t m_State;
        const char* m_Location;
    };
    // The player is dead: without the alarm the game starts on the town map.
    const Case cases[] = {
        { "alarm for a house", true, "HOUSE_NEIGHBOUR", 97, "HOUSE_NEIGHBOUR" },
        { "alarm for the town", true, "TOWN", 98, "" },
        { "no alarm", false, "HOUSE_NEIGHBOUR", 98, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        Restart();
        // Without goal definitions no goal is in the order: the revenue
        // tutorial counts as done.
        ASSERT_TRUE(m_Save->IsTutorialGoalCompleted(Symbol("GOAL_COLLECTREVENUE")));
        Player()->SetDead(true);
        // Set after Restart, which clears it. In the last case the link still hands over
        // HOUSE_NEIGHBOUR but answers false, and the start must stay at 98 with no location.
        m_HasAlarm = c.m_Alarm;
        m_Alarm.m_SceneId = Symbol(c.m_AlarmScene);
        const auto [state, location] = Start(105);
        EXPECT_EQ(state, c.m_State);
        EXPECT_EQ(location, Symbol(c.m_Location));
    }
}

TEST_F(AppEngineStartTest, LoadGameStartsByExistence)
{
    struct Case {
        int m_Existence;
        int32_t m_State;
        int m_Created;
        bool m_Editor; // loading ends in the editor for the first person
    };
    const Case cases[] = {
        { 0, 151, 0, false }, { 1, 97, 0, true },  { 2, 97, 0, true },  { 3, 97, 0, false },
        { 4, 151, 1, false }, { 5, 98, 0, false }, { 9, 97, 0, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Existence);
        Restart();
        // SetUp leaves the loading layer null. The editor is looked for as this screen's next
        // layer, so the screen has to exist before LoadGame runs.
        m_LoadingLayer = std::make_shared<LoadingScreenLayer>(nullptr);
        m_Save->SetSlot(1);
        // A state the save refuses (9) leaves the running game it held.
        m_Save->SetExistence(SaveGame::kGameRunning);
        m_Save->SetExistence(SaveGame::ExistenceState(c.m_Existence));
        int32_t state = -7;
        Symbol location;
        Engine().LoadGame(1, state, location);
        EXPECT_EQ(state, c.m_State);
        EXPECT_EQ(m_Created, c.m_Created);
        EXPECT_EQ(Engine().IsSavePending(), c.m_Created == 1 || c.m_Editor)
            << "a replacement game, or the editor's state, is saved when safe";
        // The cast gives null both for no next layer and for one of another type, so either counts
        // as no editor.
        EXPECT_EQ(dynamic_cast<MAZLayer*>(m_LoadingLayer->GetNextLayer().get()) != nullptr, c.m_Editor);
        if (c.m_Editor) {
            EXPECT_EQ(m_Save->GetExistence(), SaveGame::kMAZCreate);
        }
        EXPECT_EQ(Engine().GetNextZoomMapID(), std::string(1, char(0xFF)));
        if (c.m_Created == 1) {
            // With existence 4 the old save stays in the list at slot 1, so the replacement is the
            // second entry and gets slot 2.
            EXPECT_NE(Engine().GetSaveGame(), m_Save);
            EXPECT_EQ(Engine().GetGameSlotIndex(), 2);
        }
    }
}

TEST_F(AppEngineStartTest, SlotSelectionFindsTheSaveOfThatSlot)
{
    m_Save->SetSlot(3);
    Engine().SetGameSlotIndex(3);
    EXPECT_EQ(Engine().GetSaveGame(), m_Save);
    EXPECT_EQ(Engine().GetGameSlotIndex(), 3);
    // A slot without a save drops the loaded game, and the index falls back to 0 instead of
    // keeping the 5 asked for.
    Engine().SetGameSlotIndex(5);
    EXPECT_EQ(Engine().GetSaveGame(), nullptr) << "no save carries slot 5";
    EXPECT_EQ(Engine().GetGameSlotIndex(), 0);
    Engine().ResetGameSlotIndex(3);
    EXPECT_EQ(Engine().GetSaveGame(), m_Save);
}

TEST_F(AppEngineStartTest, WithoutSavesInitializeCreatesOneAndLoadsIt)
{
    // Only the list is emptied; the host still holds the save SetUp selected. The later comparison
    // with the list's front shows that the created game replaced it.
    m_Saves.clear();
    int32_t state = -7;
    Symbol location;
    Engine().InitializeSaveGame(state, location);
    EXPECT_EQ(m_Created, 1);
    ASSERT_EQ(m_Saves.size(), 1u);
    EXPECT_EQ(Engine().GetSaveGame(), m_Saves.front());
    EXPECT_TRUE(Engine().IsSavePending());
    EXPECT_EQ(Engine().GetGameSlotIndex(), 1);
    EXPECT_NE(state, -7) << "the new game was loaded";
}

TEST_F(AppEngineStartTest, NewPersonEditorIsMadeForTheSavesFirstPerson)
{
    for (MAZRandomise randomise : { MAZRandomise::kKeep, MAZRandomise::kNewZeb, MAZRandomise::kBaby }) {
        SCOPED_TRACE(int(randomise));
        Restart();
        // Starts from a running game, so the kMAZCreate checked below can only come from
        // SetupMAZNew.
        m_Save->SetExistence(SaveGame::kGameRunning);
        const std::shared_ptr<MAZLayer> editor = Engine().SetupMAZNew(randomise);
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(m_Save->GetExistence(), SaveGame::kMAZCreate);
        EXPECT_TRUE(Engine().IsSavePending());
        EXPECT_EQ(editor->GetSaveGame(), m_Save);
        ASSERT_NE(editor->GetZebRecord(), nullptr);
        EXPECT_EQ(editor->GetZebRecord()->GetID(), Symbol("ZEB_PLAYER_CREATED"));
        EXPECT_EQ(editor->GetMode(), 0x10);
        EXPECT_EQ(editor->GetTelemetryContext(), String(L"New Zeb"));
        EXPECT_EQ(editor->GetRandomise(), randomise);
    }
}

TEST_F(AppEngineStartTest, NewPersonEditorLoadsBehindItsOwnLoadingScreen)
{
    // A new host's pending kind is 0, and only -1 means nothing is pending. Performing that first
    // change here ensures that the pending change seen later was requested by LoadMAZNew.
    Engine().CheckChangeScene();
    // Any style other than 0 would do: it makes the reset to 0 visible.
    m_Fade->SetNextFadeStyle(3);
    Engine().LoadMAZNew(MAZRandomise::kNewZeb);
    ASSERT_NE(m_LoadingLayer, nullptr) << "the screen became the application's loading layer";
    const auto task = std::dynamic_pointer_cast<GameLoadingTask>(m_LoadingLayer->GetTask());
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->GetMask(), 0x107u);
    const auto* editor = dynamic_cast<MAZLayer*>(m_LoadingLayer->GetNextLayer().get());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetRandomise(), MAZRandomise::kNewZeb);
    EXPECT_EQ(m_Fade->GetNextFadeStyle(), 0);
    EXPECT_TRUE(Engine().HasPendingSceneChange());
    Engine().CheckChangeScene();
    EXPECT_EQ(Engine().GetSceneKind(), AppEngine::kSceneCharacterCreation);
    EXPECT_FALSE(Engine().CanSaveNow()) << "no save while the person is being made";
}

TEST_F(AppEngineStartTest, ANeighbourAwaitingMoveInHoldsTheSaveBack)
{
    Engine().CheckChangeScene();
    // The baseline: nothing else holds saving back, so the refusal below is due to the move-in
    // house alone.
    ASSERT_TRUE(Engine().CanSaveNow());
    m_Save->SetNPCMoveInHouse(Symbol("HOUSE_NPC"));
    EXPECT_FALSE(Engine().CanSaveNow());
    m_Save->SetNPCMoveInHouse(Symbol());
    EXPECT_TRUE(Engine().CanSaveNow());
}

TEST_F(AppEngineStartTest, DeletingOrResettingEverythingWaitsForTheServersTimeAgain)
{
    struct Case {
        const char* m_Name;
        bool m_Delete;
    };
    for (const Case& c : { Case { "delete", true }, Case { "reset", false } }) {
        SCOPED_TRACE(c.m_Name);
        Restart();
        m_Save->SetExistence(SaveGame::kGameRunning);
        ASSERT_FALSE(Time::Get().IsWaitingForServer());
        if (c.m_Delete)
            Engine().DeleteGameAll();
        else
            Engine().ResetGameAll();
        EXPECT_TRUE(Time::Get().IsWaitingForServer());
        EXPECT_TRUE(Time::Get().HasOutstandingRequest());
        EXPECT_EQ(Engine().GetSaveGame(), nullptr);
        EXPECT_EQ(Engine().GetGameScene(), nullptr);
        EXPECT_EQ(m_Rereads, 1);
        // The fixture's own pointer keeps the save alive after the host drops it. Deleting marks
        // it kDeleted, while resetting leaves the running state set above.
        EXPECT_EQ(m_Save->GetExistence(), c.m_Delete ? SaveGame::kDeleted : SaveGame::kGameRunning);
    }
}

TEST_F(AppEngineStartTest, SaveStaysPendingWhileTheDiskFailsAndCompletesLater)
{
    Engine().CheckChangeScene();
    ASSERT_TRUE(Engine().CanSaveNow());
    int callbacks = 0;
    Engine().AddSaveCallback([&] { ++callbacks; });
    m_Save->SetCounter("test_counter", 5);
    Engine().SaveWhenSafe();
    // Makes the first write fail, so the save attempted in the next frame cannot complete. The
    // request must then stay pending and the callback must wait.
    m_SaveFiles->FailCall(zt::FailingFileSystem::Operation::Write, 1);
    Engine().Update(16);
    EXPECT_TRUE(m_SaveFiles->HasFailed());
    EXPECT_TRUE(Engine().IsSavePending());
    EXPECT_EQ(callbacks, 0);
    m_SaveFiles->Reset();
    // One frame of 1000 ms uses up the whole kSaveRetryMs wait. The wait counts the full frame
    // time, not the 135 ms at which the scene's time is capped.
    Engine().Update(1000);
    EXPECT_FALSE(Engine().IsSavePending());
    EXPECT_EQ(callbacks, 1);
    // Reads the save back from the folder, so the 5 proves that the retry reached the disk and not
    // just that the request was cleared.
    const std::shared_ptr<SaveGame> loaded = LoadOne();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(Counter(*loaded), 5);
}

} // namespace
} // namespace qf::app::test
