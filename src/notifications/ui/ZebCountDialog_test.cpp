// The Zeb-count and daily reward dialogs over their published layouts.
#include "notifications/ui/DailyRewardDialog.h"
#include "notifications/ui/ZebCountDialog.h"

#include "definitions/BuildableLotData.h"
#include "savegame/SaveGameRewards.h"
#include "symbols/SymbolConstants.h"

#include "RewardDialogsTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace qf::app {
namespace {

using ZebCountDialogTest = test::RewardDialogsTest;

// Checks two dialogs from their published layouts against a real save. The count test builds its
// dialog directly and reads the texts after Setup. The daily reward test goes through the
// director's queue, then calls the removal hook by hand to see the payment, the events and the
// next alarm.
TEST_F(ZebCountDialogTest, TheCountStandsAgainstWhatTheLevelAllowsUnlessItIsOver)
{
    const BuildableLotData* lots = BuildableLotData::GetInstance();
    ASSERT_NE(lots, nullptr);
    const int allowed = lots->GetTotalZebsUnlockedAtLevel(Game().GetMetascoreLevel());
    // The smallest case uses two less than the allowance, which this keeps from going below zero.
    ASSERT_GT(allowed, 1);
    struct Case {
        int count;
        std::string shown;
    };
    // With 5 allowed, the expected texts are "3 / 5", "5 / 5" and "6"; the middle one shows that
    // reaching the limit still counts as within it.
    const Case cases[] = {
        { allowed - 2, std::to_string(allowed - 2) + " / " + std::to_string(allowed) },
        { allowed, std::to_string(allowed) + " / " + std::to_string(allowed) },
        { allowed + 1, std::to_string(allowed + 1) },
    };
    for (const Case& c : cases) {
        const auto dialog = UILayoutFactory::CreateLayoutOfType<ZebCountDialog>(CString("hud_event_zeb_count"));
        ASSERT_NE(dialog, nullptr) << "the published layout";
        dialog->Setup(c.count);
        EXPECT_EQ(TextOf(*dialog, "TEXT_TOWNVALUE"), c.shown) << c.count;
        EXPECT_NE(TextOf(*dialog, "TEXT_NEXT_ZEB"), "") << c.count;
    }
}

// The alarm hook takes a plain function, so its count has to live outside the test, which sets it
// to 0 before use.
int s_Alarms = 0;
CString CountAlarm()
{
    ++s_Alarms;
    return CString("daily");
}

TEST_F(ZebCountDialogTest, TheDailyRewardIsShownAndPaidOnceWhenItLeavesTheScreenWithTheNextAlarm)
{
    DailyRewardDialog::InstallDailyRewardAlarm(&CountAlarm);
    s_Alarms = 0;
    // The amount is set before the dialog is made, because the text is checked against it while it
    // is still queued.
    Game().GetRewards().SetCurrentDailyReward(1500);
    const int before = Game().GetMoney();
    m_Application.m_Director->AddDailyRewardDialog();
    ASSERT_EQ(m_Application.m_Director->GetQueuedNotifications().size(), 1u) << "the published layout";
    const auto dialog = m_Application.m_Director->GetQueuedNotifications().front();
    EXPECT_EQ(dialog->GetNotificationType(), NOTIFICATION_DAILY_REWARD);
    const auto reward = dialog->GetCastNodeNoCreate<TextBox>(CString("REWARD1"));
    ASSERT_NE(reward, nullptr);
    const auto text = reward->GetCastNodeNoCreate<scene2d_new::Text>(CString("TEXT"));
    ASSERT_NE(text, nullptr);
    // Copying character by character is enough for the comparison, as the expected text is plain
    // ASCII.
    EXPECT_EQ(std::string(text->GetText().begin(), text->GetText().end()), "1,500 Zebcoins");

    // Put back and shown again: its text stays, nothing more is paid.
    for (int removal = 0; removal < 2; ++removal)
        dialog->OnNotificationRemoved();
    // The first removal pays 1500 and leaves the current reward at 0, so the second adds nothing.
    EXPECT_EQ(Game().GetMoney(), before + 1500);
    EXPECT_EQ(Game().GetRewards().GetCurrentDailyReward(), 0);
    EXPECT_NE(Game().GetRewards().GetNextDailyRewardTime(), 0) << "the next reward is scheduled";
    // The alarm is asked for on both removals, unlike the payment.
    EXPECT_EQ(s_Alarms, 2);
    // Each removal sends the same pair in the same order, hence four entries.
    const std::vector<std::string> events = { "GOAL_TUTE_CHECKMAIL", "GOAL_CHECKMAIL", "GOAL_TUTE_CHECKMAIL",
                                              "GOAL_CHECKMAIL" };
    EXPECT_EQ(m_Scene.m_Events, events);
    // The hook is installed through the class, not on this dialog, so it is taken out again for
    // later tests.
    DailyRewardDialog::InstallDailyRewardAlarm(nullptr);
}

} // namespace
} // namespace qf::app
