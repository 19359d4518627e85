// The goal notice: its texts by state, its set-up by kind of notice, its
// rewards and the set's progress, the input delay before a tap closes it,
// the close button, quick completion, the information screen, and the
// queue's reuse of a shown or queued notice.
#include "notifications/ui/GoalNotification.h"

#include "data/Triggers.h"
#include "goals/Goal.h"
#include "goals/GoalSet.h"
#include "goals/IGoalKeeper.h"
#include "goals/ITimedEventData.h"
#include "notifications/ui/GoalRewardWidget.h"
#include "notifications/ui/NotificationDirector.h"
#include "notifications/ui/NotificationLayer.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/PointerEvent.h"
#include "qf/VFS.h"
#include "qf/Timestep.h"
#include "qf/scene2dnew/LayoutTestFiles.h"
#include "qf/scene2dnew/LayoutTestSupport.h"
#include "savegame/GoalFactory.h"
#include "symbols/SymbolConstants.h"
#include "symbols/Tweaks.h"
#include "toolkit/UIList.h"

#include "RewardDialogsTestSupport.h"
#include "TestStringTable.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qf::app {
namespace {

// LoadGoalNoticeLayouts builds these layouts under exactly these names, and Make finds them by the
// same constants, so a further variant needs a constant here and a place in that function's loop.
constexpr const char* kNoticeLayout = "test_goal_notice";
constexpr const char* kNoticeWithCloseLayout = "test_goal_notice_with_close";
// Slides in over two seconds, longer than the input delay.
constexpr const char* kSlowNoticeLayout = "test_goal_notice_slow";

// A notice with every node the set-up fills (and a close button in the
// second), over the published reward entries.
void LoadGoalNoticeLayouts()
{
    scene2d_new::layouts::LayoutTestLayouts db;
    // Nodes start out visible, so a test that finds one hidden, such as REWARDS in bonus time or
    // AUTOCOMPLETE for a tutorial goal, knows that the set-up hid it.
    const auto shown = [&db](serialization::Object parent, const char* id, const serialization::Object& content) {
        db.AddEntity(parent, id, content).Set("visible", true);
    };
    // A node of a widget class is a sub-layout whose root has that class.
    for (const auto& [name, widgetClass] : { std::pair{ "test_goal_scroll", "ScrollH" },
                                             std::pair{ "test_goal_button", "UIButton" },
                                             std::pair{ "test_goal_bar", "ProgressBar" } }) {
        serialization::Object layout = db.AddLayout(name);
        layout.Set("widget_class", widgetClass);
        layout.Set("default_size", db.MakeSize(60, 20));
    }
    const auto scroll = [&db] { return db.MakeSubLayout("test_goal_scroll"); };
    const auto button = [&db] { return db.MakeSubLayout("test_goal_button"); };
    // The lists for bonus time sit one layout deeper than REWARDS: BONUS takes the set's amounts
    // and REWARDS_GOAL the goal's own, so REWARDS_BONUS can be shown or hidden as one node.
    serialization::Object bonus = db.AddLayout("test_goal_notice_bonus");
    bonus.Set("widget_class", "Auto");
    shown(bonus, "BONUS", scroll());
    shown(bonus, "REWARDS_GOAL", scroll());
    serialization::Object progress = db.AddLayout("test_goal_notice_progress");
    progress.Set("widget_class", "Auto");
    shown(progress, "PROGRESS", db.MakeSubLayout("test_goal_bar"));
    for (const char* name : { kNoticeLayout, kNoticeWithCloseLayout, kSlowNoticeLayout }) {
        serialization::Object notice = db.AddLayout(name);
        notice.Set("widget_class", "Auto");
        notice.Set("default_size", db.MakeSize(400, 300));
        // The names are compared as pointers, which works because the loop's list holds the very
        // constants declared above. At 20 frames a second the slow slide of 40 frames takes 40 /
        // 20 = 2 seconds, the others 4 / 20 = 0.2 seconds.
        db.AddClip(notice, "TRANSITION_IN", 20.0f, 0, name == kSlowNoticeLayout ? 40 : 4);
        db.AddClip(notice, "IDLE", 20.0f, 5, 9);
        db.AddClip(notice, "TRANSITION_OUT", 20.0f, 10, 14);
        // The title has a string ID of its own, so a set-up that leaves it alone still reads "From
        // the layout". That is how the tests tell a kept title from one replaced by the goal's
        // name.
        shown(notice, "TITLE", db.MakeText("", "STRING_TEST_NOTICE_TITLE"));
        shown(notice, "DESCRIPTION", db.MakeText("", ""));
        shown(notice, "REWARDS", scroll());
        shown(notice, "REWARDS_BONUS", db.MakeSubLayout("test_goal_notice_bonus"));
        shown(notice, "GOALCOUNT", db.MakeText("", ""));
        shown(notice, "PERCENT", db.MakeText("", ""));
        shown(notice, "REWARD_PROGRESS", db.MakeSubLayout("test_goal_notice_progress"));
        shown(notice, "CONTINUE", db.MakeText("", ""));
        shown(notice, "AUTOCOMPLETE", button());
        shown(notice, "BTN_INFO", button());
        if (name == kNoticeWithCloseLayout)
            shown(notice, "BTN_CLOSE", button());
    }
    // The layouts are written to a file and read back through the shared cache, so that Make can
    // create them by name just as the published ones are created.
    scene2d_new::layouts::LayoutCache::GetLayoutCache()->LoadLayouts(
        scene2d_new::layouts::LayoutTestSave(db.GetDatabase(), "goal_notice_layouts.sb"), false);
    // A text whose placeholder is not filled keeps its literal {0}. The tests rely on this to tell
    // "no state was given" from a state of 0, which would read "Use 0 toilets".
    test::LoadTestStringTable({ { "STRING_TEST_GOAL_NAME", "Use {0} toilets" },
                                { "STRING_TEST_GOAL_DESCRIPTION", "Flush {0} times" },
                                { "STRING_TEST_NOTICE_TITLE", "From the layout" },
                                { "STRING_GOAL_ADD_ZEB_LONG", "Meet {0}" } },
                              "goal_notice_strings.sb");
}

// Gives each test a goal that belongs to a set, both plain members that a test may change or copy
// freely. The input delay and the triggers are global, so they are put back in TearDown.
class GoalNotificationTest : public test::RewardDialogsTest {
protected:
    void SetUp() override
    {
        // The folder is made (and shown) once for the process; the save's
        // set-up clears the file system, after which it is shown again.
        scene2d_new::layouts::LayoutTestFolder();
        test::RewardDialogsTest::SetUp();
        // This must come after the base set-up, which would drop the mount, and before the layouts
        // are loaded.
        VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), scene2d_new::layouts::LayoutTestFolder(),
                             "/layouttest");
        LoadGoalNoticeLayouts();
        // A fatal failure here keeps the test body from running, so the tests can use the notices
        // from Make without checking each of them for null.
        ASSERT_NE(Make(), nullptr) << "the test layout";
        // The delay is a process-wide tweak. It is remembered before it is fixed at 750 ms, a
        // value on which the update steps in the delay tests are based.
        m_Delay = Tweaks::UI_GOAL_INPUT_DELAY_MILLIS;
        Tweaks::UI_GOAL_INPUT_DELAY_MILLIS = 750;
        m_Set.m_ID = Symbol("GOALSET_TEST");
        m_Set.m_GoalCount = 4;
        m_Set.m_BonusTrigger = Symbol("TRIGGER_TEST_GOAL_BONUS");
        m_Set.m_BonusZebcoins = 30;
        // The four amounts, 30 and 40 for the set and 100 and 20 for the goal, all differ, so a
        // list that mixes up the bonus with the goal's own rewards, or Zebcoins with experience,
        // cannot pass.
        m_Set.m_BonusXP = 40;
        m_Goal.m_ID = Symbol("GOAL_TEST_TOILETS");
        m_Goal.m_Name = Symbol("STRING_TEST_GOAL_NAME");
        m_Goal.m_Description = Symbol("STRING_TEST_GOAL_DESCRIPTION");
        m_Goal.m_ZebcoinReward = 100;
        m_Goal.m_XPReward = 20;
        m_Goal.m_GoalSet = &m_Set;
        // Index 2 in a set of 4 is what the progress test builds on: it expects a count of "2", a
        // text of "50%" and a bar at 2 / 4 = 0.5.
        m_Goal.m_IndexInSet = 2;
    }
    void TearDown() override
    {
        // Only the bonus test adds this trigger, but it is removed here so that a failed assertion
        // there cannot leave bonus time on for the tests that follow.
        Triggers::Get().Remove(m_Set.m_BonusTrigger);
        Tweaks::UI_GOAL_INPUT_DELAY_MILLIS = m_Delay;
        test::RewardDialogsTest::TearDown();
    }
    // Returns a fresh notice that has not been set up. Its type is still the one it was made with,
    // and its texts are the layout's, until Setup is called.
    std::shared_ptr<GoalNotification> Make(const char* layout = kNoticeLayout)
    {
        return UILayoutFactory::CreateLayoutOfType<GoalNotification>(CString(layout));
    }
    // The amounts the entries of a reward list show, in order.
    static std::vector<std::string> Rewards(GoalNotification& notice, const char* scroll)
    {
        std::vector<std::string> shown;
        const auto area = notice.GetCastNodeNoCreate<Scrollable>(CString(scroll));
        // The reward entries are children of a list inside the scroll area. A missing scroll area
        // and one that was never given a list both yield an empty result, which the bonus test
        // uses to show that BONUS was not filled.
        const auto list = area ? std::dynamic_pointer_cast<UIList>(area->GetScrolledNode()) : nullptr;
        if (!list)
            return shown;
        for (const auto& child : list->GetChildren()) {
            const auto entry = std::dynamic_pointer_cast<GoalRewardWidget>(child);
            // A child of another class is kept as "?" instead of being skipped, so an unexpected
            // entry makes the comparison fail and the count stays true.
            shown.push_back(entry ? TextOf(*entry, "VALUE") : "?");
        }
        return shown;
    }
    static std::string Amount(int type, int amount)
    {
        // The expected text is built with the widget's own format for the reward type, so the
        // tests check which amounts are shown and in which order, and do not depend on how an
        // amount is written.
        const String text = StringHelper::GetInstance().IntToString(amount, GoalRewardWidget::GetRewardFormat(type));
        return std::string(text.begin(), text.end());
    }
    // Reads the string ID and not the shown text. The two can differ: once the goal's name has
    // been set as text, the ID no longer describes what the player reads.
    static Symbol TitleID(GoalNotification& notice)
    {
        return notice.GetCastNodeNoCreate<scene2d_new::Text>(CString("TITLE"))->GetStringID();
    }

    int32_t m_Delay = 0;
    GoalSet m_Set;
    Goal m_Goal;
};

