// Test support for the notification queue: an application that owns one
// queue, and a widget whose readiness the test sets and whose close either
// ends at once or stays closing (as while a closing clip plays) until the
// test ends it, removing itself from the test's queue.
#pragma once

#include "game/IGameApplication.h"
#include "notifications/ui/NotificationDirector.h"
#include "notifications/ui/NotificationWidget.h"

#include <memory>

namespace qf::app::test {

class DirectorApplication final : public IGameApplication {
public:
    DirectorApplication() { RegisterApplication(this); }
    ~DirectorApplication() { DeregisterApplication(this); }
    DirectorApplication(const DirectorApplication&) = delete;
    DirectorApplication& operator=(const DirectorApplication&) = delete;
    MAZModelFactory* GetMAZModelFactory() override { return nullptr; }
    const std::shared_ptr<NotificationDirector>& GetNotificationDirector() const override { return m_Director; }

    std::shared_ptr<NotificationDirector> m_Director = std::make_shared<NotificationDirector>();
};

class ScriptedWidget : public NotificationWidget {
public:
    ScriptedWidget(NotificationDirector& director, int type, int priority, uint16_t flags, bool ready, bool slow)
        : NotificationWidget(nullptr, type, priority, flags), m_Director(director), m_Ready(ready), m_Slow(slow)
    {
    }
    bool ReadyToSpawn() override { return m_Ready; }
    void CloseNotification() override
    {
        const int32_t state = GetTransitionState();
        if (m_Slow && (state == TRANSITION_STATE_IN || state == TRANSITION_STATE_SHOWN))
            SetTransitionState(TRANSITION_STATE_OUT);
        else
            NotificationWidget::CloseNotification();
    }
    void OnTransitionOutEnded() override
    {
        SetTransitionState(TRANSITION_STATE_NONE);
        m_Director.RemoveNotification(this);
    }

    NotificationDirector& m_Director;
    bool m_Ready;
    const bool m_Slow;
};

} // namespace qf::app::test
