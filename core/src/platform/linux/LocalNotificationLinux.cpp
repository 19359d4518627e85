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

void LocalNotification::ImplSchedule(const LocalNotificationRecord& notification)
{
    LocalNotificationScheduler::Get().Schedule(notification);
}

void LocalNotification::ImplCancelAll()
{
    LocalNotificationScheduler::Get().CancelAll();
}

int32_t LocalNotification::ImplGetIconBadgeNumber()
{
    return LocalNotificationScheduler::Get().GetIconBadgeNumber();
}

CString LocalNotification::ImplDefaultSoundName()
{
    return "default";
}

} // namespace qf
