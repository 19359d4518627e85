// GoalNotification: a dialog of the notification queue, from the
// notifications, dialogs and screens. So far what layouts and the goal
// keeper need of it (it is made from its layout entity and a tap closes it)
// and its reward lists; its subsystem fills in the rest.
#pragma once

#include "notifications/ui/NotificationWidget.h"
#include "qf/String.h"
#include "symbols/ZebSymbol.h"

#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class Goal;
class UIList;

class GoalNotification : public NotificationWidget {
public:
    explicit GoalNotification(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~GoalNotification() override;

    // A tap (its release) on the shown notice closes it.
    bool OnEvent(const Event& event) override;
    // As the base; the notice logs when it has come onto the screen and
    // when its closing clip has taken it off.
    void SetTransitionState(TransitionState state) override;

    // The goal the notice is of, which its log lines name.
    void SetGoalID(const Symbol& goal) { m_GoalID = goal; }
    const Symbol& GetGoalID() const { return m_GoalID; }

    // The goal's localised name with "{0}" replaced by the amount.
    static String AssembleGoalName(const Goal& goal, int amount);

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

private:
    Symbol m_GoalID;
};

} // namespace qf::app
