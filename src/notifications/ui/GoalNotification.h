// GoalNotification: a dialog of the notification queue, from the
// notifications, dialogs and screens. So far what layouts and the goal
// keeper need of it: it is made from its layout entity and a tap closes it;
// its subsystem fills in the rest.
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

private:
    Symbol m_GoalID;
};

} // namespace qf::app
