// The self-closing notice's count-down.
#include "notifications/ui/TimedNotification.h"

#include "qf/Timestep.h"

#include <utility>

namespace qf::app {

// Counts frame time off a notice's duration and, once nothing is left, closes it and runs its
// callback; being shown refills the count.
TimedNotification::TimedNotification(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : NotificationWidget(entity, kNotificationType, kNotificationPriority, kNotificationFlags)
{
}

void TimedNotification::NotificationDisplaying()
{
    m_Remaining = m_Duration;
    NotificationWidget::NotificationDisplaying();
}

TimedNotification::~TimedNotification() = default;

void TimedNotification::OnUpdate(const Timestep& timestep)
{
    NotificationWidget::OnUpdate(timestep);
    if (m_Expired || IsClosing())
        return;
    m_Remaining -= timestep.GetMilliseconds();
    if (m_Remaining > 0)
        return;
    // Set before closing and calling back, so an update made from within either returns at the
    // check above and cannot run the callback again.
    m_Expired = true;
    CloseNotification();
    // Taken out first: the callback may queue notices of its own.
    const std::function<void()> callback = std::move(m_Callback);
    if (callback)
        callback();
}

} // namespace qf::app
