// GoalNotification: a dialog of the notification queue, from the
// notifications, dialogs and screens. So far only what layouts need of it: it
// is made from its layout entity; its subsystem fills it in.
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

    // The goal's localised name with "{0}" replaced by the amount.
    static String AssembleGoalName(const Goal& goal, int amount);
};

} // namespace qf::app