TEST_F(GoalNotificationTest, TheNameTakesTheStoredStateBeforeTheGivenOneAndTheDescriptionOnlyTheGiven)
{
    struct Case {
        int state;
        int stored;
        const char* name;
        const char* description;
    };
    // The last row settles the order: with 7 stored and 2 given, the name says 7 while the
    // description says 2. In the second row the name falls back on the stored 5, but the
    // description has no given state and keeps its {0}.
    const Case cases[] = {
        { 3, 0, "Use 3 toilets", "Flush 3 times" },
        { 0, 5, "Use 5 toilets", "Flush {0} times" },
        { 0, 0, "Use {0} toilets", "Flush {0} times" },
        { 2, 7, "Use 7 toilets", "Flush 2 times" },
    };
    for (const Case& c : cases) {
        // The active goals belong to the game and outlive a row. Without the clearing, the 5
        // stored by the second row would still be found in the third, which expects an unfilled
        // name.
        Game().GetGoalList().GetMainGoalList().ClearActiveGoalList();
        // A stored value of 0 means that the goal has no entry in the list at all, not an entry
        // whose state is 0.
        if (c.stored > 0)
            Game().GetGoalList().GetMainGoalList().AddActiveGoal(m_Goal.GetID(), c.stored);
        const String name = GoalNotification::AssembleGoalName(m_Goal, c.state);
        const String description = GoalNotification::AssembleGoalDescription(m_Goal, c.state);
        EXPECT_EQ(std::string(name.begin(), name.end()), c.name) << c.state << "/" << c.stored;
        EXPECT_EQ(std::string(description.begin(), description.end()), c.description) << c.state << "/" << c.stored;
    }
    // The add-Zeb goal names the player's first Zeb, or nobody without it.
    Goal addZeb = m_Goal;
    // The description's string is what marks a goal as the add-Zeb goal here. The change is made
    // on a copy, so the goal's other fields stay the same.
    addZeb.m_Description = Symbol(STRING_GOAL_ADD_ZEB_LONG);
    String text = GoalNotification::AssembleGoalDescription(addZeb, 0);
    // Without a Zeb the placeholder is replaced by nothing, so the space before it remains at the
    // end of the text.
    EXPECT_EQ(std::string(text.begin(), text.end()), "Meet ");
    ZebRecord record(&Game(), Game().GetDatabasePointer(), NewZeb("ZEB_TEST_FIRST"));
    record.SetFirstName(String(L"Ann"));
    test::FakeZebObject first(Symbol(), &record);
    // The Zeb is found by the scene's key ZEB_PLAYER_CREATED, although its record is named
    // ZEB_TEST_FIRST. The first name then comes from the record.
    m_Scene.m_Zebs = { { "ZEB_PLAYER_CREATED", &first } };
    text = GoalNotification::AssembleGoalDescription(addZeb, 0);
    EXPECT_EQ(std::string(text.begin(), text.end()), "Meet Ann");
}

