// Once a finished goal's notice has left the screen, its rewards rise over
// the player's Zeb as floating values, in the order lifestyle points,
// Zebcoins, experience, third currency, with the set's bonus added while the
// set is in bonus time; amounts of 0 rise as nothing, and without a player
// Zeb nothing rises.
#include "notifications/ui/NotificationDirector.h"

#include "RecordingSceneGame.h"
#include "TestAppEngine.h"
#include "TestSupport.h"
#include "data/DataTableTestSupport.h"
#include "data/Triggers.h"
#include "definitions/ZebObjectTestSupport.h"
#include "goals/Goal.h"
#include "goals/GoalSet.h"
#include "notifications/ui/GameLayer.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "savegame/GoalFactory.h"
#include "savegame/GoalFactoryTestSupport.h"
#include "savegame/SaveGame.h"
#include "symbols/UpdatableDatabase.h"
#include "worldview/ui/FloatyValueWidget.h"
#include "worldview/ui/IconLayerTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qf::app {
namespace {

// The player as the scene hands it out: the Zeb the icon layer's scene knows.
class RewardPlayer final : public test::FakeZebObject {
public:
    // Keeps a pointer it does not own to the icon layer's Zeb and hands it out as the player's
    // object, so the rewards rise over an object that the layer knows.
    explicit RewardPlayer(ZebObject* zeb) : FakeZebObject(Symbol("ZEB_PLAYER")), m_Zeb(zeb) {}
    ZebObject* ToZebObject() override { return m_Zeb; }

private:
    ZebObject* m_Zeb;
};

class GoalRewardValuesTest : public PublishedIconLayerTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because it provides the layer that is handed to the game
        // layer below.
        PublishedIconLayerTest::SetUp();
        m_Zeb.m_ID = Symbol("ZEB_PLAYER");
        m_Zeb.m_Position = Vectormath::Aos::Point3(100, 0, 10);
        m_Game.SetIconLayer(m_Layer);
        m_Engine.SetSceneGame(&m_Scene);
        m_Scene.SetPlayerZeb(&m_Player);
        // The set's bonus time is a trigger the save keeps.
        const std::string root = zt::MakeTempDir("goal-reward-values");
        std::filesystem::create_directories(root + "/savegames");
        // The save folder must exist and be mounted before the save file is reopened and a save is
        // loaded from it.
        VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), CString((root + "/savegames").c_str()), "/savegames");
        ASSERT_TRUE(SaveGame::ReopenSafeSaveFile());
        m_Save = std::make_shared<SaveGame>();
        ASSERT_TRUE(m_Save->IsLoaded());
        m_Engine.SetSaveGame(m_Save);

        // Three goals cover the cases: one with all four rewards and a bonus set, one with two
        // rewards and no set, and one with no rewards at all.
        test::GoalDatabaseBuilder goals;
        serialization::Object set = goals.AddSet("GOALSET_REWARDS");
        set.Set("bonus_trigger", Symbol(kBonus));
        set.Set<int32_t>("bonus_zebcoins", 30);
        set.Set<int32_t>("bonus_xp", 40);
        serialization::Object every = goals.AddGoal("GOAL_REWARDS_ALL", "Watcher", "GOALSET_REWARDS");
        every.Set<int32_t>("lifestyleReward", 5);
        every.Set<int32_t>("zebcoinReward", 100);
        every.Set<int32_t>("xpReward", 20);
        every.Set<int32_t>("thirdCurrencyReward", 2);
        serialization::Object some = goals.AddGoal("GOAL_REWARDS_SOME");
        some.Set<int32_t>("zebcoinReward", 100);
        some.Set<int32_t>("xpReward", 20);
        goals.AddGoal("GOAL_REWARDS_NONE");
        const std::string folder = root + "/goals";
        std::filesystem::create_directories(folder);
        ASSERT_TRUE(zt::WriteFile(folder + "/reward_goals.sb", test::DatabaseImage(goals.GetDatabase())));
        VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), folder.c_str(), "/rewardgoals");
        ASSERT_TRUE(m_GoalData.Reload(CString("/rewardgoals/reward_goals.sb")));
        m_Goals.UpdateDatabase(Symbol(GoalFactory::kGoalBucket), m_GoalData, true);
        // Checks that the goal was linked to its set and the set to its trigger. Otherwise the
        // rows in bonus time would fail for a reason that lies in the test data.
        const Goal* all = m_Goals.GetGoal(Symbol("GOAL_REWARDS_ALL"));
        ASSERT_NE(all, nullptr);
        ASSERT_NE(all->GetGoalSet(), nullptr);
        ASSERT_EQ(all->GetGoalSet()->m_BonusTrigger, Symbol(kBonus));
        // The director looks goals up by ID through this global instance, so the test's factory
        // takes its place and the earlier one is kept for TearDown.
        m_PreviousGoals = GoalFactory::m_Instance;
        GoalFactory::m_Instance = &m_Goals;
    }
    void TearDown() override
    {
        // The trigger is kept by the save, so it is removed while the save is still set on the
        // engine.
        Triggers::Get().Remove(Symbol(kBonus));
        GoalFactory::m_Instance = m_PreviousGoals;
        m_Engine.SetSceneGame(nullptr);
        m_Engine.SetSaveGame(nullptr);
        m_Save.reset();
        SaveGame::ReopenSafeSaveFile();
        PublishedIconLayerTest::TearDown();
    }
    // The values waiting to rise, as (type, amount), oldest first.
    std::vector<std::pair<int, int>> Pending() const
    {
        // The tests never update the layer, so the values stay in the pending list and can be read
        // in the order in which they were added.
        std::vector<std::pair<int, int>> pending;
        for (const auto& value : m_Layer->GetPendingFloatyValues())
            pending.emplace_back(value->GetType(), value->GetValue());
        return pending;
    }

    static constexpr const char* kBonus = "TRIGGER_TEST_REWARD_BONUS";
    WorldspaceTestObject m_Zeb;
    // Initialised from m_Zeb, which therefore has to stay declared before it.
    RewardPlayer m_Player { m_Zeb.AsZebObject() };
    RecordingSceneGame m_Scene;
    TestAppEngine m_Engine;
    std::shared_ptr<SaveGame> m_Save;
    GameLayer m_Game;
    UpdatableDatabase m_GoalData { CString("reward_goals") };
    GoalFactory m_Goals;
    GoalFactory* m_PreviousGoals = nullptr;
};

