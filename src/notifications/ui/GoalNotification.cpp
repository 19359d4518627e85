// GoalNotification's construction from its layout entity.
#include "notifications/ui/GoalNotification.h"

namespace qf::app {

GoalNotification::GoalNotification(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : NotificationWidget(entity)
{
}

GoalNotification::~GoalNotification() = default;

} // namespace qf::app
