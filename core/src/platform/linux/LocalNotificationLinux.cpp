// The Linux half of local notifications: the system's list is the project's
// own file-backed scheduler.
#include "qf/LocalNotification.h"

#include "platform/linux/LocalNotificationScheduler.h"

namespace qf {

bool LocalNotification::ImplIsAvailable()
{
    return true;
}

std::vector<LocalNotificationRecord> LocalNotification::ImplGetScheduled()
{
    return LocalNotificationScheduler::Get().GetScheduled();
}

bool LocalNotification::ImplChangeScheduled(const ScheduledChange& change)
{
    return LocalNotificationScheduler::Get().ChangeScheduled(change);
}

CString LocalNotification::ImplDefaultSoundName()
{
    return "default";
}

} // namespace qf
