// A notice of the notification queue that closes itself after a set time and
// then runs its callback: the store's loading notice, which gives up with an
// error when nothing answered in time, and the goals' timed notices.
#pragma once

#include "notifications/ui/NotificationWidget.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace qf::app {

class TimedNotification : public NotificationWidget {
public:
    explicit TimedNotification(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~TimedNotification() override;

    static constexpr NotificationType kNotificationType = 27;
    static constexpr NotificationPriority kNotificationPriority = 1;
    static constexpr uint16_t kNotificationFlags = 0x55;

    // The time from being shown to closing, and what runs then.
    void Setup(int32_t milliseconds, std::function<void()> action)
    {
        SetTime(milliseconds);
        SetCallback(std::move(action));
    }
    void SetTime(int32_t milliseconds) { m_Duration = m_Remaining = milliseconds; }
    int32_t GetRemainingTime() const { return m_Remaining; }
    void SetCallback(std::function<void()> callback) { m_Callback = std::move(callback); }

    // While shown: counts the frame time down; when it runs out the notice
    // closes and runs its callback, once.
    void OnUpdate(const Timestep& timestep) override;
    // The count-down starts afresh whenever the notice is shown.
    void NotificationDisplaying() override;

private:
    int32_t m_Duration = 0;
    int32_t m_Remaining = 0;
    bool m_Expired = false;
    std::function<void()> m_Callback;
};

} // namespace qf::app
