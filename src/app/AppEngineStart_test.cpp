// Tests of the host with real save games: which scene state a loaded game
// starts in, slot selection, and a save that keeps failing on the disk.
#include "app/AppEngine.h"

#include "SaveGameTestSupport.h"
#include "ZebRecord.h"
#include "app/SceneGame.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace qf::app::test {
namespace {

class AppEngineStartTest : public SaveGameTest {
public:
    void SetUp() override
    {
        SaveGameTest::SetUp();
        // Cases call SetUp again: each starts from a fresh host and list.
        m_EngineHolder = std::make_unique<AppEngine>();
        m_Saves.clear();
        m_Created = 0;
        m_HasAlarm = false;
        m_Save = std::make_shared<SaveGame>();
        ASSERT_TRUE(m_Save->IsLoaded());
        m_Saves.push_back(m_Save);
        AppEngine::HostLinks links;
        links.m_GetSaveGameList = [this] { return m_Saves; };
        links.m_CreateSaveGame = [this] {
            auto save = std::make_shared<SaveGame>();
            save->SetSlot(int(m_Saves.size()) + 1);
            m_Saves.push_back(save);
            ++m_Created;
            return std::shared_ptr<ISaveGame>(save);
        };
        links.m_GetStartupAlarmData = [this](Alarm::AlarmData& alarm) {
            alarm = m_Alarm;
            return m_HasAlarm;
        };
        Engine().SetHostLinks(links);
        Engine().SetSaveGame(m_Save);
    }

    std::shared_ptr<ZebRecord> Player() { return m_Save->GetZebRecord(m_Save->GetPlayerZeb()); }

    std::pair<int32_t, Symbol> Start(int32_t kind)
    {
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
};

TEST_F(AppEngineStartTest, StartStateByKindAndPlayer)
{
    ASSERT_NE(Player(), nullptr);
    const Symbol home = Player()->GetMapLocation();
    ASSERT_FALSE(SceneGame::IsNonHouseLocation(home));
    struct Case {
        const char* m_Name;
        int32_t m_Kind;
        std::function<void(AppEngineStartTest&)> m_Change;
        int32_t m_State;
        bool m_AtHome; // else the empty location
    };
    const Case cases[] = {
        { "new game", 151, [](AppEngineStartTest&) {}, 151, false },
        { "town map kind", 106, [](AppEngineStartTest&) {}, 98, false },
        { "any other kind", 7, [](AppEngineStartTest&) {}, 7, false },
        { "continue at home", 105, [](AppEngineStartTest&) {}, 97, true },
        { "dead player", 105, [](AppEngineStartTest& t) { t.Player()->SetDead(true); }, 98, false },
        { "player in limbo, no adult to take over", 105,
          [](AppEngineStartTest& t) { t.Player()->SetMapLocation(Symbol("LIMBO")); }, 98, false },
        { "player at work, no adult to take over", 105,
          [](AppEngineStartTest& t) { t.Player()->SetMapLocation(Symbol("WORK")); }, 98, false },
        { "load into a town-map building", 105,
          [](AppEngineStartTest& t) { t.m_Save->SetLoadIntoTownmapBuilding(Symbol("BUILDING_SHOP")); }, 98, false },
        { "no player and no adult", 105,
          [](AppEngineStartTest& t) { t.m_Save->SetPlayerZeb(Symbol("NOBODY_AT_ALL")); }, 98, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        SetUp();
        c.m_Change(*this);
        const auto [state, location] = Start(c.m_Kind);
        EXPECT_EQ(state, c.m_State);
        EXPECT_EQ(location, c.m_AtHome ? home : Symbol());
    }
}

TEST_F(AppEngineStartTest, StartupAlarmDecidesOnceTheRevenueTutorialIsDone)
{
    m_HasAlarm = true;
    m_Alarm.m_SceneId = Symbol("HOUSE_NEIGHBOUR");
    Player()->SetDead(true);
    const bool tutorialDone = m_Save->IsTutorialGoalCompleted(Symbol("GOAL_COLLECTREVENUE"));
    auto [state, location] = Start(105);
    if (tutorialDone) {
        EXPECT_EQ(state, 97);
        EXPECT_EQ(location, Symbol("HOUSE_NEIGHBOUR"));
        m_Alarm.m_SceneId = Symbol("TOWN");
        std::tie(state, location) = Start(105);
        EXPECT_EQ(state, 98);
        EXPECT_EQ(location, Symbol());
    } else {
        EXPECT_EQ(state, 98) << "before the tutorial the alarm is ignored: the dead player decides";
    }
}

TEST_F(AppEngineStartTest, LoadGameStartsByExistence)
{
    struct Case {
        int m_Existence;
        int32_t m_State;
        int m_Created;
    };
    const Case cases[] = {
        { 0, 151, 0 }, { 1, 97, 0 }, { 2, 97, 0 }, { 3, 97, 0 }, { 4, 151, 1 }, { 5, 98, 0 }, { 9, 97, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Existence);
        SetUp();
        m_Save->SetSlot(1);
        m_Save->SetExistence(SaveGame::ExistenceState(c.m_Existence));
        int32_t state = -7;
        Symbol location;
        Engine().LoadGame(1, state, location);
        EXPECT_EQ(state, c.m_State);
        EXPECT_EQ(m_Created, c.m_Created);
        EXPECT_EQ(Engine().IsSavePending(), c.m_Created == 1) << "a replacement game is saved when safe";
        EXPECT_EQ(Engine().GetNextZoomMapID(), std::string(1, char(0xFF)));
        if (c.m_Created == 1) {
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
    Engine().SetGameSlotIndex(5);
    EXPECT_EQ(Engine().GetSaveGame(), nullptr) << "no save carries slot 5";
    EXPECT_EQ(Engine().GetGameSlotIndex(), 0);
    Engine().ResetGameSlotIndex(3);
    EXPECT_EQ(Engine().GetSaveGame(), m_Save);
}

TEST_F(AppEngineStartTest, WithoutSavesInitializeCreatesOneAndLoadsIt)
{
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

TEST_F(AppEngineStartTest, SaveStaysPendingWhileTheDiskFailsAndCompletesLater)
{
    Engine().CheckChangeScene();
    ASSERT_TRUE(Engine().CanSaveNow());
    int callbacks = 0;
    Engine().AddSaveCallback([&] { ++callbacks; });
    m_Save->SetCounter("test_counter", 5);
    Engine().SaveWhenSafe();
    m_SaveFiles->FailCall(zt::FailingFileSystem::Operation::Write, 1);
    Engine().Update(16);
    EXPECT_TRUE(m_SaveFiles->HasFailed());
    EXPECT_TRUE(Engine().IsSavePending());
    EXPECT_EQ(callbacks, 0);
    m_SaveFiles->Reset();
    Engine().Update(1000);
    EXPECT_FALSE(Engine().IsSavePending());
    EXPECT_EQ(callbacks, 1);
    const std::shared_ptr<SaveGame> loaded = LoadOne();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(Counter(*loaded), 5);
}

} // namespace
} // namespace qf::app::test
