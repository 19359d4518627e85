// The town-value reward dialog over its published layouts: the count of the
// reward's points, the next reward's two node forms and the last reward, and
// the welcome back's queueing.
#include "notifications/ui/TownValueRewardDialog.h"

#include "data/TownValueRewardData.h"
#include "game/TownValueReward.h"
#include "qf/Timestep.h"
#include "symbols/SymbolConstants.h"

#include "RewardDialogsTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace qf::app {
namespace {

class TownValueRewardDialogTest : public test::RewardDialogsTest {
protected:
    void SetUp() override
    {
        test::RewardDialogsTest::SetUp();
        TownValueRewardData::GetInstance()->LoadDatabase(CString("/published/data/townvalue_rewards.sb"));
    }
    static std::shared_ptr<TownValueRewardDialog> Make(const char* layout, int townValue, int points)
    {
        const auto dialog = UILayoutFactory::CreateLayoutOfType<TownValueRewardDialog>(CString(layout));
        if (dialog) {
            TownValueReward reward;
            reward.m_GiveLsp = points;
            dialog->Setup(townValue, reward);
        }
        return dialog;
    }
};

TEST_F(TownValueRewardDialogTest, TheRewardCountsUpFromZeroIn1200MillisecondsTruncated)
{
    struct Case {
        const char* name;
        int points;
        std::vector<int> steps;
        std::vector<const char*> shown;
    };
    const Case cases[] = {
        { "50 points", 50, { 0, 600, 600, 100 }, { "0", "25", "50", "50" } },
        { "one long step finishes it", 50, { 5000 }, { "50" } },
        { "truncated toward zero", 7, { 500, 100, 600 }, { "2", "3", "7" } },
        { "the none value counts to 0", 2147483647, { 600, 600 }, { "0", "0" } },
    };
    for (const Case& c : cases) {
        const auto dialog = Make("hud_event_town_value", 500, c.points);
        ASSERT_NE(dialog, nullptr) << "the published layout";
        EXPECT_EQ(TextOf(*dialog, "TEXT_REWARD"), "0") << c.name << ", before any update";
        for (size_t i = 0; i < c.steps.size(); ++i) {
            dialog->OnUpdate(Timestep(c.steps[i]));
            EXPECT_EQ(TextOf(*dialog, "TEXT_REWARD"), c.shown[i]) << c.name << ", step " << i;
        }
        EXPECT_TRUE(dialog->GetCountingEntries().empty()) << c.name << ": the count has ended";
    }
}

TEST_F(TownValueRewardDialogTest, TheNextRewardTakesItsHeaderInOneNodeOrStandsAloneAndTheLastHasTheGiftLimit)
{
    // The table's cursor only moves forward: the town values rise.
    const auto town = Make("hud_event_town_value", 500, 1);
    ASSERT_NE(town, nullptr);
    EXPECT_EQ(TextOf(*town, "TEXT_NEXTREWARD_NOHEADER"), "Next reward at 1000");
    EXPECT_EQ(TextOf(*town, "TEXT_TOWNVALUE"), "500");
    EXPECT_EQ(town->GetTransitionInAnim(), Symbol(TRANSITION_IN));
    const auto welcome = Make("hud_event_welcome_back", 600, 1);
    ASSERT_NE(welcome, nullptr);
    EXPECT_EQ(TextOf(*welcome, "TEXT_NEXTREWARD"), "1000");

    const auto last = Make("hud_event_town_value", 20000, 5);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->GetTransitionInAnim(), Symbol("TRANSITION_IN_B"));
    EXPECT_EQ(TextOf(*last, "TEXT_NEXTREWARD_NOHEADER"), "Every town value reward is yours!");
}

TEST_F(TownValueRewardDialogTest, TheQueueTakesOneAtATimeAndTheWelcomeBackRunsItsCallbackOnEachRemoval)
{
    NotificationDirector& director = *m_Application.m_Director;
    director.AddTownValueRewardDialog(1200, 2);
    director.AddTownValueRewardDialog(2600, 3);
    ASSERT_EQ(director.GetQueuedNotifications().size(), 1u) << "unique: the second waits for nothing";
    const auto& queued = director.GetQueuedNotifications().front();
    EXPECT_EQ(queued->GetNotificationType(), NOTIFICATION_TOWN_VALUE);
    EXPECT_EQ(queued->GetDisplaySound(), Symbol(SOUND_UI_GENERIC_TOWNVALUE));
    director.RemoveAllNotifications();

    int removals = 0;
    director.AddWelcomeBackDialog([&removals] { ++removals; });
    ASSERT_EQ(director.GetQueuedNotifications().size(), 1u);
    const auto welcome = director.GetQueuedNotifications().front();
    EXPECT_EQ(welcome->GetDisplaySound(), Symbol(SOUND_UI_GENERIC_WELCOMEBACK));
    welcome->OnNotificationRemoved();
    welcome->OnNotificationRemoved();
    EXPECT_EQ(removals, 2);
}

} // namespace
} // namespace qf::app