TEST_F(GoalNotificationTest, EachKindOfNoticeTakesItsTypeTitleTextsSoundAndWayOut)
{
    struct Case {
        const char* name;
        uint8_t flags;
        NotificationType type;
        const char* titleID;
        bool titleIsName;
        const char* description;
        SymbolConstant sound;
        DismissMode dismiss;
    };
    // A started goal and a check put the goal's name in the title and its description below. A
    // finished goal keeps the layout's title and moves the name into the description, so its own
    // description is not shown.
    const Case cases[] = {
        { "started", 0, NOTIFICATION_GOAL, "STRING_NEW_GOAL", true, "Flush 3 times", SOUND_UI_GOALS_RECEIVENEWGOAL,
          DISMISS_MODE_TAP },
        { "started on request", GOAL_SETUP_EXTRA, NOTIFICATION_GOAL, "STRING_NEW_GOAL", true, "Flush 3 times",
          SOUND_UI_GOALS_RECEIVENEWGOAL, DISMISS_MODE_TAP },
        { "a new check", 6, NOTIFICATION_GOAL, "STRING_CURRENT_GOAL", true, "Flush 3 times",
          SOUND_UI_GOALS_RECEIVENEWGOAL, DISMISS_MODE_TAP },
        { "a check set up again", 14, NOTIFICATION_GOAL, "STRING_TEST_NOTICE_TITLE", true, "Flush 3 times",
          SOUND_UI_GOALS_RECEIVENEWGOAL, DISMISS_MODE_TAP },
        { "finished", GOAL_SETUP_FINISHED, NOTIFICATION_GOAL_FINISHED, "STRING_TEST_NOTICE_TITLE", false,
          "Use 3 toilets", SOUND_UI_GOALS_GOALCOMPLETE, DISMISS_MODE_AFTER_IDLE },
    };
    for (const Case& c : cases) {
        // Each row gets a new notice, because a title or type left by an earlier set-up would hide
        // what this row's flags do.
        const auto notice = Make();
        ASSERT_NE(notice, nullptr);
        // A notice is made with the finished type, so NOTIFICATION_GOAL in the rows for started
        // goals and checks can only come from Setup.
        EXPECT_EQ(notice->GetNotificationType(), NOTIFICATION_GOAL_FINISHED) << "as made";
        EXPECT_EQ(notice->GetFlags(), 0x68);
        notice->Setup(m_Goal, 3, c.flags);
        EXPECT_EQ(notice->GetNotificationType(), c.type) << c.name;
        const std::string title = TextOf(*notice, "TITLE");
        // When the name is the title, only its text is compared. The row's titleID is read in the
        // other branch, where the title must still have both the layout's text and its string ID.
        if (c.titleIsName) {
            EXPECT_EQ(title, "Use 3 toilets") << c.name;
        } else {
            EXPECT_EQ(title, "From the layout") << c.name;
            EXPECT_EQ(TitleID(*notice), Symbol(c.titleID)) << c.name;
        }
        EXPECT_EQ(TextOf(*notice, "DESCRIPTION"), c.description) << c.name;
        EXPECT_EQ(notice->GetDisplaySound(), Symbol(c.sound)) << c.name;
        EXPECT_FALSE(notice->GetQuietMusic()) << c.name;
        EXPECT_EQ(notice->GetDismissMode(), c.dismiss) << c.name;
        // The close button outweighs the kind of notice: the same flags on a layout with BTN_CLOSE
        // give the button mode, even for a finished goal, which otherwise leaves by itself after
        // its idle time.
        const auto withClose = Make(kNoticeWithCloseLayout);
        withClose->Setup(m_Goal, 3, c.flags);
        EXPECT_EQ(withClose->GetDismissMode(), DISMISS_MODE_BUTTON) << c.name;
    }
}

