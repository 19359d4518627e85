// GoalNotification: a dialog of the notification queue, from the
// notifications, dialogs and screens. So far what layouts and the goal
// keeper need of it: it is made from its layout entity and a tap closes it;
// its subsystem fills in the rest.
#pragma once

#include "notifications/ui/NotificationWidget.h"
#include "qf/String.h"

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

    // The goal's localised name with "{0}" replaced by the amount.
    static String AssembleGoalName(const Goal& goal, int amount);
};

} // namespace qf::app
