// GoalNotification: the dialog of one goal, when it starts, when the player
// looks at it again (the check) and when it is finished: its name and
// description with their numbers, its rewards (and the set's bonus rewards in
// bonus time), the progress through its set, the set's information button and
// quick completion. A tap closes it once its input delay has run out, unless
// its layout has a close button.
#pragma once

#include "notifications/ui/DismissMode.h"
#include "notifications/ui/NotificationWidget.h"
#include "qf/String.h"
#include "symbols/ZebSymbol.h"
#include "toolkit/UINodeFader.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class Goal;
class UIList;

// What Setup is asked to show.
enum GoalSetupFlags : uint8_t {
    GOAL_SETUP_FINISHED = 0x1,
    // A check of the running goal: titled "STRING_CURRENT_GOAL".
    GOAL_SETUP_CHECK = 0x2,
    // Passed by the queue for started goals on request and every check;
    // not read here.
    GOAL_SETUP_EXTRA = 0x4,
    // With GOAL_SETUP_CHECK: the title keeps its text id (a notice set up
    // again while queued or shown).
    GOAL_SETUP_KEEP_TITLE = 0x8,
};

class GoalNotification : public NotificationWidget {
public:
    explicit GoalNotification(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~GoalNotification() override;

    // Texts, rewards, sound, buttons and the set's progress (see the
    // GoalSetupFlags); `state` is the number kept with the active goal.
    void Setup(const Goal& goal, int32_t state, uint8_t flags);

    // The goal's localised name with "{0}" the stored state of the active
    // goal when it is above 0, else `state`; unchanged below 1.
    static String AssembleGoalName(const Goal& goal, int32_t state);
    // The goal's localised description with "{0}" the state when it is 1
    // or more; the add-Zeb goal's names the player's first Zeb.
    static String AssembleGoalDescription(const Goal& goal, int32_t state);
    // Into the scrolled description when the layout has one, else into
    // "DESCRIPTION".
    void SetupDescription(const String& text);

    // A new reward list shown in the named scroll area; none when the
    // layout has no such area, and then AddRewardItem adds nothing to it.
    std::shared_ptr<UIList> CreateRewardList(const CString& scrollArea);
    // One entry of "hud_goals_rewards_group" for a positive amount of the
    // reward type (the reward entries' types); nothing for 0 or below.
    static void AddRewardItem(const std::shared_ptr<UIList>& list, int amount, int type);
    // The reward lists' packing: the entries spread over the list's box
    // with equal gaps before, between and after them, or the list's plain
    // row, centred, when they are wider than the box together.
    static void SpaceItemsHorizontally(UIList& list, float& width, float& height);

    // Queues the goal's quick completion and closes this notice.
    void ShowAutocompleteDialog(const Goal& goal);
    // Shows the set's information notice; when one shows, this notice
    // closes and the goal check comes back after the information.
    void OnInfoButtonPressed(const Goal& goal);

    // Runs once, when the notice has left the screen.
    void SetDismissedCallback(std::function<void()> callback) { m_DismissedCallback = std::move(callback); }

    // The goal the notice is of, which its log lines name.
    void SetGoalID(const Symbol& goal) { m_GoalID = goal; }
    const Symbol& GetGoalID() const { return m_GoalID; }
    DismissMode GetDismissMode() const { return m_DismissMode; }
    int32_t GetInputDelay() const { return m_InputDelay; }
    const UINodeFader& GetContinueFader() const { return m_ContinueFader; }

    // Taps are handled only in tap mode.
    bool OnEvent(const Event& event) override;
    // The input delay runs down and, once the notice stands, the continue
    // prompt fades in.
    void OnUpdate(const Timestep& timestep) override;
    // As the base; the dismissed callback runs when the notice has gone.
    void SetTransitionState(TransitionState state) override;
    // Plays "IDLE"; a finished goal without a close button closes when it
    // ends.
    void SetIdleAnimation() override;

private:
    void OnPointerPressEvent(const Event& event);
    void OnPointerReleaseEvent(const Event& event);
    void OnPointerCancelEvent(const Event& event);
    // The goal's rewards in the named list, in the order lifestyle points,
    // Zebcoins, experience, third currency.
    void AddGoalRewards(const Goal& goal, const CString& scrollArea);

    Symbol m_GoalID;
    DismissMode m_DismissMode = DISMISS_MODE_NONE;
    std::function<void()> m_DismissedCallback;
    int32_t m_TrackedPointer = -1;
    int32_t m_InputDelay = 0;
    // The delay has run out; the prompt comes once the notice stands.
    bool m_PromptPending = false;
    UINodeFader m_ContinueFader;
};

// After the set's information notice: the goal check again while the goal
// keeper still holds the goal.
void InfoNotificationClosed(const Symbol& goal);

} // namespace qf::app