TEST_F(GoalNotificationTest, RewardsOfZeroAreLeftOutAndAFinishedGoalInBonusTimeShowsTheBonusFirst)
{
    const auto started = Make();
    started->Setup(m_Goal, 0, 0);
    // The fixture gives the goal only Zebcoins and experience, so two entries are expected,
    // Zebcoins first. A reward of 0 must not appear as an entry of its own.
    const std::vector<std::string> goalRewards = { Amount(GoalRewardWidget::REWARD_TYPE_ZEBCOINS, 100),
                                                   Amount(GoalRewardWidget::REWARD_TYPE_XP, 20) };
    const std::vector<std::string> bonusRewards = { Amount(GoalRewardWidget::REWARD_TYPE_ZEBCOINS, 30),
                                                    Amount(GoalRewardWidget::REWARD_TYPE_XP, 40) };
    EXPECT_EQ(Rewards(*started, "REWARDS"), goalRewards);

    // Out of bonus time the bonus is not shown, finished or not.
    const auto finished = Make();
    finished->Setup(m_Goal, 0, GOAL_SETUP_FINISHED);
    EXPECT_EQ(Rewards(*finished, "REWARDS"), goalRewards);

    Triggers::Get().AddPermanent(m_Set.m_BonusTrigger);
    // Confirms that the trigger alone puts the set in bonus time, so a failure further down
    // concerns the notice and not the set.
    ASSERT_TRUE(m_Set.IsBonusTime());
    // A new notice is set up after the trigger was added, with the same goal and flags as the one
    // above, so that bonus time is the only difference between them.
    const auto bonus = Make();
    bonus->Setup(m_Goal, 0, GOAL_SETUP_FINISHED);
    EXPECT_EQ(Rewards(*bonus, "BONUS"), bonusRewards) << "the set's Zebcoins, then its experience";
    // The bonus is listed beside the goal's rewards and not added to them: BONUS holds 30 and 40,
    // REWARDS_GOAL holds 100 and 20. The plain REWARDS list is hidden, or the goal's rewards would
    // be on screen twice.
    EXPECT_EQ(Rewards(*bonus, "REWARDS_GOAL"), goalRewards);
    EXPECT_FALSE(bonus->GetNode(CString("REWARDS"))->GetVisible());
    EXPECT_TRUE(bonus->GetNode(CString("REWARDS_BONUS"))->GetVisible());
    // A started goal of a set in bonus time shows its own rewards only.
    const auto startedInBonus = Make();
    startedInBonus->Setup(m_Goal, 0, 0);
    EXPECT_EQ(Rewards(*startedInBonus, "REWARDS"), goalRewards);
    EXPECT_TRUE(Rewards(*startedInBonus, "BONUS").empty());
}

TEST_F(GoalNotificationTest, TheSetsProgressShowsTheGoalsLeftAndHowFarTheSetHasCome)
{
    const auto notice = Make();
    notice->Setup(m_Goal, 0, 0);
    EXPECT_EQ(TextOf(*notice, "GOALCOUNT"), "2");
    EXPECT_EQ(TextOf(*notice, "PERCENT"), "50%");
    // PROGRESS is a node of the nested progress layout, so the lookup goes to REWARD_PROGRESS
    // first and from there to the bar.
    const auto bar = notice->GetCastNodeNoCreate<LayoutWidget>(CString("REWARD_PROGRESS"))
                         ->GetCastNodeNoCreate<ProgressBar>(CString("PROGRESS"));
    ASSERT_NE(bar, nullptr);
    EXPECT_FLOAT_EQ(bar->GetProgress(), 0.5f);

    // A goal without a set shows no progress.
    Goal alone = m_Goal;
    alone.m_GoalSet = nullptr;
    const auto without = Make();
    without->Setup(alone, 0, 0);
    EXPECT_EQ(TextOf(*without, "GOALCOUNT"), "");
}

