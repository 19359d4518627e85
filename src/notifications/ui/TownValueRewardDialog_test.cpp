// The town-value reward dialog over its published layouts: the count of the
// reward's points, the next reward's two node forms and the last reward, and
// the welcome back's queueing.
#include "notifications/ui/TownValueRewardDialog.h"

#include "data/TownValueRewardData.h"
#include "game/TownValueReward.h"
#include "qf/Timestep.h"
#include "qf/scene2dnew/LayoutEvents.h"
#include "symbols/SymbolConstants.h"

#include "RewardDialogsTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qf::app {
namespace {

// Builds the dialog from its published layouts, drives it with fixed time steps and compares the
// texts, clips and events it shows with worked-out values. The fixture loads the reward table on
// top of the base set-up, and Make then creates a dialog and runs its Setup. A subclass that logs
// clip events lets one test tie the layout's own timeline to the count. The last test goes through
// the notification director instead and looks at what is queued.
class TownValueRewardDialogTest : public test::RewardDialogsTest {
protected:
    void SetUp() override
    {
        test::RewardDialogsTest::SetUp();
        // Setup looks the next reward up in this table, so it has to be loaded before a test makes
        // its first dialog.
        TownValueRewardData::GetInstance()->LoadDatabase(CString("/published/data/townvalue_rewards.sb"));
    }
    static std::shared_ptr<TownValueRewardDialog> Make(const char* layout, int townValue, int points)
    {
        const auto dialog = UILayoutFactory::CreateLayoutOfType<TownValueRewardDialog>(CString(layout));
        if (dialog) {
            // Only the points are filled in, as Setup reads nothing else from the reward. A layout
            // that could not be made is returned as null, for the caller's ASSERT_NE to report.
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
    // Each step is added to the time so far. For 7 points, 500 ms gives 2.9 and shows 2, 600 ms
    // gives 3.5 and shows 3, and 1200 ms gives 7. The fourth step of the first case comes after
    // the entry was dropped at 1200 ms, so it checks that the text stays at 50.
    const Case cases[] = {
        { "50 points", 50, { 0, 600, 600, 100 }, { "0", "25", "50", "50" } },
        { "one long step finishes it", 50, { 5000 }, { "50" } },
        { "truncated toward zero", 7, { 500, 100, 600 }, { "2", "3", "7" } },
        { "the none value counts to 0", 2147483647, { 600, 600 }, { "0", "0" } },
    };
    for (const Case& c : cases) {
        const auto dialog = Make("hud_event_town_value", 500, c.points);
        ASSERT_NE(dialog, nullptr) << "the published layout";
        // The zero comes from AddTextNodeToList, which writes it during Setup.
        EXPECT_EQ(TextOf(*dialog, "TEXT_REWARD"), "0") << c.name << ", before any update";
        for (size_t i = 0; i < c.steps.size(); ++i) {
            dialog->OnUpdate(Timestep(c.steps[i]));
            EXPECT_EQ(TextOf(*dialog, "TEXT_REWARD"), c.shown[i]) << c.name << ", step " << i;
        }
        EXPECT_TRUE(dialog->GetCountingEntries().empty()) << c.name << ": the count has ended";
    }
}

// The dialog as the game makes it, noting each clip event that reaches it
// with the frame step it came in.
class ClipEventsTownValueRewardDialog final : public TownValueRewardDialog {
public:
    using TownValueRewardDialog::TownValueRewardDialog;
    bool OnClipEventLayoutEvent(const scene2d_new::layouts::ClipEventLayoutEvent& event) override
    {
        // The dialog handles the event first, so that its answer can be noted with the event. That
        // answer is returned unchanged, which keeps the logging from altering how the event is
        // treated.
        const bool handled = TownValueRewardDialog::OnClipEventLayoutEvent(event);
        m_Events.push_back(std::string(event.m_EventType ? event.m_EventType : "") + " " +
                           (event.m_Value ? event.m_Value : "") + " at step " + std::to_string(m_Step) +
                           (handled ? ", handled" : ""));
        return handled;
    }
    std::vector<std::string> m_Events;
    // Set by the test's loop; an event that arrived before the first update would be logged with
    // step 0.
    int m_Step = 0;
};

// Shows the dialog as the queue would and plays it for 30 steps of 40 ms, 1200 ms in all, which is
// the full length of the count. The count runs from the first step, ahead of the INCREMENT event,
// so the event must leave the numbers undisturbed.
TEST_F(TownValueRewardDialogTest, ThePublishedTransitionInSendsIncrementAsTheRewardCountsUpFrameByFrame)
{
    struct Case {
        const char* layout;
        int townValue;
        const char* clip;
    };
    // The town values rise: the reward table's cursor only moves forward.
    const Case cases[] = {
        { "hud_event_town_value", 500, "TRANSITION_IN" },
        { "hud_event_welcome_back", 600, "TRANSITION_IN" },
        { "hud_event_town_value", 20000, "TRANSITION_IN_B" },
    };
    // 50 points over 1200 ms in steps of 40 ms, which never end on a frame
    // of the 20-a-second clips (an event on a step's end would also be on
    // the next step's start, and both take it).
    const std::vector<std::string> counted = { "1",  "3",  "5",  "6",  "8",  "10", "11", "13", "15", "16",
                                               "18", "20", "21", "23", "25", "26", "28", "30", "31", "33",
                                               "35", "36", "38", "40", "41", "43", "45", "46", "48", "50" };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout + std::string(" ") + c.clip);
        const auto dialog =
            UILayoutFactory::CreateLayoutOfType<ClipEventsTownValueRewardDialog>(CString(c.layout));
        ASSERT_NE(dialog, nullptr) << "the published layout";
        TownValueReward reward;
        reward.m_GiveLsp = 50;
        dialog->Setup(c.townValue, reward);
        // Setup chooses the clip from the next reward, so this is checked before
        // NotificationDisplaying starts the transition.
        ASSERT_EQ(dialog->GetTransitionInAnim(), Symbol(c.clip));
        dialog->NotificationDisplaying();
        ASSERT_EQ(dialog->GetTransitionState(), NotificationWidget::TRANSITION_STATE_IN) << "the clip plays";
        std::vector<std::string> shown;
        // The loop counts in m_Step itself, so an event raised inside OnUpdate is logged with the
        // step in progress. Step 7 runs from 240 to 280 ms and so takes in the event at 250 ms;
        // the text then shows 11, from 280 / 1200 * 50 = 11.67.
        for (dialog->m_Step = 1; dialog->m_Step <= int(counted.size()); ++dialog->m_Step) {
            dialog->OnUpdate(Timestep(40));
            shown.push_back(TextOf(*dialog, "TEXT_REWARD"));
        }
        // Frame 5 of the 0.3 s clip, at 0.25 s: the panel has landed.
        EXPECT_EQ(dialog->m_Events, std::vector<std::string>{ "INCREMENT TEXT_REWARD at step 7, handled" });
        // The transition lasts 300 ms and is long over after 1200, while the count has only just
        // reached its target.
        EXPECT_EQ(dialog->GetTransitionState(), NotificationWidget::TRANSITION_STATE_SHOWN);
        EXPECT_EQ(shown, counted);
    }
}

// Covers the three outcomes of Setup's next-reward branch: header and number joined in one node,
// the number alone beside a separate header, and the closing message once no threshold is left.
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
    // The threshold is the same as for 500, but this layout's node takes the number without the
    // header text.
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
    // Empties the queue, so that the single notice counted below can only be the welcome back.
    director.RemoveAllNotifications();

    int removals = 0;
    director.AddWelcomeBackDialog([&removals] { ++removals; });
    ASSERT_EQ(director.GetQueuedNotifications().size(), 1u);
    const auto welcome = director.GetQueuedNotifications().front();
    EXPECT_EQ(welcome->GetDisplaySound(), Symbol(SOUND_UI_GENERIC_WELCOMEBACK));
    // Called twice on purpose: the callback is kept after the first removal and runs again on the
    // second, which makes two.
    welcome->OnNotificationRemoved();
    welcome->OnNotificationRemoved();
    EXPECT_EQ(removals, 2);
}

} // namespace
} // namespace qf::app
