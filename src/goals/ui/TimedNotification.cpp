// TimedNotification's construction from its layout entity.
#include "goals/ui/TimedNotification.h"

namespace qf::app {

TimedNotification::TimedNotification(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : NotificationWidget(entity)
{
}

TimedNotification::~TimedNotification() = default;

} // namespace qf::app