TEST_F(GoalNotificationTest, ATapPlaysTheDismissSoundAndClosesOnlyOnceTheInputDelayHasRunOut)
{
    struct Case {
        const char* name;
        int delay;
        std::vector<int> updates;
        bool closes;
        bool promptFades;
    };
    // In the first row 400 + 300 = 700 ms have passed, 50 short of the delay, and the tap is
    // ignored. In the second, 400 + 350 reach 750 exactly, which counts as run out. With no delay
    // a tap closes at once, but no prompt fades in, since there was nothing to wait for.
    const Case cases[] = {
        { "before the delay", 750, { 400, 300 }, false, false },
        { "after the delay", 750, { 400, 350 }, true, true },
        { "no delay at all", 0, { 100 }, true, false },
    };
    for (const Case& c : cases) {
        // The delay is changed before the notice is made and set up, so the notice starts with the
        // row's value.
        Tweaks::UI_GOAL_INPUT_DELAY_MILLIS = c.delay;
        const auto notice = Make();
        notice->Setup(m_Goal, 0, 0);
        // No director or layer takes part here: the test calls by hand the two steps that bring a
        // notice to its shown state, and the assertion below makes sure that it got there.
        notice->NotificationDisplaying();
        notice->OnTransitionInEnded();
        ASSERT_EQ(notice->GetTransitionState(), NotificationWidget::TRANSITION_STATE_SHOWN) << c.name;
        for (int step : c.updates)
            notice->OnUpdate(Timestep(step));
        // Either state means that the prompt was started. Which of the two is found depends on how
        // far the fade has come, and that is of no interest here.
        EXPECT_EQ(notice->GetContinueFader().GetState() == UINodeFader::FadingIn ||
                      notice->GetContinueFader().GetState() == UINodeFader::FadeShown,
                  c.promptFades)
            << c.name;
        notice->OnEvent(PointerPressEvent(10.0f, 10.0f, 3));
        // Another pointer's release is not the tap.
        notice->OnEvent(PointerReleaseEvent(10.0f, 10.0f, 4));
        EXPECT_FALSE(notice->IsClosing()) << c.name;
        notice->OnEvent(PointerReleaseEvent(10.0f, 10.0f, 3));
        EXPECT_EQ(notice->IsClosing(), c.closes) << c.name;
    }
}

TEST_F(GoalNotificationTest, ThePromptAndTapsWaitUntilTheNoticeStandsThoughItsDelayRanOutWhileItSlidIn)
{
    // Unlike the test before, this one sends updates and taps through the layer, because what
    // counts is whether the layer's input reaches a notice that is still sliding.
    NotificationDirector& director = *m_Application.m_Director;
    const auto layer = std::make_shared<NotificationLayer>(m_Application.m_Director, NOTIFICATION_FLAG_GAME_LAYER);
    // The layer has the size of the test layouts, so the taps at (200, 150) land in the middle of
    // the notice.
    layer->SetSize(400, 300);
    director.OnLayerActive(NOTIFICATION_FLAG_GAME_LAYER);
    const auto notice = Make(kSlowNoticeLayout);
    notice->Setup(m_Goal, 0, 0);
    // Adding only queues the notice. It is displayed when the director is asked to check for one
    // on behalf of a layer, and the layer must have been reported active before.
    director.AddNotification(notice);
    director.CheckForNotification(layer.get());
    ASSERT_EQ(director.GetDisplayedNotification(), notice);
    const auto prompted = [&notice] {
        const int32_t state = notice->GetContinueFader().GetState();
        return state == UINodeFader::FadingIn || state == UINodeFader::FadeShown;
    };
    const auto tap = [&layer] {
        layer->OnEvent(PointerPressEvent(200.0f, 150.0f, 0));
        layer->OnEvent(PointerReleaseEvent(200.0f, 150.0f, 0));
    };

    // A slow machine's frames: the delay has run out, the slide goes on.
    for (int frame = 0; frame < 9; ++frame)
        layer->OnUpdate(Timestep(100));
    // Nine frames of 100 ms make 900 ms, more than the delay of 750 but less than the slide of
    // 2000. The two assertions guard this overlap: if either length changed, the checks after them
    // would no longer test it.
    ASSERT_LE(notice->GetInputDelay(), 0);
    ASSERT_EQ(notice->GetTransitionState(), NotificationWidget::TRANSITION_STATE_IN);
    EXPECT_FALSE(prompted()) << "the prompt asks for a tap the sliding notice cannot take";
    tap();
    EXPECT_FALSE(notice->IsClosing()) << "presses do not reach a sliding notice";

    // The limit on frames turns a notice that never comes to a stand into a failed assertion
    // instead of an endless loop. The other frame loops in these tests are bounded for the same
    // reason.
    for (int frame = 0; frame < 100 && notice->GetTransitionState() != NotificationWidget::TRANSITION_STATE_SHOWN;
         ++frame)
        layer->OnUpdate(Timestep(100));
    ASSERT_EQ(notice->GetTransitionState(), NotificationWidget::TRANSITION_STATE_SHOWN);
    // The prompt is looked at only after one more update with the notice standing, since the frame
    // that ended the slide need not have started the fade as well.
    layer->OnUpdate(Timestep(100));
    EXPECT_TRUE(prompted()) << "it stands and its delay is over";
    tap();
    EXPECT_TRUE(notice->IsClosing());
}