using Values = std::vector<std::pair<int, int>>;

TEST_F(GoalRewardValuesTest, TheFinishedGoalsRewardsRiseOverThePlayerInOrder)
{
    constexpr int kLP = FloatyValueWidget::TYPE_LIFESTYLE_POINTS;
    constexpr int kCoins = FloatyValueWidget::TYPE_MONEY;
    constexpr int kXP = FloatyValueWidget::TYPE_XP;
    constexpr int kThird = FloatyValueWidget::TYPE_CONSTRUCTION_COINS;
    struct Case {
        const char* m_Goal;
        bool m_Bonus;
        Values m_Values;
    };
    // In bonus time the set's amounts are added to the goal's own, 100 + 30 = 130 Zebcoins and 20
    // + 40 = 60 experience, as one value each. Lifestyle points and the third currency have no
    // bonus and stay at 5 and 2. An unknown goal gives no values.
    const Case cases[] = {
        { "GOAL_REWARDS_ALL", false, { { kLP, 5 }, { kCoins, 100 }, { kXP, 20 }, { kThird, 2 } } },
        { "GOAL_REWARDS_ALL", true, { { kLP, 5 }, { kCoins, 130 }, { kXP, 60 }, { kThird, 2 } } },
        { "GOAL_REWARDS_SOME", false, { { kCoins, 100 }, { kXP, 20 } } },
        { "GOAL_REWARDS_NONE", false, {} },
        { "GOAL_NOT_DEFINED", false, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.m_Goal) + (c.m_Bonus ? " in bonus time" : ""));
        // Values still waiting from the row before would otherwise be counted again, and its
        // trigger, added as permanent, would keep bonus time on.
        m_Layer->ClearIcons();
        Triggers::Get().Remove(Symbol(kBonus));
        if (c.m_Bonus)
            Triggers::Get().AddPermanent(Symbol(kBonus));
        NotificationDirector::OnGoalFinishedDismissed(Symbol(c.m_Goal));
        EXPECT_EQ(Pending(), c.m_Values);
    }

    // Without a player Zeb nothing rises.
    m_Layer->ClearIcons();
    // The goal is the one that gave four values in the first row, so an empty list can only be due
    // to the missing player.
    m_Scene.SetPlayerZeb(nullptr);
    NotificationDirector::OnGoalFinishedDismissed(Symbol("GOAL_REWARDS_ALL"));
    EXPECT_TRUE(Pending().empty());
}

} // namespace
} // namespace qf::app
