// Test support for code that asks the notification director what it shows: a
// director whose displayed notification's flags the test sets, and which
// queues nothing.
#pragma once

#include "notifications/INotificationDirector.h"

#include <cstdint>
#include <memory>

namespace qf::app::test {

class FlagNotificationDirector : public INotificationDirector {
public:
    void AddNotification(const std::shared_ptr<NotificationWidget>&) override {}
    void AddGoalStarted(const Goal&, int32_t, bool) override {}
    void AddGoalCheck(const Goal&, int32_t) override {}
    void AddGoalFinished(const Goal&, int32_t) override {}
    bool IsDisplayingNotification() const override { return m_Flags != 0; }
    bool IsDisplayingNotificationOfType(int32_t) const override { return false; }
    bool IsDisplayingNotificationWithAnyFlag(int32_t flags) const override { return (m_Flags & flags) != 0; }
    int32_t m_Flags = 0;
};

} // namespace qf::app::test