TEST_F(GoalNotificationTest, ATapClosesTheShownNoticeAndTheNextOneFollows)
{
    // With no delay the tap counts as soon as the notice stands, so no frames have to be run
    // before it.
    Tweaks::UI_GOAL_INPUT_DELAY_MILLIS = 0;
    NotificationDirector& director = *m_Application.m_Director;
    const auto layer = std::make_shared<NotificationLayer>(m_Application.m_Director, NOTIFICATION_FLAG_GAME_LAYER);
    layer->SetSize(400, 300);
    director.OnLayerActive(NOTIFICATION_FLAG_GAME_LAYER);
    const auto first = Make();
    const auto next = Make();
    for (const auto& notice : { first, next }) {
        notice->Setup(m_Goal, 0, 0);
        director.AddNotification(notice);
    }
    director.CheckForNotification(layer.get());
    ASSERT_EQ(director.GetDisplayedNotification(), first);
    // Ends the slide directly. Until then the layer would keep the tap from the notice.
    first->OnTransitionInEnded();

    layer->OnEvent(PointerPressEvent(200.0f, 150.0f, 0));
    EXPECT_FALSE(first->IsClosing()) << "a press alone does nothing";
    layer->OnEvent(PointerReleaseEvent(200.0f, 150.0f, 0));
    EXPECT_TRUE(first->IsClosing()) << "the tap closes it";
    // Closing only starts the way out. The first notice stays the displayed one until the updates
    // have played its TRANSITION_OUT clip, and only after that is the director asked for the next.
    for (int frame = 0; frame < 100 && director.GetDisplayedNotification() == first; ++frame)
        layer->OnUpdate(Timestep(50));
    director.CheckForNotification(layer.get());
    EXPECT_EQ(director.GetDisplayedNotification(), next);
}

TEST_F(GoalNotificationTest, AGoalWithoutASetTakesThePublishedGoalLayouts)
{
    Goal alone = m_Goal;
    alone.m_GoalSet = nullptr;
    // The goal itself names its layouts here, in place of the test's own, so this checks that the
    // published ones contain the nodes that Setup fills.
    const auto started = UILayoutFactory::CreateLayoutOfType<GoalNotification>(alone.GetLayoutNew());
    ASSERT_NE(started, nullptr) << alone.GetLayoutNew().c_str();
    started->Setup(alone, 3, 0);
    EXPECT_EQ(TextOf(*started, "TITLE"), "Use 3 toilets");
    EXPECT_EQ(TextOf(*started, "DESCRIPTION"), "Flush 3 times");
    EXPECT_EQ(Rewards(*started, "REWARDS").size(), 2u);
    EXPECT_TRUE(started->GetNode(CString("AUTOCOMPLETE"))->GetVisible());
    const auto finished = UILayoutFactory::CreateLayoutOfType<GoalNotification>(alone.GetLayoutCompleted());
    ASSERT_NE(finished, nullptr) << alone.GetLayoutCompleted().c_str();
    finished->Setup(alone, 3, GOAL_SETUP_FINISHED);
    EXPECT_EQ(TextOf(*finished, "DESCRIPTION"), "Use 3 toilets");
    EXPECT_EQ(finished->GetDismissMode(), DISMISS_MODE_AFTER_IDLE);
}

TEST_F(GoalNotificationTest, WithACloseButtonTapsElsewhereDoNothing)
{
    // The delay is taken away so that it cannot be the reason why the tap does nothing; what holds
    // the notice open is its button mode.
    Tweaks::UI_GOAL_INPUT_DELAY_MILLIS = 0;
    const auto notice = Make(kNoticeWithCloseLayout);
    notice->Setup(m_Goal, 0, 0);
    notice->NotificationDisplaying();
    notice->OnTransitionInEnded();
    notice->OnEvent(PointerPressEvent(10.0f, 10.0f, 0));
    notice->OnEvent(PointerReleaseEvent(10.0f, 10.0f, 0));
    EXPECT_FALSE(notice->IsClosing());
    notice->GetCastNodeNoCreate<UIButton>(CString("BTN_CLOSE"))->OnClick();
    EXPECT_TRUE(notice->IsClosing());
}

// Records the quick completions asked for and the goal checks brought back.
class RecordingGoalKeeper final : public IGoalKeeper {
public:
    void CheckGoalComplete(const Symbol&, GoalType) override {}
    bool IsTriggered(const Symbol&) const override { return false; }
    bool IsWithinFocusTime(const Goal&) const override { return false; }
    int GetWatcherSetupValue(const Watcher&) const override { return 0; }
    // The tests decide through m_Held which single goal counts as held, and may change it between
    // two calls. The other queries give fixed answers.
    bool HasGoal(const Symbol& goal) const override { return goal == m_Held; }
    void ShowActiveGoal(const Symbol& goal) override { m_Shown.push_back(goal.c_str()); }
    // Called when a finished goal's completion runs. The names are kept in a list and not as a
    // flag, so a completion that ran twice for one goal would show up too.
    void GoalCompleteTriggers(const Symbol& goal) override { m_Dropped.push_back(goal.c_str()); }
    Symbol m_Held;
    std::vector<std::string> m_Shown;
    std::vector<std::string> m_Dropped;
};

// Stands in for the timed events. It records which notice was asked for and hands back m_Answer,
// which is null until a test sets it and then means that no information notice could be shown.
class InfoEvents final : public ITimedEventData {
public:
    bool ShowEventNodeWithCondition(const Symbol&, const Symbol&, LayoutWidget*, int) override { return false; }
    std::shared_ptr<NotificationWidget> ShowNotification(const Symbol& id) override
    {
        m_Asked.push_back(id.c_str());
        return m_Answer;
    }
    std::shared_ptr<NotificationWidget> m_Answer;
    std::vector<std::string> m_Asked;
};

TEST_F(GoalNotificationTest, TheInformationScreenClosesTheCheckWhichComesBackWhileTheGoalIsHeld)
{
    InfoEvents events;
    // The events and the keeper are locals reached through shared pointers, so both must be unset
    // again before the test returns, as its last lines do.
    ITimedEventData::SetCurrent(&events);
    RecordingGoalKeeper keeper;
    m_Scene.m_GoalKeeper = &keeper;
    // The set's information trigger is the ID with which the events are asked for a notice.
    m_Set.m_EventInfoTrigger = Symbol("TRIGGER_TEST_INFO");

    const auto check = Make();
    check->Setup(m_Goal, 0, 6);
    check->NotificationDisplaying();
    check->OnTransitionInEnded();
    check->OnInfoButtonPressed(m_Goal);
    EXPECT_FALSE(check->IsClosing()) << "no information notice could be shown";
    EXPECT_EQ(events.m_Asked, std::vector<std::string>{ "TRIGGER_TEST_INFO" });

    // With a notice to show, the same button press now closes the check, and the check arranges to
    // be called back when the information notice is removed.
    events.m_Answer = std::make_shared<NotificationWidget>(nullptr);
    check->OnInfoButtonPressed(m_Goal);
    EXPECT_TRUE(check->IsClosing());
    keeper.m_Held = m_Goal.GetID();
    // The removal makes the check look the goal up in the keeper: it is held, so ShowActiveGoal is
    // called. The second removal below takes the same path, but the goal is no longer held, and
    // the list keeps its single entry.
    events.m_Answer->OnNotificationRemoved();
    EXPECT_EQ(keeper.m_Shown, std::vector<std::string>{ "GOAL_TEST_TOILETS" });
    keeper.m_Held = Symbol();
    events.m_Answer->OnNotificationRemoved();
    EXPECT_EQ(keeper.m_Shown.size(), 1u) << "a goal no longer held is not shown";

    m_Scene.m_GoalKeeper = nullptr;
    ITimedEventData::SetCurrent(nullptr);
}

TEST_F(GoalNotificationTest, QuickCompletionIsOfferedForAllButTutorialGoalsAndClosesTheNotice)
{
    std::vector<const Goal*> asked;
    // The builder is installed globally and captures a local list by reference, so it has to be
    // taken out at the end of the test.
    NotificationDirector::InstallAutocompleteDialogBuilder([&asked](const Goal* goal) {
        asked.push_back(goal);
        return std::shared_ptr<NotificationWidget>();
    });
    Goal tutorial = m_Goal;
    tutorial.m_Flags = GoalFactory::Tutorial;
    const auto hidden = Make();
    hidden->Setup(tutorial, 0, 0);
    EXPECT_FALSE(hidden->GetNode(CString("AUTOCOMPLETE"))->GetVisible());

    const auto offered = Make();
    offered->Setup(m_Goal, 0, 0);
    EXPECT_TRUE(offered->GetNode(CString("AUTOCOMPLETE"))->GetVisible());
    offered->NotificationDisplaying();
    offered->OnTransitionInEnded();
    // The handler is called directly instead of clicking the button. The notice closes even though
    // the builder returns no dialog, so closing does not depend on one being shown.
    offered->ShowAutocompleteDialog(m_Goal);
    EXPECT_EQ(asked, std::vector<const Goal*>{ &m_Goal });
    EXPECT_TRUE(offered->IsClosing());
    NotificationDirector::InstallAutocompleteDialogBuilder(nullptr);
}

TEST_F(GoalNotificationTest, AMessageBoxComingWhileAFinishedGoalsNoticeClosesWaitsForItToLeave)
{
    NotificationDirector& director = *m_Application.m_Director;
    RecordingGoalKeeper keeper;
    m_Scene.m_GoalKeeper = &keeper;
    // The director makes the finished notice itself and asks the goal for its layout, so the set
    // has to name the test's layout.
    m_Set.m_LayoutComplete = CString(kNoticeLayout);
    const auto game = std::make_shared<NotificationLayer>(m_Application.m_Director, NOTIFICATION_FLAG_GAME_LAYER);
    const auto app = std::make_shared<NotificationLayer>(m_Application.m_Director, NOTIFICATION_FLAG_APP_LAYER);
    director.OnLayerActive(NOTIFICATION_FLAG_GAME_LAYER | NOTIFICATION_FLAG_APP_LAYER);

    director.AddGoalFinished(m_Goal, 0);
    director.CheckForNotification(game.get());
    const auto finished = std::dynamic_pointer_cast<GoalNotification>(director.GetDisplayedNotification());
    ASSERT_NE(finished, nullptr);
    finished->OnTransitionInEnded();
    finished->CloseNotification();
    // The message box must arrive while the notice is on its way out. Without this check the test
    // could pass on a notice that was already gone.
    ASSERT_EQ(finished->GetTransitionState(), NotificationWidget::TRANSITION_STATE_OUT);
    // A message box pre-empts what shows, at a higher priority.
    const auto box = std::make_shared<NotificationWidget>(nullptr, NOTIFICATION_MESSAGE_BOX,
                                                          NOTIFICATION_PRIORITY_NORMAL, uint16_t(0x55));
    director.AddNotification(box);
    // Both layers are updated, because the leaving notice and the box belong to different ones.
    // The director is not asked for the box here; the updates alone must bring it up.
    for (int frame = 0; frame < 100 && director.GetDisplayedNotification() != box; ++frame) {
        game->OnUpdate(Timestep(50));
        app->OnUpdate(Timestep(50));
    }
    EXPECT_EQ(director.GetDisplayedNotification(), box);
    EXPECT_EQ(finished->GetTransitionState(), NotificationWidget::TRANSITION_STATE_NONE) << "it left the screen";
    // The goal's completion runs when its notice has left, so cutting the way out short would lose
    // it. Exactly one entry is expected.
    EXPECT_EQ(keeper.m_Dropped, std::vector<std::string>{ "GOAL_TEST_TOILETS" }) << "the goal's completion ran";
    director.RemoveAllNotifications();
    m_Scene.m_GoalKeeper = nullptr;
}

TEST_F(GoalNotificationTest, TheQueueSetsUpTheGoalNoticeItHoldsAgainAndTellsWhenANoticeHasGone)
{
    NotificationDirector& director = *m_Application.m_Director;
    RecordingGoalKeeper keeper;
    m_Scene.m_GoalKeeper = &keeper;
    m_Set.m_LayoutNew = CString(kNoticeLayout);
    m_Set.m_LayoutComplete = CString(kNoticeLayout);
    Goal second = m_Goal;
    // The second goal differs in its ID and its description, so the text of the queued notice
    // shows which goal it was last set up for.
    second.m_ID = Symbol("GOAL_TEST_SECOND");
    second.m_Description = Symbol("STRING_TEST_NOTICE_TITLE");

    director.AddGoalStarted(m_Goal, 3, false);
    ASSERT_EQ(director.GetQueuedNotifications().size(), 1u);
    const auto notice = std::dynamic_pointer_cast<GoalNotification>(director.GetQueuedNotifications().front());
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(TextOf(*notice, "DESCRIPTION"), "Flush 3 times");
    // A second goal and a check reuse the queued notice.
    director.AddGoalStarted(second, 0, true);
    EXPECT_EQ(director.GetQueuedNotifications().size(), 1u);
    // The pointer taken before the second call shows the new text, so the queued object was set up
    // again and not replaced by another.
    EXPECT_EQ(TextOf(*notice, "DESCRIPTION"), "From the layout");
    director.AddGoalCheck(m_Goal, 2);
    EXPECT_EQ(director.GetQueuedNotifications().size(), 1u);
    EXPECT_EQ(TextOf(*notice, "DESCRIPTION"), "Flush 2 times");
    EXPECT_EQ(TitleID(*notice), Symbol()) << "the title's id stays; its text is the name";
    // The queue is emptied so that the next check finds no goal notice to reuse and has to make
    // its own.
    director.RemoveAllNotifications();

    // A check without a notice makes one, set up as a new check.
    director.AddGoalCheck(m_Goal, 1);
    ASSERT_EQ(director.GetQueuedNotifications().size(), 1u);
    const auto check = std::dynamic_pointer_cast<GoalNotification>(director.GetQueuedNotifications().front());
    EXPECT_EQ(check->GetNotificationType(), NOTIFICATION_GOAL);
    director.RemoveAllNotifications();

    // A finished goal's notice: its watchers go once it has left the
    // screen, not when it is put back.
    RecordingGoalKeeper& dropping = keeper;
    director.AddGoalFinished(m_Goal, 0);
    ASSERT_EQ(director.GetQueuedNotifications().size(), 1u);
    const auto finished = std::dynamic_pointer_cast<GoalNotification>(director.GetQueuedNotifications().front());
    EXPECT_EQ(finished->GetNotificationType(), NOTIFICATION_GOAL_FINISHED);
    // This removal comes before the notice was ever displayed, as when it is put back in the
    // queue, so the goal's completion must not run yet.
    finished->OnNotificationRemoved();
    EXPECT_TRUE(dropping.m_Dropped.empty());
    // Now the notice is taken through its whole life by hand: displayed, standing, closing, and
    // updated until its state is NONE. Only then is the completion expected, and only once.
    finished->NotificationDisplaying();
    finished->OnTransitionInEnded();
    finished->CloseNotification();
    for (int frame = 0; frame < 100 && finished->GetTransitionState() != NotificationWidget::TRANSITION_STATE_NONE;
         ++frame)
        finished->OnUpdate(Timestep(50));
    EXPECT_EQ(dropping.m_Dropped, std::vector<std::string>{ "GOAL_TEST_TOILETS" });
    m_Scene.m_GoalKeeper = nullptr;
}

} // namespace
} // namespace qf::app
